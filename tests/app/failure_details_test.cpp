/*
 * Covers the list of per-item failures that a failed paste, drop-move or trash leaves in
 * state.presentation.failures. A failure makes the notice end with " — " and the reason, makes the
 * first explorer resource publish a "failure-details" action, adds a menu entry and lets the
 * "failure-details" folder command open a sheet of wrapped detail lines. The list survives closing
 * the sheet but is cleared by loading another location. Failures the Trash could not take carry an
 * offer of permanent deletion, which becomes the sheet's confirm button. The last tests check the
 * sheet's "Your data is kept at" line, opening it by key or by a click on the status pill, and the
 * wrap_line and shorten_middle helpers.
 */
#include "app/command_executor.h"
#include "app/explorer_actions.h"
#include "app/explorer_resources.h"
#include "app/failure_details.h"
#include "app/file_explorer_widget.h"
#include "app/menus.h"
#include "app/navigation.h"
#include "app/status_text.h"
#include "app/window_geometry.h"
#include "i18n/translate.h"
#include "support/explorer_environment.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/offscreen_renderer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

using namespace files::app;
namespace fs = std::filesystem;

namespace {

// Same payload form as the trash tests, but with 2 as the action's second field.
ui::InvokeResult folder_command(ExplorerState& state, std::string const& command)
{
    return invoke_action(state, { "files.folder-command", 2, "\"" + command + "\"", {} });
}

bool publishes_details(ExplorerState const& state)
{
    // False when there are no resources; otherwise the first resource must have the
    // "failure-details" action.
    auto resources = explorer_resources(state);
    return !resources.empty() && resources.front().find_action("failure-details") != nullptr;
}

// Whether the window's menu has the entry that opens the list.
bool offers_details_in_menu(ExplorerState const& state)
{
    // The entries come from the view menu, built with empty second arguments.
    auto entries = view_menu_entries(state, {});
    return std::ranges::any_of(
        entries, [](MenuEntry const& entry) { return entry.command == Command { cmd::ShowFailureDetails {} }; });
}

// Whether the sheet shows `text`, over as many lines as it is wrapped into.
bool shows(Sheet const& sheet, std::string const& text)
{
    // Wrapped lines are joined without separators because wrap_line drops no characters:
    // "/tmp/abc/" + "defgh/" + "ijk: No " + "space" gives back the original text.
    std::string all;
    for (auto const& line : sheet.detail_lines)
        all += line;
    return all.find(text) != std::string::npos;
}

}

// A paste or a drop-move onto a full volume says why in the notice, and the details sheet
// lists the item with its whole text until the next navigation.
TEST(FailureDetails, APasteOrADropOntoAFullVolumeNamesTheReasonAndListsIt)
{
    test_support::TempDir dir;
    auto volume = dir.make_folder("volume");
    // The test first enters a new mount namespace and makes "/" recursively private, so the 64 KiB
    // tmpfs does not propagate outside the test. If any of the three calls fails, the test is
    // skipped with errno's text.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small volume here: " << std::strerror(errno);
    // Detaches the tmpfs when the scope ends, including early returns from a failed ASSERT.
    struct Unmount {
        fs::path point;
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount { volume };
    // 1 << 20 = 1,048,576 bytes, far more than the 64 KiB volume holds.
    dir.write("home/big.bin", std::string(1 << 20, 'x'));
    ExplorerState state;
    LoadHooks hooks;
    load(state, dir / "home", hooks);
    state.selection.select_only(0);
    // Copying only fills the clipboard, so no failure exists yet and no details are published.
    copy_selection(state);
    EXPECT_FALSE(publishes_details(state));
    load(state, volume, hooks);

    auto pasted = invoke_action(state, { "files.paste", 1, "null", {} });
    EXPECT_EQ(pasted.outcome, ui::InvokeResult::Outcome::Failed);
    // The notice counts 0 pasted and 1 failed, followed by " — " and the system's ENOSPC text.
    auto const counts = files::i18n::translate_with("files-pasted-with-failures", { { "count", 0 }, { "failed", 1 } });
    auto const reason = std::string("No space left on device");
    EXPECT_EQ(state.presentation.notice, counts + " — " + reason);
    EXPECT_TRUE(status_text(state).ends_with(" — " + reason + " · Click for details")) << status_text(state);
    ASSERT_EQ(state.presentation.failures.size(), 1u);
    EXPECT_EQ(state.presentation.failures[0].item, dir / "home" / "big.bin");
    EXPECT_EQ(state.presentation.failures[0].text, reason);
    // A failed copy keeps no data anywhere, so the failure has no retained path.
    EXPECT_FALSE(state.presentation.failures[0].retained);
    EXPECT_TRUE(state.location.entries.empty());

    EXPECT_TRUE(publishes_details(state));
    EXPECT_TRUE(offers_details_in_menu(state));
    EXPECT_TRUE(folder_command(state, "failure-details").is_handled());
    ASSERT_TRUE(state.sheet);
    // Unlike the Trash failure in the next test, this sheet has no confirm action.
    EXPECT_FALSE(state.sheet->confirm);
    EXPECT_TRUE(shows(*state.sheet, (dir / "home" / "big.bin").string() + ": " + reason));

    // Closing the sheet keeps the failures; going elsewhere forgets them.
    state.sheet.reset();
    EXPECT_TRUE(publishes_details(state));
    load(state, dir / "home", hooks);
    EXPECT_TRUE(state.presentation.failures.empty());
    EXPECT_FALSE(publishes_details(state));
    EXPECT_FALSE(offers_details_in_menu(state));
    // With no failures, the command fails instead of opening an empty sheet.
    EXPECT_EQ(folder_command(state, "failure-details").outcome, ui::InvokeResult::Outcome::Failed);

    // A drop-move onto the full volume says the same, and the item stays.
    drop_on_folder(state, { dir / "home" / "big.bin" }, volume);
    EXPECT_EQ(state.presentation.notice,
        files::i18n::translate_with(
            "files-moved-with-failures", { { "moved", 0 }, { "destination", "volume" }, { "failed", 1 } })
            + " — " + reason);
    ASSERT_EQ(state.presentation.failures.size(), 1u);
    EXPECT_EQ(state.presentation.failures[0].item, dir / "home" / "big.bin");
    EXPECT_TRUE(fs::exists(dir / "home" / "big.bin"));
}

// An item whose name is too long for the Trash's record is listed with the
// offer to delete it permanently, which deletes exactly that item.
TEST(FailureDetails, AnItemTheTrashCannotTakeCanBeDeletedPermanentlyFromTheSheet)
{
    test_support::TempDir dir;
    test_support::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    auto const long_name = std::string(250, 'l');
    dir.write("shown/" + long_name, "gone");
    dir.write("shown/other.txt", "stays");
    ExplorerState state;
    state.environment.trash_folder = dir / "data" / "Trash" / "files";
    LoadHooks hooks;
    load(state, dir / "shown", hooks);
    ASSERT_EQ(state.location.entries.size(), 2u);
    auto const item = dir / "shown" / long_name;
    // The listing order is not relied on, so the long-named entry's index is looked up.
    auto const index = state.location.entries[0].path == item ? 0u : 1u;
    state.selection.select_only(index);

    // The failed trash returns false and records the item with the offer of permanent deletion.
    EXPECT_FALSE(trash_selection(state));
    ASSERT_EQ(state.presentation.failures.size(), 1u);
    EXPECT_EQ(state.presentation.failures[0].item, item);
    EXPECT_TRUE(state.presentation.failures[0].offer_permanent_delete);
    EXPECT_TRUE(state.presentation.notice->starts_with("Could not move to Trash: ")) << *state.presentation.notice;

    EXPECT_TRUE(folder_command(state, "failure-details").is_handled());
    ASSERT_TRUE(state.sheet);
    // The confirm action targets exactly this one item.
    EXPECT_EQ(state.sheet->confirm, (Confirmation { ConfirmPermanentDelete { { item }, true } }));
    // Here the failure text equals the notice, so the sheet line is the item's path, ": " and the
    // notice.
    EXPECT_TRUE(shows(*state.sheet, item.string() + ": " + *state.presentation.notice));
    // Confirming deletes only that item; other.txt keeps its content, the failures are cleared,
    // and one entry remains.
    confirm_sheet(state);
    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(test_support::read_file(dir / "shown" / "other.txt"), "stays");
    EXPECT_TRUE(state.presentation.failures.empty());
    EXPECT_EQ(state.location.entries.size(), 1u);
}

// The kept place is the one the failure carries; the text is shown as it is.
TEST(FailureDetails, TheSheetSaysWhereTheDataIsKept)
{
    // The kept path itself contains ": ", and the sheet still shows it whole.
    auto const kept = fs::path("/data/a: b/.kesu-transfer-0/payload");
    auto const text = "Input/output error; private staging retained at " + kept.string() + ": Input/output error";
    // The first failure carries a kept path and the second carries none.
    auto sheet
        = failure_details_sheet({ { "/data/item", text, kept, false }, { "/data/other", "No space", {}, false } });
    EXPECT_TRUE(shows(sheet, "/data/item: " + text));
    EXPECT_TRUE(shows(sheet, "Your data is kept at " + kept.string()));
    EXPECT_TRUE(shows(sheet, "/data/other: No space"));
    // The text names a retained path too, but only the failure's kept path produces a "Your data
    // is kept at" line, so there is exactly one.
    EXPECT_EQ(std::ranges::count_if(sheet.detail_lines,
                  [](std::string const& line) { return line.starts_with("Your data is kept at "); }),
        1);
}

// As a person meets it: Delete on an item the Trash cannot take, Control+
// Shift+D or a click on the status pill opens the list, and its button
// deletes the item.
TEST(FailureDetails, TheKeyOrAClickOnTheStatusPillOpensTheListAndItsButtonDeletes)
{
    test_support::TempDir dir;
    test_support::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    // With 250 characters, the name is too long for the Trash's record, so Delete will fail on it.
    auto const item = dir.write("shown/" + std::string(250, 'n'), "gone");
    FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    ui::RenderOptions options;
    options.size = { 1000, 700 };
    // The first render lays out the window so that pointer events can find their targets.
    ASSERT_TRUE(ui::OffscreenRenderer::render_resilient(explorer, options));
    ui::Modifiers control_shift;
    control_shift.control = true;
    control_shift.shift = true;
    ui::KeyPressed const details_key { std::nullopt, "D", control_shift, false };
    // Control+Shift+D does nothing while there are no failures.
    explorer.handle_event(details_key);
    EXPECT_FALSE(explorer.state().sheet);
    explorer.mutable_state().selection.select_only(0);
    explorer.handle_event(ui::KeyPressed { ui::Key::Delete, "", {}, false });
    ASSERT_EQ(explorer.state().presentation.failures.size(), 1u);

    // The keyboard opens the same list.
    explorer.handle_event(details_key);
    ASSERT_TRUE(explorer.state().sheet);
    EXPECT_EQ(explorer.state().sheet->title, files::i18n::translate("files-failure-details-title"));
    explorer.handle_event(ui::KeyPressed { ui::Key::Escape, "", {}, false });
    EXPECT_FALSE(explorer.state().sheet);

    // The pill is hit at 30 px from the right edge and 22 px from the bottom of the 1000×700
    // window. The render after the move lays out the hover before the press.
    ui::Point const pill { 1000 - 30, 700 - 22 };
    explorer.handle_event(ui::PointerMoved { pill, {} });
    ASSERT_TRUE(ui::OffscreenRenderer::render_resilient(explorer, options));
    explorer.handle_event(ui::PointerPressed { pill, ui::PointerButton::Primary, {}, 1 });
    explorer.handle_event(ui::PointerReleased { pill, ui::PointerButton::Primary, {} });
    auto const& sheet = explorer.state().sheet;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, files::i18n::translate("files-failure-details-title"));
    ASSERT_TRUE(sheet->confirm);

    // The confirm button is found with the same layout functions the sheet uses, sized by its
    // number of detail lines.
    auto button = sheet_confirm_rect(sheet_rect({ 0, 0, 1000, 700 }, sheet->detail_lines.size(), true)).center();
    explorer.handle_event(ui::PointerPressed { button, ui::PointerButton::Primary, {}, 1 });
    explorer.handle_event(ui::PointerReleased { button, ui::PointerButton::Primary, {} });
    EXPECT_FALSE(fs::exists(item));
    EXPECT_FALSE(explorer.state().sheet);
    EXPECT_TRUE(explorer.state().location.entries.empty());
}

TEST(FailureDetails, LongTextIsWrappedForTheSheetAndShortenedForThePill)
{
    struct Case {
        std::string text;
        std::size_t characters;
        std::vector<std::string> lines;
    };
    // At 10 characters, a break goes after the last '/' or space that fits ("/tmp/abc/", then
    // "defgh/", then "ijk: No " with its trailing space kept). Without one, the text is cut hard
    // every 10 characters. Lengths count characters, not UTF-8 bytes, so the umlauts split every 5
    // characters.
    Case const cases[] = {
        { "short", 10, { "short" } },
        { "/tmp/abc/defgh/ijk: No space", 10, { "/tmp/abc/", "defgh/", "ijk: No ", "space" } },
        { "aaaaaaaaaaaaaaaaaaaaaaa", 10, { "aaaaaaaaaa", "aaaaaaaaaa", "aaa" } },
        { "äöüäöüäöüäöü", 5, { "äöüäö", "üäöüä", "öü" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrap_line(c.text, c.characters), c.lines);
    }
    // Ten characters shortened to 5 keep 2 at each end around "…". Nine shortened to 6 keep 2 in
    // front and 3 at the back, so the extra character goes to the end. Text within the limit is
    // returned unchanged.
    EXPECT_EQ(shorten_middle("abcdefghij", 5), "ab…ij");
    EXPECT_EQ(shorten_middle("äöüäöüäöü", 6), "äö…äöü");
    EXPECT_EQ(shorten_middle("abc", 5), "abc");
}
