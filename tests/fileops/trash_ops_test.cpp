/*
 * Tests the trash actions against a private data home. The fixture points XDG_DATA_HOME at a
 * temporary folder for the test's lifetime, so the home trash lives under `data/Trash`.
 * `move_to_trash` fills the shared `undo` record that `undo_move_to_trash` consumes. Restoring,
 * deleting and emptying clear that record, while failed actions leave it as it was. `render`
 * flattens each notice or sheet message to "id name=value", so results are checked as text and
 * identify both the message chosen and its arguments.
 */
#include "fileops/trash_ops.h"
#include "fileops/trash_ops_commands.h"
#include "support/private_volume.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <functional>
#include <utility>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace files::fileops;
namespace fs = std::filesystem;
namespace trash = services::trash;
using test_support::read_file;

namespace {

std::string render(std::optional<Message> const& message)
{
    // An absent message renders as "(none)", so a missing notice can be told from one without
    // arguments.
    if (!message)
        return "(none)";
    std::string text = message->id;
    for (auto const& argument : message->arguments) {
        // Arguments follow the id separated by single spaces, with no brackets.
        text += " " + argument.name + "=";
        if (auto const* value = std::get_if<std::string>(&argument.value))
            text += *value;
        else
            text += std::to_string(std::get<std::int64_t>(argument.value));
    }
    return text;
}

class TrashOps : public ::testing::Test {
protected:
    TrashOps()
    {
        // Saves the earlier value so the destructor can put the environment back as it was.
        if (auto const* value = std::getenv("XDG_DATA_HOME"))
            m_saved = value;
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        m_dir.make_folder("data");
    }
    ~TrashOps() override
    {
        if (m_saved)
            ::setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    fs::path write(std::string const& name, std::string const& content = "x")
    {
        return m_dir.write("home/" + name, content);
    }
    // Trashed items are stored here under their names; their `.trashinfo` records go into the
    // sibling `info` folder.
    fs::path files() const { return m_dir / "data/Trash/files"; }
    fs::path home() const { return m_dir / "home"; }

    test_support::TempDir m_dir;
    // Passed by reference to every action; each action may set it, keep it or clear it.
    std::optional<TrashUndo> undo;

private:
    std::optional<std::string> m_saved;
};

}

TEST_F(TrashOps, MoveThenUndoPutsEverythingBack)
{
    auto a = write("a.txt", "A");
    auto b = write("b b", "B");
    auto moved = move_to_trash({ a, b }, home(), undo);
    EXPECT_EQ(render(moved.notice), "files-moved-to-trash count=2");
    EXPECT_EQ(moved.reload, Reload::Yes);
    ASSERT_TRUE(undo);
    // The undo paths follow the order of the request and point inside the files folder.
    EXPECT_EQ(undo->paths, (std::vector<fs::path> { files() / "a.txt", files() / "b b" }));

    auto undone = undo_move_to_trash(undo);
    EXPECT_EQ(render(undone.notice), "files-undo-trash-restored count=2");
    // A successful undo clears the record, so the second undo below reports it unavailable.
    EXPECT_EQ(undo, std::nullopt);
    EXPECT_EQ(read_file(a), "A");
    EXPECT_EQ(read_file(b), "B");
    EXPECT_EQ(render(undo_move_to_trash(undo).notice), "files-undo-trash-unavailable");
}

TEST_F(TrashOps, AnotherProgramTrashingMeanwhileDisablesUndo)
{
    auto a = write("a");
    auto b = write("b");
    auto c = write("c");
    trash::TrashHooks hooks;
    bool done = false;
    hooks.after_info_written = [&](fs::path const&) {
        // exchange makes the extra trashing happen only on the first call of the hook.
        if (!std::exchange(done, true)) {
            ASSERT_TRUE(trash::trash_paths({ c }));
        }
    };
    auto moved = move_to_trash({ a, b }, home(), undo, hooks);
    EXPECT_EQ(render(moved.notice), "files-moved-to-trash count=2");
    // An item trashed by someone else between the two moves clears undo, though both moves still
    // succeed.
    EXPECT_EQ(undo, std::nullopt);
    // The trash holds three items: the two moved here and the one trashed from the hook.
    EXPECT_EQ(trash_snapshot()->size(), 3u);
}

TEST_F(TrashOps, StaleUndoRestoresNothing)
{
    struct Case {
        char const* name;
        std::function<void()> meanwhile;
    };
    Case const cases[] = {
        { "trash emptied", [] { ASSERT_TRUE(empty_trash_all()); } },
        { "one item restored elsewhere",
            [&] {
                auto items = trash::list_trash();
                ASSERT_TRUE(items);
                std::erase_if(*items, [](trash::TrashItem const& item) { return item.name != "one"; });
                ASSERT_TRUE(trash::restore_items(*items));
            } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto one = write("one");
        auto two = write("two");
        move_to_trash({ one, two }, home(), undo);
        ASSERT_TRUE(undo);
        c.meanwhile();
        EXPECT_EQ(render(undo_move_to_trash(undo).notice), "files-undo-trash-unavailable");
        EXPECT_EQ(undo, std::nullopt);
        // Not even the item still in the trash comes back.
        EXPECT_FALSE(fs::exists(two));
        ASSERT_TRUE(empty_trash_all());
        // Cleans up before the next case; fs::remove returns false without throwing when the file
        // is not there.
        fs::remove(one);
    }
}

TEST_F(TrashOps, FailedUndoKeepsTheRecordForAnotherTry)
{
    auto a = write("a.txt", "old");
    move_to_trash({ a }, home(), undo);
    // A new file at the original location blocks the restore.
    write("a.txt", "new");
    auto undone = undo_move_to_trash(undo);
    EXPECT_EQ(render(undone.notice),
        "files-undo-trash-failed error=cannot restore " + a.string() + ", an item already exists there: File exists");
    // The failed undo keeps the record, so the retry after removing the blocker restores the old
    // content.
    ASSERT_TRUE(undo);
    fs::remove(a);
    EXPECT_EQ(render(undo_move_to_trash(undo).notice), "files-undo-trash-restored count=1");
    EXPECT_EQ(read_file(a), "old");
}

TEST_F(TrashOps, FailedMoveLeavesUndoAlone)
{
    // The preset record points at a path that is not in the trash; the failed move must neither
    // replace nor clear it.
    undo = TrashUndo { { "/shot-only-trash-entry" } };
    auto missing = home() / "missing";
    auto moved = move_to_trash({ missing }, home(), undo);
    EXPECT_EQ(render(moved.notice), "files-trash-failed error=" + missing.string() + ": No such file or directory");
    EXPECT_TRUE(moved.failed);
    EXPECT_EQ(moved.reload, Reload::No);
    EXPECT_EQ(undo, (TrashUndo { { "/shot-only-trash-entry" } }));
    // An empty request yields no notice at all.
    EXPECT_EQ(render(move_to_trash({}, home(), undo).notice), "(none)");
}

TEST_F(TrashOps, ANameTooLongForItsTrashRecordSaysTheTrashFailedAndStays)
{
    // The record is the name with ".trashinfo" after it, which no longer fits
    // in 255 bytes.
    for (std::size_t length : { 246u, 255u }) {
        auto long_name = write(std::string(length, 'n'));
        auto moved = move_to_trash({ long_name }, home(), undo);
        EXPECT_TRUE(moved.failed);
        EXPECT_TRUE(render(moved.notice).starts_with("files-trash-failed error=")) << render(moved.notice);
        EXPECT_TRUE(render(moved.notice).ends_with(": File name too long")) << render(moved.notice);
        // The original stays in place with its content after the failure.
        EXPECT_EQ(read_file(long_name), "x");
        fs::remove(long_name);
    }
}

TEST_F(TrashOps, InsideTrashMoveAsksForPermanentDeletion)
{
    auto a = write("a");
    move_to_trash({ a }, home(), undo);
    auto stored = files() / "a";
    // The current folder is the files folder with a trailing slash and still counts as inside the
    // trash, so a sheet asks for permanent deletion.
    auto asked = move_to_trash({ stored }, files().string() + "/", undo);
    ASSERT_TRUE(asked.sheet);
    EXPECT_EQ(render(asked.sheet->title), "files-permanent-delete-title count=1");
    EXPECT_EQ(render(asked.sheet->summary), "files-permanent-delete-summary count=1");
    EXPECT_EQ(render(asked.sheet->loss), "files-permanent-delete-loss");
    EXPECT_EQ(render(asked.sheet->confirm_label), "files-permanent-delete-confirm");
    EXPECT_EQ(asked.sheet->command, ConfirmCommand::DeletePermanently);
    EXPECT_EQ(asked.sheet->paths, std::vector<fs::path> { stored });
    EXPECT_TRUE(fs::exists(stored));

    auto deleted = delete_permanently(asked.sheet->paths, undo);
    EXPECT_EQ(render(deleted.notice), "files-permanently-deleted count=1");
    // Permanent deletion clears the undo record.
    EXPECT_EQ(undo, std::nullopt);
    EXPECT_EQ(trash_snapshot(), std::vector<fs::path> {});
}

TEST_F(TrashOps, InTrashMeansTheFilesFolderItself)
{
    // Only the files folder itself counts as in the trash, "." included; entries under it are
    // trashed items instead.
    EXPECT_TRUE(is_in_trash(files()));
    EXPECT_TRUE(is_in_trash(files() / "."));
    EXPECT_FALSE(is_in_trash(files() / "sub"));
    EXPECT_FALSE(is_in_trash(m_dir / "data/Trash"));
    EXPECT_TRUE(is_trashed_item(files() / "sub"));
    EXPECT_FALSE(is_trashed_item(files()));
}

TEST_F(TrashOps, RestoreAndPurgeCountOnlyMatchedEntries)
{
    auto good = write("good.txt", "g");
    auto raw = write("raw\xFF", "r");
    auto gone = write("sub/gone.txt", "s");
    move_to_trash({ good, raw, gone }, home(), undo);
    // Removing the item's original folder makes its later restore fail.
    fs::remove(home() / "sub");

    // A name that is not UTF-8 is carried as its bytes and matches.
    auto restored = restore_selected({ files() / "good.txt", files() / "raw\xFF", files() / "unknown" }, undo);
    // The unknown entry is not counted, so two restores give count=2.
    EXPECT_EQ(render(restored.notice), "files-restored count=2");
    EXPECT_EQ(undo, std::nullopt);
    EXPECT_EQ(read_file(good), "g");
    EXPECT_EQ(read_file(raw), "r");

    // The restore fails because the original folder is missing.
    auto missing_folder = restore_selected({ files() / "gone.txt" }, undo);
    EXPECT_EQ(render(missing_folder.notice),
        "files-restore-failed error=cannot restore " + gone.string()
            + ", its folder is missing: No such file or directory");

    move_to_trash({ raw }, home(), undo);
    auto purged = delete_permanently({ files() / "raw\xFF", files() / "unknown" }, undo);
    // Only the entry that matched counts; "unknown" adds nothing.
    EXPECT_EQ(render(purged.notice), "files-permanently-deleted count=1");
    EXPECT_FALSE(fs::exists(files() / "raw\xFF"));
}

// Undo of a move to the Trash finds items whose names are not UTF-8.
TEST_F(TrashOps, UndoRestoresNamesThatAreNotUtf8)
{
    auto raw = write("caf\xE9 \xFF.txt", "latin-1");
    auto moved = move_to_trash({ raw }, home(), undo);
    EXPECT_EQ(render(moved.notice), "files-moved-to-trash count=1");
    ASSERT_TRUE(undo);
    EXPECT_EQ(render(undo_move_to_trash(undo).notice), "files-undo-trash-restored count=1");
    EXPECT_EQ(read_file(raw), "latin-1");
}

// What a crash between the two steps of trashing or restoring leaves: a file
// without its info file, or an info file without its file. Empty Trash
// counts and removes both; a file of unknown origin can be deleted but not
// restored.
TEST_F(TrashOps, EmptyTrashRemovesOrphans)
{
    move_to_trash({ write("kept.txt") }, home(), undo);
    // A file with no info record and an info record with no file, written directly to simulate a
    // crash between the two steps.
    m_dir.write("data/Trash/files/no-info.txt", "orphan");
    m_dir.write("data/Trash/info/no-file.txt.trashinfo", "[Trash Info]\nPath=/tmp/no-file.txt\n");

    auto refused = restore_selected({ files() / "no-info.txt" }, undo);
    EXPECT_EQ(render(refused.notice),
        "files-restore-failed error=cannot restore no-info.txt, its original location is unknown: No such file or "
        "directory");
    // The refused orphan is left in the trash.
    EXPECT_TRUE(fs::exists(files() / "no-info.txt"));

    auto sheet = request_empty_trash().sheet;
    ASSERT_TRUE(sheet);
    // Three: the kept item, the orphan file and the orphan record.
    EXPECT_EQ(render(sheet->summary), "files-empty-trash-summary count=3");
    EXPECT_EQ(render(empty_trash(undo).notice), "files-emptied-trash count=3");
    // Only the folders remain after emptying.
    EXPECT_EQ(m_dir.listing(),
        (std::vector<std::string> { "data", "data/Trash", "data/Trash/files", "data/Trash/info", "home" }));

    m_dir.write("data/Trash/files/alone", "orphan");
    auto purged = delete_permanently({ files() / "alone" }, undo);
    EXPECT_EQ(render(purged.notice), "files-permanently-deleted count=1");
    EXPECT_FALSE(fs::exists(files() / "alone"));
}

TEST_F(TrashOps, EmptyTrashConfirmsThenPurgesEverything)
{
    // When the trash is already empty, the action gives a notice and no sheet.
    EXPECT_EQ(render(request_empty_trash().notice), "files-trash-already-empty");
    EXPECT_EQ(request_empty_trash().sheet, std::nullopt);

    write("folder/inner");
    // A folder counts as one item, whatever it contains.
    move_to_trash({ write("a"), home() / "folder" }, home(), undo);
    auto sheet = request_empty_trash().sheet;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(render(sheet->title), "files-empty-trash-title");
    EXPECT_EQ(render(sheet->summary), "files-empty-trash-summary count=2");
    EXPECT_EQ(render(sheet->loss), "files-permanent-delete-loss");
    EXPECT_EQ(render(sheet->confirm_label), "files-empty-trash-confirm");
    EXPECT_EQ(sheet->command, ConfirmCommand::EmptyTrash);

    auto emptied = empty_trash(undo);
    EXPECT_EQ(render(emptied.notice), "files-emptied-trash count=2");
    EXPECT_EQ(undo, std::nullopt);
    EXPECT_EQ(trash_snapshot(), std::vector<fs::path> {});
    // A second emptying finds nothing and says so.
    EXPECT_EQ(render(empty_trash(undo).notice), "files-trash-already-empty");
}

// An item trashed on another volume lands in that volume's trash folder.
// Empty Trash deletes it too, so the confirmation counts it.
TEST_F(TrashOps, EmptyTrashCountsEveryVolume)
{
    auto volume = m_dir.make_folder("volume");
    test_support::PrivateVolume mounted(volume);
    // When no private volume can be mounted here, the test is skipped and the reason is shown.
    if (!mounted.failure().empty())
        GTEST_SKIP() << mounted.failure();
    auto here = write("here.txt");
    auto there = m_dir.write("volume/there.txt", "on the volume");
    move_to_trash({ here, there }, home(), undo);
    // On another volume the trash is a per-user folder at the volume's root, named with the user
    // id.
    auto const volume_trash = volume / (".Trash-" + std::to_string(::getuid()));
    ASSERT_TRUE(fs::exists(volume_trash / "files/there.txt"));

    auto sheet = request_empty_trash().sheet;
    ASSERT_TRUE(sheet);
    // The count covers both the home trash and the volume's trash.
    EXPECT_EQ(render(sheet->summary), "files-empty-trash-summary count=2");
    EXPECT_EQ(render(empty_trash(undo).notice), "files-emptied-trash count=2");
    EXPECT_TRUE(fs::is_empty(volume_trash / "files"));
    EXPECT_TRUE(fs::is_empty(volume_trash / "info"));
}
