// What recovery makes of the private folders an interrupted transfer leaves:
// each state a killed transfer can leave is built here with the owner record
// of a process that has ended, and recovery must bring the item into sight,
// keep its attributes, say what it did, and leave live transfers and folders
// that are not ours alone.

#include "fileops/transfer_owner.h"
#include "fileops/transfer_recovery.h"
#include "support/temp_dir.h"
#include "transfer_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace files::fileops;
using transfer_test::names_in;
using transfer_test::snapshot;

// Writes the owner record `record` of a child process that has ended by the
// time this returns.
void record_of_the_dead(fs::path const& record, fs::path const& source, std::optional<fs::path> const& published = {})
{
    fs::create_directories(record.parent_path());
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(write_transfer_record(record, source, published) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A private staging folder whose owner has ended.
void make_abandoned(fs::path const& folder, fs::path const& source)
{
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    record_of_the_dead(folder / "owner", source);
}

class TransferRecovery : public ::testing::Test {
protected:
    std::string recover(fs::path const& folder)
    {
        return recover_interrupted_transfers(folder, transfer_test::resolver());
    }

    test_support::TempDir dir;
    fs::path staging = dir / "dst/.kesu-transfer-0b6f8a4e-2f4b-4c57-9a0e-5d1c7b3a9e21";
    fs::path quarantine = dir / "src/.kesu-transfer-source-7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f";
    fs::path record = dir / "src/.kesu-transfer-source-7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f.owner";
};

TEST_F(TransferRecovery, ACopyWhoseSourceIsInPlaceIsRemoved)
{
    transfer_test::write_file(dir / "src/item/a.txt", "alpha");
    auto before = snapshot(dir / "src");
    make_abandoned(staging, dir / "src/item");
    transfer_test::write_file(staging / "payload/a.txt", "alp");

    EXPECT_EQ(recover(dir / "dst"), "files-recovery-removed-copy(name=item)");
    EXPECT_TRUE(names_in(dir / "dst").empty());
    EXPECT_EQ(snapshot(dir / "src"), before);
}

TEST_F(TransferRecovery, ACopyWhoseSourceIsGoneIsPublishedUnderAFreeName)
{
    struct Case {
        bool whole;
        bool name_taken;
        std::string said;
        std::string name;
    };
    for (auto const& c : std::vector<Case> {
             { true, false, "files-recovery-published(name=item.txt)", "item.txt" },
             { true, true, "files-recovery-published(name=item 2.txt)", "item 2.txt" },
             { false, false, "files-recovery-published-partial(name=item.txt)", "item.txt" },
         }) {
        SCOPED_TRACE(c.said);
        fs::remove_all(dir / "dst");
        make_abandoned(staging, dir / "src/item.txt");
        transfer_test::write_file(staging / "payload", "the only copy", 0604);
        if (c.whole)
            transfer_test::write_file(staging / "copied", "");
        if (c.name_taken)
            transfer_test::write_file(dir / "dst/item.txt", "someone else's");

        EXPECT_EQ(recover(dir / "dst"), c.said);
        EXPECT_EQ(
            snapshot(dir / "dst" / c.name), (std::map<std::string, std::string> { { "", "file 388 the only copy" } }));
        EXPECT_FALSE(transfer_test::has_private_folder(dir / "dst"));
    }
}

TEST_F(TransferRecovery, AQuarantinedSourceIsRestoredWithItsAttributesUnlessItsCopyWasPublished)
{
    struct Case {
        bool published;
        bool name_taken;
        std::string said;
        std::string restored;
    };
    for (auto const& c : std::vector<Case> {
             { false, false, "files-recovery-restored(name=tree)", "tree" },
             { false, true, "files-recovery-restored(name=tree 2)", "tree 2" },
             { true, false, "files-recovery-finished-move(name=tree, path=" + (dir / "dst/tree").string() + ")", "" },
         }) {
        SCOPED_TRACE(c.said);
        fs::remove_all(dir / "src");
        fs::remove_all(dir / "dst");
        record_of_the_dead(record, dir / "src/tree", dir / "dst/tree");
        transfer_test::write_file(quarantine / "sub/b.txt", "bravo", 0600);
        fs::permissions(quarantine / "sub", fs::perms(0750));
        auto const old_time = fs::file_time_type::clock::now() - std::chrono::hours(240);
        fs::last_write_time(quarantine / "sub", old_time);
        auto before = snapshot(quarantine);
        if (c.published)
            transfer_test::write_file(dir / "dst/tree/sub/b.txt", "bravo", 0600);
        if (c.name_taken)
            transfer_test::write_file(dir / "src/tree", "someone else's");

        EXPECT_EQ(recover(dir / "src"), c.said);
        EXPECT_FALSE(transfer_test::has_private_folder(dir / "src"));
        if (c.restored.empty()) {
            EXPECT_TRUE(names_in(dir / "src").empty());
            continue;
        }
        auto restored = dir / "src" / c.restored;
        EXPECT_EQ(snapshot(restored), before);
        EXPECT_EQ(fs::last_write_time(restored / "sub"), old_time);
    }

    // Killed after the record was written and before the source was set
    // aside: the source is in place, and the record goes without a word.
    fs::remove_all(dir / "src");
    transfer_test::write_file(dir / "src/tree/a.txt", "alpha");
    record_of_the_dead(record, dir / "src/tree", dir / "dst/tree");
    EXPECT_EQ(recover(dir / "src"), "");
    EXPECT_EQ(names_in(dir / "src"), (std::vector<std::string> { "tree" }));
}

TEST_F(TransferRecovery, LeavesLiveTransfersAndFoldersNotOursAlone)
{
    transfer_test::write_file(dir / "src/item", "x");
    // Recorded by this very process, which is alive.
    fs::create_directories(staging);
    fs::permissions(staging, fs::perms::owner_all);
    ASSERT_TRUE(write_transfer_record(staging / "owner", dir / "src/item"));
    transfer_test::write_file(staging / "payload", "x");
    // Without a record: content stays, an empty folder goes.
    auto unrecorded = dir / "dst/.kesu-transfer-11111111-2222-4333-8444-555555555555";
    auto empty = dir / "dst/.kesu-transfer-66666666-7777-4888-9999-aaaaaaaaaaaa";
    transfer_test::write_file(unrecorded / "payload", "unknown");
    fs::permissions(unrecorded, fs::perms::owner_all);
    fs::create_directories(empty);
    fs::permissions(empty, fs::perms::owner_all);
    // A quarantined source without its record.
    transfer_test::write_file(quarantine, "unrecorded");
    // Open to others: not one of our private folders.
    auto open = dir / "dst/.kesu-transfer-bbbbbbbb-cccc-4ddd-8eee-ffffffffffff";
    make_abandoned(open, dir / "src/item");
    transfer_test::write_file(open / "payload", "x");
    fs::permissions(open, fs::perms(0755));

    EXPECT_EQ(recover(dir / "dst"), "");
    EXPECT_TRUE(fs::exists(staging / "payload"));
    EXPECT_TRUE(fs::exists(unrecorded / "payload"));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(open / "payload"));
    EXPECT_EQ(test_support::read_file(quarantine), "unrecorded");
}

TEST(TransferOwner, RecordsRoundTripAnyPathBytesAndRefuseTornOnes)
{
    test_support::TempDir dir;
    fs::path source("/odd/na\nme\xff");
    auto path = dir / "owner";
    ASSERT_TRUE(write_transfer_record(path, source, fs::path("/to/there")));
    auto record = read_transfer_record(path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->source, source);
    EXPECT_EQ(record->published, fs::path("/to/there"));
    EXPECT_EQ(record->pid, ::getpid());
    EXPECT_TRUE(owner_alive(*record));
    // A second record is refused rather than written over the first.
    EXPECT_FALSE(write_transfer_record(path, source));
    // One that others may write is not trusted.
    fs::permissions(path, fs::perms(0666));
    EXPECT_FALSE(read_transfer_record(path));

    auto text = test_support::read_file(path);
    transfer_test::write_file(path, text.substr(0, text.size() - 4), 0600);
    EXPECT_FALSE(read_transfer_record(path));
    record->start_time += 1;
    EXPECT_FALSE(owner_alive(*record));
}

}
