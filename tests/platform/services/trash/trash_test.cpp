/*
 * Exercises the trash service in a TrashFixture home. Items are trashed and restored byte for
 * byte, clashing names are numbered, and the folders are made private. Listing pairs info files
 * with stored items, purging keeps the directorysizes cache in line with du, and a volume's shared
 * .Trash is chosen only when it is safe to use. Hooks kill a forked child midway through trashing
 * or restoring, to show that no item is lost and nothing missing is listed.
 */
#include "services/trash/detail/directory_sizes.h"
#include "services/trash/detail/trash_location.h"
#include "services/trash/trash_info.h"
#include "services/user_dirs/home.h"
#include "trash_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace services::trash;
using trash_test::TrashFixture;
namespace fs = std::filesystem;
using test_support::read_file;

namespace {

// What `du -B1 -s` says a folder takes, or nothing without du.
std::optional<std::uintmax_t> du_bytes(fs::path const& folder)
{
    // -B1 makes du report in one-byte blocks, so the number is bytes of disk usage. du's errors
    // are discarded.
    std::string command = "du -B1 -s '" + folder.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    unsigned long long bytes = 0;
    bool read = std::fscanf(pipe, "%llu", &bytes) == 1;
    // No value is returned when du cannot run, exits non-zero, or prints no number.
    if (::pclose(pipe) != 0 || !read)
        return std::nullopt;
    return static_cast<std::uintmax_t>(bytes);
}

std::vector<std::string> folder_names(fs::path const& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder list as empty instead of throwing.
    for (auto const& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().native());
    // Sorted, so comparisons do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

}

class TrashRoundTrip : public TrashFixture { };

TEST_F(TrashRoundTrip, AwkwardNamesComeBackByteForByte)
{
    // The names cover a space, a percent sign, a hash, a newline, UTF-8, and a byte that is not
    // valid UTF-8.
    char const* const names[] = { "a b.txt", "100%", "#tag", "line\nbreak", "caf\xC3\xA9.txt", "raw\xFF" };
    for (auto const* name : names) {
        SCOPED_TRACE(name);
        auto path = write(name, std::string("content of ") + name);
        ASSERT_TRUE(trash_paths({ path }));
        // symlink_status, so even a dangling link left at the old path would fail this check.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

        auto item = listed(path);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->name, name);
        EXPECT_EQ(read_file(item->stored_path()), std::string("content of ") + name);
        // "[Trash Info]\n" is 13 characters, so the percent-encoded Path line must come straight
        // after the header.
        EXPECT_EQ(read_file(item->info_path()).find("Path=" + percent_encode(path.native()) + "\n"), 13u);

        auto restored = restore_items({ *item });
        ASSERT_TRUE(restored) << restored.error().text();
        EXPECT_EQ(read_file(path), std::string("content of ") + name);
        EXPECT_FALSE(fs::exists(item->info_path()));
    }
    // Each restore emptied both folders, so nothing is left behind after the loop.
    EXPECT_EQ(folder_names(trash() / "files"), std::vector<std::string> {});
    EXPECT_EQ(folder_names(trash() / "info"), std::vector<std::string> {});
}

TEST_F(TrashRoundTrip, ClashingNamesAreNumberedAndEachKeepsItsOrigin)
{
    auto first = write("one/report.txt", "1");
    auto second = write("two/report.txt", "2");
    auto third = write("three/report.txt", "3");
    ASSERT_TRUE(trash_paths({ first, second, third }));
    // The first item keeps its name. Later ones get " 2" and " 3" inserted before the extension,
    // and their info files take the stored name plus ".trashinfo".
    EXPECT_EQ(
        folder_names(trash() / "files"), (std::vector<std::string> { "report 2.txt", "report 3.txt", "report.txt" }));
    EXPECT_EQ(folder_names(trash() / "info"),
        (std::vector<std::string> { "report 2.txt.trashinfo", "report 3.txt.trashinfo", "report.txt.trashinfo" }));
    ASSERT_TRUE(listed(second));
    EXPECT_EQ(listed(second)->name, "report 2.txt");
    EXPECT_EQ(read_file(listed(third)->stored_path()), "3");
}

TEST_F(TrashRoundTrip, TrashFoldersAreCreatedPrivate)
{
    ASSERT_TRUE(trash_paths({ write("a", "x") }));
    for (auto const& folder : { trash(), trash() / "files", trash() / "info" }) {
        SCOPED_TRACE(folder.native());
        struct stat info { };
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        // Masking with 07777 also requires the setuid, setgid and sticky bits to be clear. lstat
        // means a link to a private folder would not pass.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

TEST_F(TrashRoundTrip, CreatesAMissingDataHome)
{
    ::setenv("XDG_DATA_HOME", (m_dir / "fresh/.local/share").c_str(), 1);
    auto path = write("a", "x");
    ASSERT_TRUE(trash_paths({ path }));
    EXPECT_EQ(read_file(m_dir / "fresh/.local/share/Trash/files/a"), "x");
}

// The folder shown as the Trash is the one the items are moved into, also
// under a substitute home (scenes and tests set one).
TEST_F(TrashRoundTrip, TheShownFilesFolderIsWhereItemsGo)
{
    // The fixture's data home is the "data" folder under m_dir.
    EXPECT_EQ(home_trash_files_folder(), m_dir / "data/Trash/files");

    ::unsetenv("XDG_DATA_HOME");
    services::set_home_override(m_dir / "substitute");
    auto const shown = home_trash_files_folder();
    auto path = write("b", "y");
    auto const trashed = trash_paths({ path });
    // Reset before any assertion, since a failing ASSERT returns early and would leave the
    // override set.
    services::set_home_override(std::nullopt);

    ASSERT_TRUE(trashed) << trashed.error().text();
    EXPECT_EQ(shown, m_dir / "substitute/.local/share/Trash/files");
    EXPECT_EQ(read_file(m_dir / "substitute/.local/share/Trash/files/b"), "y");
}

TEST_F(TrashRoundTrip, MissingItemFailsAndLeavesNoRecord)
{
    auto missing = home() / "gone.txt";
    auto result = trash_paths({ missing });
    ASSERT_FALSE(result);
    // The message is the path followed by the system error text.
    EXPECT_EQ(result.error().text(), missing.string() + ": No such file or directory");
    EXPECT_TRUE(result.error().is_errno(ENOENT));
    // Any info written for the failed item is gone.
    EXPECT_EQ(folder_names(trash() / "info"), std::vector<std::string> {});
}

class TrashRestore : public TrashFixture { };

TEST_F(TrashRestore, NeverReplacesAnOccupiedPath)
{
    auto path = write("a.txt", "trashed");
    ASSERT_TRUE(trash_paths({ path }));
    write("a.txt", "newer");
    auto item = listed(path);
    ASSERT_TRUE(item);

    auto result = restore_items({ *item });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "cannot restore " + path.string() + ", an item already exists there: File exists");
    EXPECT_TRUE(result.error().is_errno(EEXIST));
    // Neither copy is touched, and the item stays listed so it can be restored later.
    EXPECT_EQ(read_file(path), "newer");
    EXPECT_EQ(read_file(item->stored_path()), "trashed");
    EXPECT_TRUE(listed(path));
}

TEST_F(TrashRestore, IntoAMissingFolderFailsAndKeepsTheItem)
{
    auto path = write("sub/a.txt", "x");
    ASSERT_TRUE(trash_paths({ path }));
    // a.txt is already in the trash, so the folder is empty and can be removed. Restore does not
    // recreate it.
    fs::remove(home() / "sub");
    auto item = listed(path);
    ASSERT_TRUE(item);

    auto result = restore_items({ *item });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(),
        "cannot restore " + path.string() + ", its folder is missing: No such file or directory");
    EXPECT_TRUE(listed(path));
}

class TrashListing : public TrashFixture { };

TEST_F(TrashListing, PairsInfoWithItemAndSkipsWhatDoesNotPair)
{
    auto kept = write("kept.txt", "x");
    ASSERT_TRUE(trash_paths({ kept }));
    auto info = trash() / "info";
    // This info file has no stored item, so it must show up only as a stray.
    m_dir.write("data/Trash/info/orphan.trashinfo", "[Trash Info]\nPath=/x/orphan\nDeletionDate=2020-01-01T00:00:00\n");
    m_dir.write("data/Trash/files/broken", "b");
    m_dir.write("data/Trash/info/broken.trashinfo", "[Trash Info]\nPath=/x/%zz\n");
    m_dir.write("data/Trash/files/relative", "r");
    m_dir.write("data/Trash/info/relative.trashinfo", "[Trash Info]\nPath=rel/x\n");
    m_dir.write("data/Trash/files/no-info", "n");
    m_dir.write("data/Trash/files/other", "o");
    m_dir.write("data/Trash/info/other.txt", "[Trash Info]\nPath=/x/other\n");
    m_dir.write("data/Trash/files/lower", "l");
    // Lowercase hex escapes decode too, giving a UTF-8 name.
    m_dir.write("data/Trash/info/lower.trashinfo", "[Trash Info]\nPath=/x/caf%c3%a9\n");

    auto items = list_trash();
    ASSERT_TRUE(items);
    std::vector<std::string> names;
    for (auto const& item : *items) {
        // list_trash can also return items from other trash folders, so only this home's trash is
        // compared.
        if (item.trash_folder == trash())
            names.push_back(item.name + " " + item.original_path.native());
    }
    // Files without a usable info file come last, with no origin: they can
    // be deleted but not restored.
    EXPECT_EQ(names,
        (std::vector<std::string> {
            "kept.txt " + kept.native(), "lower /x/caf\xC3\xA9", "broken ", "no-info ", "other ", "relative " }));
    // Only the info file with no item is a stray. Info files whose items were listed without an
    // origin are not reported here.
    EXPECT_EQ(stray_info_files(), (std::vector<fs::path> { info / "orphan.trashinfo" }));
}

TEST_F(TrashListing, NoTrashFolderYetListsNothing)
{
    auto items = list_trash();
    ASSERT_TRUE(items);
    for (auto const& item : *items)
        EXPECT_NE(item.trash_folder, trash());
}

class TrashPurge : public TrashFixture { };

TEST_F(TrashPurge, DeletesItemThenInfoAndKeepsDirectorySizesCurrent)
{
    auto folder = home() / "my folder";
    write("my folder/a", "123");
    write("my folder/deep/b", "4567");
    auto file = write("plain", "p");
    ASSERT_TRUE(trash_paths({ folder, file }));
    // Leaving deep read-only means purge has to cope with an unwritable folder to delete b.
    fs::permissions(trash() / "files/my folder/deep", fs::perms::owner_read | fs::perms::owner_exec);

    struct stat info { };
    ASSERT_EQ(::stat((trash() / "info/my folder.trashinfo").c_str(), &info), 0);
    auto usage = du_bytes(trash() / "files/my folder");
    ASSERT_TRUE(usage) << "du is not available";
    // Each line is the du usage, the info file's modification seconds, and the percent-encoded
    // folder name. The plain file gets no line.
    EXPECT_EQ(read_file(trash() / "directorysizes"),
        std::to_string(*usage) + " " + std::to_string(info.st_mtim.tv_sec) + " my%20folder\n");

    auto item = listed(folder);
    ASSERT_TRUE(item);
    auto result = purge_items({ *item, *listed(file) });
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(folder_names(trash() / "files"), std::vector<std::string> {});
    EXPECT_EQ(folder_names(trash() / "info"), std::vector<std::string> {});
    // The cache file remains but is emptied, and nothing else is left in the trash folder.
    EXPECT_EQ(read_file(trash() / "directorysizes"), "");
    EXPECT_EQ(folder_names(trash()), (std::vector<std::string> { "directorysizes", "files", "info" }));
}

// The cache holds what a folder takes on disk, as du counts it: blocks, not
// bytes of content, so a sparse file counts little and a file with two names
// counts once.
TEST_F(TrashPurge, DirectorySizesHoldDiskUsage)
{
    write("tree/small.txt", "x");
    write("tree/deep/er/page.html", std::string(10'000, 'p'));
    write("tree/empty/.keep", "");
    {
        std::ofstream sparse(home() / "tree/sparse.img", std::ios::binary);
        // Seeking to (64 << 20) - 1 and writing one byte gives a 64 MiB file that has almost no
        // blocks allocated.
        sparse.seekp((64 << 20) - 1);
        sparse.put('\0');
    }
    fs::create_hard_link(home() / "tree/deep/er/page.html", home() / "tree/again.html");
    fs::create_symlink("small.txt", home() / "tree/link");
    auto usage = du_bytes(home() / "tree");
    if (!usage)
        GTEST_SKIP() << "du is not available";
    EXPECT_EQ(detail::tree_size(home() / "tree"), *usage);
    // Staying under 1 << 20 bytes shows the sparse file is counted by its blocks, not its 64 MiB
    // length.
    EXPECT_LT(*usage, std::uintmax_t { 1 } << 20);

    ASSERT_TRUE(trash_paths({ home() / "tree" }));
    auto text = read_file(trash() / "directorysizes");
    // The first field of the new line is the usage measured before trashing.
    EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(*usage)) << text;
}

TEST_F(TrashPurge, DirectorySizesDropsLinesOfVanishedItems)
{
    m_dir.make_folder("data/Trash/files/alive");
    m_dir.write("data/Trash/directorysizes", "10 1 alive\n20 2 gone\n");
    // Only entries whose item still exists under files are kept, so "gone" is dropped.
    ASSERT_TRUE(detail::update_directory_sizes(trash(), "new one", 5));
    auto text = read_file(trash() / "directorysizes");
    // "10 1 alive\n" is 11 characters. The kept entry stays first, and the new one is appended
    // with its name percent-encoded.
    EXPECT_EQ(text.substr(0, 11), "10 1 alive\n");
    EXPECT_EQ(text.find("gone"), std::string::npos);
    EXPECT_NE(text.find(" new%20one\n"), std::string::npos);
}

class VolumeTrash : public ::testing::Test {
protected:
    test_support::TempDir m_dir;
    // Per-user trash folder names end in this uid.
    std::string uid = std::to_string(::getuid());
};

TEST_F(VolumeTrash, ChoosesSharedTrashOnlyWhenStickyAndNotALink)
{
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> prepare;
        std::string expected;
    };
    auto make_sticky = [](fs::path const& at) {
        fs::create_directory(at);
        ::chmod(at.c_str(), 01777);
    };
    // A shared .Trash is used, as .Trash/<uid>, only when it is a real sticky folder. A missing,
    // non-sticky or linked .Trash leads to .Trash-<uid> at the top.
    Case const cases[] = {
        { "no .Trash", [](fs::path const&) {}, ".Trash-" + uid },
        { "sticky .Trash", [&](fs::path const& top) { make_sticky(top / ".Trash"); }, ".Trash/" + uid },
        { "plain .Trash",
            [](fs::path const& top) {
                fs::create_directory(top / ".Trash");
                ::chmod((top / ".Trash").c_str(), 0777);
            },
            ".Trash-" + uid },
        { "linked .Trash",
            [&](fs::path const& top) {
                make_sticky(top / "real");
                fs::create_directory_symlink("real", top / ".Trash");
            },
            ".Trash-" + uid },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto top = m_dir.make_folder(c.name);
        c.prepare(top);
        struct stat info { };
        // lstat on the top folder gives the device number that volume_trash_for expects.
        ASSERT_EQ(::lstat(top.c_str(), &info), 0);
        auto trash = detail::volume_trash_for(top, info.st_dev);
        ASSERT_TRUE(trash) << trash.error().text();
        EXPECT_EQ(trash->folder, top / c.expected);
        EXPECT_EQ(trash->topdir, top);
        EXPECT_TRUE(fs::is_directory(trash->folder / "files"));
        ASSERT_EQ(::lstat(trash->folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        // Only the folder just chosen is found, not the refused .Trash.
        ASSERT_EQ(detail::existing_volume_trashes(top).size(), 1u);
        EXPECT_EQ(detail::existing_volume_trashes(top)[0].folder, trash->folder);
    }
}

class TrashInterruption : public TrashFixture {
protected:
    // Runs `work` in a child that kills itself with SIGKILL from a hook.
    static void run_killed_child(std::function<void()> const& work)
    {
        // ASSERTs here return only from this helper, not from the calling test.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // If work returns, the hook never fired, and the _exit(0) fails the signal check
            // below.
            work();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }

    void expect_nothing_listed_that_is_missing()
    {
        auto items = list_trash();
        ASSERT_TRUE(items);
        // Every listed item must still have its stored file, so a stale info file is never offered
        // as an item.
        for (auto const& item : *items)
            EXPECT_TRUE(fs::exists(fs::symlink_status(item.stored_path()))) << item.name;
        EXPECT_FALSE(listed(home() / "precious.txt"));
    }
};

TEST_F(TrashInterruption, KilledBetweenInfoAndMoveLosesNothing)
{
    auto path = write("precious.txt", "every byte");
    TrashHooks hooks;
    hooks.after_info_written = [](fs::path const&) { ::raise(SIGKILL); };
    run_killed_child([&] { (void)trash_paths({ path }, hooks); });

    EXPECT_EQ(read_file(path), "every byte");
    // The info file is written before the move, so a crash leaves a stray info file but never a
    // lost item.
    EXPECT_TRUE(fs::exists(trash() / "info/precious.txt.trashinfo"));
    expect_nothing_listed_that_is_missing();
    ASSERT_TRUE(trash_paths({ path }));
    // Trashing again numbers the item " 2", because the leftover info still holds the plain name.
    EXPECT_EQ(read_file(trash() / "files/precious 2.txt"), "every byte");
}

TEST_F(TrashInterruption, KilledBetweenRestoreAndInfoRemovalLosesNothing)
{
    auto path = write("precious.txt", "every byte");
    ASSERT_TRUE(trash_paths({ path }));
    auto item = listed(path);
    ASSERT_TRUE(item);
    TrashHooks hooks;
    hooks.after_item_restored = [](fs::path const&) { ::raise(SIGKILL); };
    run_killed_child([&] { (void)restore_items({ *item }, hooks); });

    // The item is back at its origin, and the info file left behind is not listed.
    EXPECT_EQ(read_file(path), "every byte");
    expect_nothing_listed_that_is_missing();
}
