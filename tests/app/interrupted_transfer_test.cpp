// Listing a folder puts back what a killed transfer left hidden in it, and
// the notice says so.

#include "app/navigation.h"
#include "fileops/transfer_owner.h"
#include "i18n/translate.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace files::app;
namespace fs = std::filesystem;

TEST(InterruptedTransfer, ListingAFolderRestoresAQuarantinedSourceAndSaysSo)
{
    test_support::TempDir dir;
    dir.write("shown/.kesu-transfer-source-7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f", "the only copy");
    auto record = dir / "shown/.kesu-transfer-source-7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f.owner";
    // Recorded by a process that has ended, which moved the item to a folder
    // where it never arrived.
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(
            files::fileops::write_transfer_record(record, dir / "shown/report.txt", dir / "gone/report.txt") ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ExplorerState state;
    load(state, dir / "shown", LoadHooks {});
    ASSERT_EQ(state.location.entries.size(), 1u);
    EXPECT_EQ(state.location.entries[0].name, "report.txt");
    EXPECT_EQ(test_support::read_file(dir / "shown/report.txt"), "the only copy");
    EXPECT_EQ(state.presentation.notice,
        files::i18n::translate_with("files-recovery-restored", { { "name", "report.txt" } }));
}
