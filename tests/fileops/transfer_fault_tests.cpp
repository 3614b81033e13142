// Transfers that meet a failing file system. Each test checks that every byte
// of the source is still somewhere the result names, and that no private
// staging or quarantine folder is left unless the failure text names it.

#include "fileops/detail/transfer_steps.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer.h"
#include "support/temp_dir.h"
#include "transfer_test_support.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace files::fileops;
using transfer_test::names_in;
using transfer_test::snapshot;
using transfer_test::TmpfsMount;

class TransferFault : public ::testing::Test {
protected:
    // A failed assertion must not leave an immutable file that nobody can delete.
    void TearDown() override
    {
        std::error_code ignored;
        // Uses the error_code overloads so an unreadable entry does not throw out of TearDown.
        // Clearing the flag on every regular file lets TempDir remove the tree afterwards.
        for (auto it = fs::recursive_directory_iterator(dir.path(), ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_regular_file(ignored))
                transfer_test::set_immutable(it->path(), false);
        }
    }

    // A tmpfs of the given size, or the test is skipped where mounting is not allowed.
    TmpfsMount* mount_tmpfs(std::string const& size)
    {
        // The mount is held in the fixture, so it stays mounted until the fixture is destroyed. If
        // creation fails, m_mount stays empty and nullptr is returned.
        if (auto created = TmpfsMount::create(dir / "mnt", size))
            m_mount.emplace(std::move(*created));
        return m_mount ? &*m_mount : nullptr;
    }

    // Builds a small file, a larger file in a subfolder with a different mode, and a relative
    // symlink. A transfer therefore has to carry modes and links, not just plain file bytes.
    void fill_source_tree(std::size_t large_size = 70000)
    {
        transfer_test::write_file(dir / "src/tree/a.txt", "alpha", 0640);
        transfer_test::write_file(dir / "src/tree/sub/b.bin", std::string(large_size, 'b'), 0755);
        fs::create_symlink("../a.txt", dir / "src/tree/sub/link");
    }

    test_support::TempDir dir;
    std::optional<TmpfsMount> m_mount;
    MessageResolver resolve = transfer_test::resolver();
};

// Written as a macro because GTEST_SKIP must return from the test body itself, which a helper
// function cannot do for its caller.
#define REQUIRE_MOUNT(mount)                                                                                           \
    if (!(mount))                                                                                                      \
        GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";

// The tmpfs lies on another file system, so both moves must copy and then delete. Both the folder
// and the single file arrive identical, and src ends up empty.
TEST_F(TransferFault, MoveAcrossFileSystemsCopiesRemovesAndLeavesNoStaging)
{
    auto* mount = mount_tmpfs("8m");
    REQUIRE_MOUNT(mount);
    fill_source_tree();
    transfer_test::write_file(dir / "src/single.txt", "one file", 0600);
    auto tree_before = snapshot(dir / "src/tree");
    auto file_before = snapshot(dir / "src/single.txt");

    auto tree = move_item(dir / "src/tree", mount->path(), resolve);
    auto file = move_item(dir / "src/single.txt", mount->path(), resolve);
    ASSERT_TRUE(tree) << tree.error().text();
    ASSERT_TRUE(file) << file.error().text();
    EXPECT_EQ(*tree, mount->path() / "tree");
    EXPECT_EQ(snapshot(*tree), tree_before);
    EXPECT_EQ(snapshot(*file), file_before);
    EXPECT_TRUE(names_in(dir / "src").empty());
    EXPECT_EQ(names_in(mount->path()), (std::vector<std::string> { "single.txt", "tree" }));
}

// A 64k tmpfs cannot hold the 1 MiB file or the 200000-byte tree. In both modes the transfer fails
// with ENOSPC text, retains nothing, leaves the destination empty and leaves the source unchanged,
// so even a move deletes nothing when its copy fails.
TEST_F(TransferFault, CopyOutOfSpaceLeavesNothingAndReportsTheSystemText)
{
    auto* mount = mount_tmpfs("64k");
    REQUIRE_MOUNT(mount);
    fill_source_tree(200000);
    transfer_test::write_file(dir / "src/big.bin", std::string(1 << 20, 'z'));
    auto before = snapshot(dir / "src");
    struct Case {
        char const* item;
        TransferMode mode;
    };
    Case const cases[] = {
        { "big.bin", TransferMode::Copy },
        { "big.bin", TransferMode::Move },
        { "tree", TransferMode::Copy },
        { "tree", TransferMode::Move },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(std::string(row.item) + (row.mode == TransferMode::Move ? " move" : " copy"));
        auto result = transfer_item(dir / "src" / row.item, mount->path(), row.mode, resolve);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), "No space left on device");
        EXPECT_FALSE(result.error().retained());
        EXPECT_TRUE(names_in(mount->path()).empty());
        EXPECT_EQ(snapshot(dir / "src"), before);
    }
}

TEST_F(TransferFault, MoveWhoseSourceRemovalFailsKeepsTheMovedItemAndNamesTheRemains)
{
    auto* mount = mount_tmpfs("8m");
    REQUIRE_MOUNT(mount);
    fill_source_tree();
    auto before = snapshot(dir / "src/tree");
    // An immutable file can be renamed with its folder but never unlinked.
    if (!transfer_test::set_immutable(dir / "src/tree/sub/b.bin", true))
        GTEST_SKIP() << "the file system has no immutable flag";

    // The source folder is renamed aside and then emptied. Unlinking stops at the immutable file,
    // so the renamed remains are kept, with a ".owner" entry beside them.
    auto result = move_item(dir / "src/tree", mount->path(), resolve);
    ASSERT_FALSE(result);
    auto names = names_in(dir / "src");
    ASSERT_EQ(names.size(), 2u);
    ASSERT_TRUE(names[0].starts_with(".kesu-transfer-source-"));
    EXPECT_EQ(names[1], names[0] + ".owner");
    auto remains = dir / "src" / names[0];
    // The flag travelled with the file into the quarantine, so it is cleared there.
    transfer_test::set_immutable(remains / "sub/b.bin", false);

    EXPECT_EQ(result.error().text(),
        "Operation not permitted; partial source quarantine retained at " + remains.string()
            + ": Operation not permitted");
    // retained() gives the remains' path, matching the path named in the message.
    EXPECT_EQ(result.error().retained(), remains);
    // The whole item is at the destination; the bytes left behind are originals of it.
    EXPECT_EQ(names_in(mount->path()), (std::vector<std::string> { "tree" }));
    EXPECT_EQ(snapshot(mount->path() / "tree"), before);
    // The byte content left behind matches the copy that arrived at the destination.
    EXPECT_EQ(snapshot(remains / "sub/b.bin"), snapshot(mount->path() / "tree/sub/b.bin"));
}

TEST_F(TransferFault, MoveWhoseQuarantineIsRefusedLeavesTheSourceInPlace)
{
    auto* mount = mount_tmpfs("8m");
    REQUIRE_MOUNT(mount);
    transfer_test::write_file(dir / "src/locked.txt", "cannot be renamed");
    auto before = snapshot(dir / "src");
    if (!transfer_test::set_immutable(dir / "src/locked.txt", true))
        GTEST_SKIP() << "the file system has no immutable flag";

    // An immutable file cannot be renamed aside, so the move fails with plain OS text. Nothing is
    // retained, the source is unchanged and the destination stays empty.
    auto result = move_item(dir / "src/locked.txt", mount->path(), resolve);
    transfer_test::set_immutable(dir / "src/locked.txt", false);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "Operation not permitted");
    EXPECT_FALSE(result.error().retained());
    EXPECT_EQ(snapshot(dir / "src"), before);
    EXPECT_TRUE(names_in(mount->path()).empty());
}

// A global, because the step hook receives only the step, so the folder it crowds has to reach it
// another way.
fs::path g_crowded_folder;

// Takes every name the item could get while it is being copied.
void crowd_destination(detail::TransferStep step)
{
    // Acts only at the Copied step. It then fills "tree" and "tree 2" up to max_name_attempts, so
    // the finished copy finds no free name.
    if (step != detail::TransferStep::Copied)
        return;
    fs::create_directory(g_crowded_folder / "tree");
    for (int n = 2; n <= max_name_attempts; ++n)
        transfer_test::write_file(g_crowded_folder / ("tree " + std::to_string(n)), "");
}

TEST_F(TransferFault, MoveWhosePublicationFailsLeavesTheSourceUntouched)
{
    // The copy cannot be published: the source keeps its times as well as its bytes.
    auto* mount = mount_tmpfs("8m");
    REQUIRE_MOUNT(mount);
    fill_source_tree();
    g_crowded_folder = mount->path();
    auto before = snapshot(dir / "src/tree");
    auto time_before = fs::last_write_time(dir / "src/tree/sub");

    // Installed only around this one call and removed right after, so no other transfer in the
    // test binary runs with it.
    detail::set_transfer_step_hook(crowd_destination);
    auto result = move_item(dir / "src/tree", mount->path(), resolve);
    detail::set_transfer_step_hook(nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(
        result.error().text(), "files-destination-names-exhausted(name=tree, path=" + mount->path().string() + ")");
    EXPECT_EQ(names_in(dir / "src"), (std::vector<std::string> { "tree" }));
    EXPECT_EQ(snapshot(dir / "src/tree"), before);
    // Even though the copy was completed, the source's subfolder keeps its modification time,
    // which shows nothing inside it was touched.
    EXPECT_EQ(fs::last_write_time(dir / "src/tree/sub"), time_before);
    // The unpublished copy does not remain as a private folder on the mount.
    EXPECT_FALSE(transfer_test::has_private_folder(mount->path()));
}

}
