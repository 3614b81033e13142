/*
 * Drives trashing through ExplorerState and the action entry points: moving items to the Trash
 * with notices, undo, refusing the plain trash command inside the Trash, and emptying it after a
 * confirmation sheet. Each test points XDG_DATA_HOME and environment.trash_folder into a temporary
 * folder, loads a location, selects entries and then calls trash_selection, invoke_action or the
 * sheet functions, checking both the state and the files on disk. It also covers listing the Trash
 * across a second volume's .Trash-<uid> folder with origin and deletion date, parsing deletion
 * dates, the failure text when the Trash cannot record an item, and refusing a folder name that
 * contains a NUL character.
 */
#include "app/command_executor.h"
#include "app/explorer_actions.h"
#include "app/explorer_resources.h"
#include "app/file_explorer_widget.h"
#include "app/navigation.h"
#include "app/trash_browsing.h"
#include "i18n/translate.h"
#include "support/explorer_environment.h"
#include "support/private_volume.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <ctime>
#include <optional>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace files::app;
namespace fs = std::filesystem;

namespace {

// The command name is sent as a quoted JSON string payload, and kind is passed as the action's
// second field.
ui::InvokeResult folder_command(ExplorerState& state, std::string const& command, int kind)
{
    return invoke_action(state, { "files.folder-command", kind, "\"" + command + "\"", {} });
}

}

TEST(ExplorerTrash, TrashUndoAndEmptyThroughTheExplorer)
{
    test_support::TempDir dir;
    // Trashing writes its info records under this data folder, so here they land inside the
    // temporary folder.
    test_support::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    dir.write("shown/a.txt", "a");
    dir.write("shown/b.txt", "b");
    ExplorerState state;
    state.environment.trash_folder = dir / "data" / "Trash" / "files";
    LoadHooks hooks;
    load(state, dir / "shown", hooks);
    // select_only(0) followed by toggle(1) selects both files.
    state.selection.select_only(0);
    state.selection.toggle(1);

    // Both entries leave the listing, the notice counts 2, and both the file and its .trashinfo
    // record exist.
    EXPECT_TRUE(trash_selection(state));
    EXPECT_TRUE(state.location.entries.empty());
    EXPECT_EQ(state.presentation.notice, files::i18n::translate_with("files-moved-to-trash", { { "count", 2 } }));
    EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "files" / "a.txt"));
    EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "info" / "a.txt.trashinfo"));

    // Undo puts both files back in place and relists them, with a notice that counts 2.
    EXPECT_TRUE(folder_command(state, "undo-trash", 1).is_handled());
    EXPECT_EQ(state.location.entries.size(), 2u);
    EXPECT_EQ(state.presentation.notice, files::i18n::translate_with("files-undo-trash-restored", { { "count", 2 } }));
    EXPECT_EQ(test_support::read_file(dir / "shown" / "a.txt"), "a");

    // Inside the Trash, trashing asks for permanent deletion and Empty
    // Trash asks for confirmation first.
    state.selection.select_only(0);
    EXPECT_TRUE(trash_selection(state));
    EXPECT_EQ(state.presentation.notice, files::i18n::translate_with("files-moved-to-trash", { { "count", 1 } }));
    load(state, dir / "data" / "Trash" / "files", hooks);
    ASSERT_EQ(state.location.entries.size(), 1u);
    // entry_address yields the text that names the entry in the JSON array payload ["command",
    // "address"].
    auto address = entry_address(state.location.entries[0]);
    auto refused = invoke_action(state, { "files.entry-command", 1, "[\"trash\",\"" + address + "\"]", {} });
    EXPECT_EQ(refused.failure, "Use the separately confirmed permanent-delete action for items already in Trash");

    // The command only opens a confirmation sheet; confirm_sheet performs the emptying and closes
    // it. b.txt, which was restored and never trashed again, stays in place.
    EXPECT_TRUE(folder_command(state, "empty-trash", 1).is_handled());
    ASSERT_TRUE(state.sheet);
    EXPECT_EQ(state.sheet->confirm, Confirmation { ConfirmEmptyTrash {} });
    confirm_sheet(state);
    EXPECT_FALSE(state.sheet);
    EXPECT_TRUE(state.location.entries.empty());
    EXPECT_FALSE(fs::exists(dir / "data" / "Trash" / "files" / "a.txt"));
    EXPECT_TRUE(fs::exists(dir / "shown" / "b.txt"));
}

// The Trash view shows what every trash folder of the user holds, the one on
// another volume too, with where each item came from and when it was deleted;
// items listed from a volume's trash are restored and deleted where they are.
TEST(ExplorerTrash, TheViewListsEveryVolumeWithOriginAndDate)
{
    test_support::TempDir dir;
    test_support::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    auto volume = dir.make_folder("volume");
    // Without a private volume to mount, the test is skipped with its reason.
    test_support::PrivateVolume mounted(volume);
    if (!mounted.failure().empty())
        GTEST_SKIP() << mounted.failure();
    dir.write("home/here.txt", "here");
    dir.write("volume/docs/there.txt", "on the volume");
    ExplorerState state;
    state.environment.trash_folder = dir / "data" / "Trash" / "files";
    LoadHooks hooks;
    load(state, dir / "home", hooks);
    state.selection.select_only(0);
    EXPECT_TRUE(trash_selection(state));
    load(state, volume / "docs", hooks);
    state.selection.select_only(0);
    EXPECT_TRUE(trash_selection(state));
    // What an interruption or another program leaves: a file without its info.
    dir.write("data/Trash/files/lost.bin", "?");

    auto const trash = dir / "data" / "Trash" / "files";
    load(state, trash, hooks);
    // Sorting by origin is what puts the three entries in the order checked below.
    set_sort_key(state, files::model::SortKey::Origin);
    ASSERT_EQ(state.location.entries.size(), 3u);
    // An unknown origin sorts first, then by the original path.
    EXPECT_EQ(state.location.entries[0].name, "lost.bin");
    EXPECT_EQ(state.location.entries[1].name, "here.txt");
    EXPECT_EQ(state.location.entries[2].name, "there.txt");
    ASSERT_TRUE(state.location.entries[0].trash && state.location.entries[1].trash && state.location.entries[2].trash);
    // Without an info record, the item has an empty original path and no deletion date.
    EXPECT_EQ(state.location.entries[0].trash->original_path, "");
    EXPECT_FALSE(state.location.entries[0].trash->deleted);
    EXPECT_EQ(state.location.entries[1].trash->original_path, (dir / "home" / "here.txt").string());
    EXPECT_EQ(state.location.entries[2].trash->original_path, (volume / "docs" / "there.txt").string());
    // The entry's path is <volume>/.Trash-<uid>/files/there.txt, so its grandparent's name carries
    // the user's id.
    EXPECT_EQ(fs::path(state.location.entries[2].path).parent_path().parent_path().filename(),
        ".Trash-" + std::to_string(::getuid()));
    ASSERT_TRUE(state.location.entries[2].trash->deleted);
    auto const now = std::time(nullptr);
    // A 60 s margin allows for a slow run between trashing and listing.
    EXPECT_LE(std::abs(state.location.entries[2].trash->deleted->unix_seconds - now), 60);

    // Restoring the volume's item puts it back on the volume.
    auto restored = invoke_action(
        state, { "files.entry-command", 1, "[\"restore\",\"" + entry_address(state.location.entries[2]) + "\"]", {} });
    EXPECT_TRUE(restored.is_handled()) << restored.failure;
    EXPECT_EQ(test_support::read_file(volume / "docs" / "there.txt"), "on the volume");
    ASSERT_EQ(state.location.entries.size(), 2u);

    // The file without origin can be deleted for good.
    state.selection.select_only(0);
    ASSERT_EQ(state.location.entries[0].name, "lost.bin");
    // Permanent deletion asks first; the file is gone only after the sheet is confirmed.
    request_permanent_delete(state);
    ASSERT_TRUE(state.sheet);
    confirm_sheet(state);
    ASSERT_EQ(state.location.entries.size(), 1u);
    EXPECT_FALSE(fs::exists(trash / "lost.bin"));

    // The Trash's own orders give way to the name elsewhere.
    load(state, dir / "home", hooks);
    EXPECT_EQ(state.view.sort_key, files::model::SortKey::Name);
}

TEST(ExplorerTrash, DeletionDatesAreReadAsLocalTime)
{
    // With TZ=UTC and tzset, local time equals UTC, so the expected seconds do not depend on the
    // machine's zone.
    test_support::ScopedEnv zone("TZ", "UTC");
    ::tzset();
    struct Case {
        char const* text;
        std::optional<std::int64_t> seconds;
    };
    // The first two texts give the same seconds, so neither the fraction nor the offset suffix
    // changes the result. A month of 13, a space instead of T, missing seconds, a non-digit in the
    // year and empty text all fail.
    Case const cases[] = {
        { "2026-12-13T10:20:30", 1797157230 },
        { "2026-12-13T10:20:30.123+01:00", 1797157230 },
        { "2026-13-13T10:20:30", std::nullopt },
        { "2026-12-13 10:20:30", std::nullopt },
        { "2026-12-13T10:20", std::nullopt },
        { "20x6-12-13T10:20:30", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_deletion_date(c.text);
        // Presence is compared first, so a missing parse ends the case before the value is read.
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->unix_seconds, *c.seconds);
        }
    }
}

TEST(ExplorerTrash, AnItemTheTrashCannotRecordFailsTheInvocationWithTheNoticeText)
{
    test_support::TempDir dir;
    test_support::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    // The 250-character name fits in the folder, but with ".trashinfo" appended, as the records
    // are named, the info record's name would have 260 characters.
    auto long_name = std::string(250, 'l');
    dir.write("shown/" + long_name, "kept");
    ExplorerState state;
    state.environment.trash_folder = dir / "data" / "Trash" / "files";
    LoadHooks hooks;
    load(state, dir / "shown", hooks);
    ASSERT_EQ(state.location.entries.size(), 1u);
    auto address = entry_address(state.location.entries[0]);

    auto result = invoke_action(state, { "files.entry-command", 1, "[\"trash\",\"" + address + "\"]", {} });
    EXPECT_EQ(result.outcome, ui::InvokeResult::Outcome::Failed);
    auto notice = state.presentation.notice.value_or("");
    // The invocation's failure is the notice text itself, which keeps the system's reason at its
    // end.
    EXPECT_EQ(result.failure, notice);
    EXPECT_TRUE(notice.starts_with("Could not move to Trash: ")) << notice;
    EXPECT_TRUE(notice.ends_with("File name too long")) << notice;
    // The failed move leaves the file and its content in place.
    EXPECT_EQ(test_support::read_file(dir / "shown" / long_name), "kept");
}

TEST(ExplorerNewFolder, ANameWithANulCharacterIsRefusedInWords)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    ExplorerState state;
    LoadHooks hooks;
    load(state, dir / "shown", hooks);
    auto const said = files::i18n::translate("files-name-nul");
    ASSERT_EQ(said, "A name cannot contain a NUL character");

    // Typed into the prompt, and as a payload that is no JSON text at all.
    ui::ActionArgs typed;
    // The length constructor keeps the embedded NUL; built from the literal alone, the string
    // would stop at "a".
    typed.set("value", std::string("a\0b", 3));
    // The payload names "Untitled" while the typed value has the NUL, and the failure shows that
    // the typed value is what gets checked.
    auto from_args = invoke_action(state, { "files.new-folder", 1, "\"Untitled\"", typed });
    // Five bytes: a quote, a, NUL, b and a quote. A raw NUL inside a JSON string makes the payload
    // invalid, yet the failure must still name the NUL and never say "json".
    auto from_payload = invoke_action(state, { "files.new-folder", 1, std::string("\"a\0b\"", 5), {} });
    for (auto const& result : { from_args, from_payload }) {
        EXPECT_EQ(result.outcome, ui::InvokeResult::Outcome::Failed);
        EXPECT_TRUE(result.failure.ends_with(said)) << result.failure;
        EXPECT_EQ(result.failure.find("json"), std::string::npos) << result.failure;
    }
    // Neither attempt created a folder.
    EXPECT_TRUE(state.location.entries.empty());
}

TEST(ExplorerTrash, OpeningATrashThatWasNeverUsedMakesItsFolder)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    auto environment = test_support::explorer_environment(dir, dir / "shown");
    environment.trash_folder = dir / "data" / "Trash" / "files";
    environment.live = true;
    files::app::FileExplorerWidget explorer(environment);

    // Navigating to a Trash folder that does not exist yet creates it and shows it, instead of a
    // load error.
    explorer.navigate(*environment.trash_folder);
    EXPECT_FALSE(explorer.state().location.load_error) << *explorer.state().location.load_error;
    EXPECT_TRUE(fs::is_directory(*environment.trash_folder));
    EXPECT_EQ(explorer.state().location.current_path, *environment.trash_folder);

    // Any other missing folder still shows the error state.
    explorer.navigate(dir / "missing");
    EXPECT_TRUE(explorer.state().location.load_error);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}
