/*
 * Tests the staging folder and the source quarantine of a transfer. `TransferStaging::create`
 * gives a private folder with a fresh UUID name and a `payload` path inside it. Dropping the
 * returned object removes that folder unless `set_retained` was called, and a removal that fails
 * then is logged as a warning. `quarantine_source` renames a source to a hidden name beside itself
 * and writes an owner record next to it. `CapturedLog` swaps the default spdlog logger for one
 * that writes into a ring buffer, so those warnings can be compared as text.
 */
#include "fileops/staging.h"
#include "support/temp_dir.h"
#include "transfer_test_support.h"

#include <memory>
#include <regex>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace files::fileops;

// Captures the warnings logged while it lives.
class CapturedLog {
public:
    // The ring buffer keeps only the last 16 formatted lines, so a test that logs more than that
    // sees only the newest.
    CapturedLog()
        : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16))
        , m_previous(spdlog::default_logger())
    {
        // "%l %v" puts the level name before the message, which is why expected lines start with
        // "warning ".
        m_sink->set_pattern("%l %v");
        // Every default-logger call made while this object lives goes to the capture sink and not
        // to the previous logger.
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", m_sink));
    }
    // Puts back the logger saved at construction; nested captures must end in reverse order or the
    // wrong logger is left as the default.
    ~CapturedLog() { spdlog::set_default_logger(m_previous); }
    std::vector<std::string> lines() const { return m_sink->last_formatted(); }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};

// Lowercase version-4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
std::regex const uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST(TransferStaging, IsAPrivateFolderNamedWithAFreshUuid)
{
    test_support::TempDir dir;
    auto first = TransferStaging::create(dir.path(), dir / "source");
    // Same parent and same source twice, so distinct folders can only come from the fresh UUID.
    auto second = TransferStaging::create(dir.path(), dir / "source");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->folder(), second->folder());
    auto name = first->folder().filename().string();
    ASSERT_TRUE(name.starts_with(".kesu-transfer-"));
    // 15 is the length of the prefix checked just above, so the rest of the name must be exactly
    // one UUID.
    EXPECT_TRUE(std::regex_match(name.substr(15), uuid_v4)) << name;
    EXPECT_EQ(first->payload(), first->folder() / "payload");
    struct stat status { };
    ASSERT_EQ(::stat(first->folder().c_str(), &status), 0);
    // The 07777 mask keeps the setuid, setgid and sticky bits too, so 0700 means owner-only access
    // with no special bits.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST(TransferStaging, DroppedRecordRemovesItsFolderUnlessRetained)
{
    test_support::TempDir dir;
    fs::path removed;
    fs::path kept;
    {
        auto dropped = TransferStaging::create(dir.path(), dir / "source");
        auto retained = TransferStaging::create(dir.path(), dir / "source");
        ASSERT_TRUE(dropped && retained);
        // The dropped folder holds a nested file, so removal on drop has to be recursive.
        transfer_test::write_file(dropped->payload() / "partial/file", "half");
        retained->set_retained();
        removed = dropped->folder();
        kept = retained->folder();
    }
    // Both objects were destroyed at the end of the inner block, in reverse order of creation.
    EXPECT_FALSE(fs::exists(removed));
    EXPECT_TRUE(fs::is_directory(kept));
}

TEST(TransferStaging, FailedCleanupOnDropIsLoggedAsAWarning)
{
    test_support::TempDir dir;
    CapturedLog log;
    fs::path stuck;
    {
        auto staging = TransferStaging::create(dir.path(), dir / "source");
        ASSERT_TRUE(staging);
        stuck = staging->payload();
        // An immutable payload file makes removal of the staging folder fail with EPERM while the
        // object is dropped.
        transfer_test::write_file(stuck, "cannot go");
        if (!transfer_test::set_immutable(stuck, true))
            GTEST_SKIP() << "the file system has no immutable flag";
    }
    // Clears the flag again so the temporary folder can be removed after the test.
    transfer_test::set_immutable(stuck, false);
    // The warning names the staging folder, the payload's parent, and not the file that would not
    // go.
    EXPECT_EQ(log.lines(),
        (std::vector<std::string> { "warning Files transfer staging cleanup failed during unwinding; path=\""
            + stuck.parent_path().string() + "\" error=\"Operation not permitted\"\n" }));
}

TEST(TransferStaging, QuarantineRenamesTheSourceBesideItselfNextToItsRecord)
{
    test_support::TempDir dir;
    auto source = dir.write("folder/item.txt", "data");
    auto quarantine = quarantine_source(source, dir / "elsewhere/item.txt");
    ASSERT_TRUE(quarantine) << quarantine.error().text();
    // The quarantine stays in the source's own folder, so setting it aside is a rename within one
    // directory.
    EXPECT_EQ(quarantine->path.parent_path(), dir / "folder");
    auto name = quarantine->path.filename().string();
    ASSERT_TRUE(name.starts_with(".kesu-transfer-source-"));
    // 22 is the length of the quarantine prefix checked just above.
    EXPECT_TRUE(std::regex_match(name.substr(22), uuid_v4)) << name;
    EXPECT_EQ(test_support::read_file(quarantine->path), "data");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(quarantine->record, dir / "folder" / (name + ".owner"));
    struct stat status { };
    ASSERT_EQ(::stat(quarantine->record.c_str(), &status), 0);
    // The owner record is readable and writable by its owner alone.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // The root path is refused before anything is renamed.
    auto no_parent = quarantine_source("/", dir / "x");
    ASSERT_FALSE(no_parent);
    EXPECT_EQ(no_parent.error().text(), "source has no parent directory");
    // A source that cannot be set aside leaves no record behind.
    auto missing = quarantine_source(dir / "folder/gone.txt", dir / "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), "No such file or directory");
    // Sorted listing: only the first quarantine and its ".owner" record, since the name is a
    // prefix of the record's name.
    EXPECT_EQ(transfer_test::names_in(dir / "folder"), (std::vector<std::string> { name, name + ".owner" }));
}

}
