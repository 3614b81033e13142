/*
 * Drives FileExplorerWidget with synthetic pointer and key events over a temporary folder tree,
 * then checks the disk, the widget's state and its accessibility tree. Most tests render offscreen
 * at 1000×700 before they interact, because hit tests, row bounds and the visibility checks read
 * the last layout. Rows are found by label among the accessibility nodes whose id starts with
 * "file_row:", and their bounds give the points to click or drag. The tests cover dragging onto
 * folders, the rename editor, keyboard movement and scrolling, type-to-select, links to folders
 * and files, and the scrollbar.
 */
#include "app/file_explorer_widget.h"
#include "i18n/translate.h"
#include "support/explorer_environment.h"
#include "support/temp_dir.h"
#include "ui/offscreen_renderer.h"
#include "ui/theme.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Depth-first, pre-order search that returns the first row node carrying the label. The pointer
// points into the given tree, so that tree must outlive any use of the result.
ui::AccessNode const* find_labelled(ui::AccessNode const& node, std::string const& label)
{
    // rfind with position 0 only compares at the start, so this is a starts-with test. Other nodes
    // with the same label, such as the rename editor, are skipped.
    if (node.label == label && node.id.rfind("file_row:", 0) == 0)
        return &node;
    for (auto const& child : node.children) {
        if (auto const* found = find_labelled(child, label))
            return found;
    }
    // No row with that label, or the label's row is not in the last layout.
    return nullptr;
}

void render(files::app::FileExplorerWidget& explorer)
{
    ui::RenderOptions options;
    options.size = { 1000, 700 };
    ASSERT_TRUE(ui::OffscreenRenderer::render_resilient(explorer, options));
}

// Mimics a real drag: a hover at the start point, the press, a few pixels of motion, then one jump
// to the target and the release there.
void press_move_release(files::app::FileExplorerWidget& explorer, ui::Point from, ui::Point to)
{
    explorer.handle_event(ui::PointerMoved { from, {} });
    explorer.handle_event(ui::PointerPressed { from, ui::PointerButton::Primary, {}, 1 });
    explorer.handle_event(ui::PointerMoved { { from.x + 3, from.y + 5 }, {} });
    explorer.handle_event(ui::PointerMoved { to, {} });
    explorer.handle_event(ui::PointerReleased { to, ui::PointerButton::Primary, {} });
}

}

TEST(ExplorerDrag, DroppingAFileOnAFolderRowMovesIt)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    dir.make_folder("shown/box");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);

    // The tree is taken after render, so the bounds are those of the drawn rows.
    auto tree = explorer.accessibility();
    auto const* file = find_labelled(tree, "a.txt");
    auto const* folder = find_labelled(tree, "box");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(folder, nullptr);
    // Row centers come from the last layout, so the press lands on the file row and the release on
    // the folder row.
    press_move_release(explorer, file->bounds.center(), folder->bounds.center());

    EXPECT_TRUE(fs::exists(dir / "shown" / "box" / "a.txt"));
    EXPECT_FALSE(fs::exists(dir / "shown" / "a.txt"));
    // The notice is compared with the translated message built from the same count and destination
    // arguments, so the test does not depend on the wording.
    EXPECT_EQ(explorer.state().presentation.notice,
        files::i18n::translate_with("files-moved-to-folder", { { "count", 1 }, { "destination", "box" } }));
    // A completed drop must clear the drag state.
    EXPECT_FALSE(explorer.state().drag.has_value());
}

TEST(ExplorerDrag, DroppingAFolderIntoItselfMovesNothing)
{
    test_support::TempDir dir;
    dir.make_folder("shown/box");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    auto const tree = explorer.accessibility();
    auto const* folder = find_labelled(tree, "box");
    ASSERT_NE(folder, nullptr);
    auto center = folder->bounds.center();
    // Moving 40 px to the right stays inside the folder's own row, so the drop target is the
    // dragged folder itself.
    press_move_release(explorer, center, { center.x + 40, center.y });
    EXPECT_TRUE(fs::is_directory(dir / "shown" / "box"));
    // The folder is left in place and the nothing-to-move notice is shown.
    EXPECT_EQ(explorer.state().presentation.notice, files::i18n::translate("files-nothing-to-move"));
}

TEST(ExplorerRename, NewFolderOpensTheRenameEditorAndEnterCommits)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);

    ui::Modifiers primary_shift;
    primary_shift.control = true;
    primary_shift.shift = true;
    // Control+Shift with the text "N" creates "New Folder" in the shown folder and opens the
    // rename editor on it at once.
    explorer.handle_event(ui::KeyPressed { std::nullopt, "N", primary_shift, false });
    EXPECT_TRUE(fs::is_directory(dir / "shown" / "New Folder"));
    EXPECT_TRUE(explorer.state().rename.has_value());
    // Unlike KeysTypedBeforeTheNextFrameEditTheName, here a frame runs between opening the editor
    // and typing.
    render(explorer);

    // The whole name is selected, so typing replaces it.
    explorer.handle_event(ui::KeyPressed { std::nullopt, "Projects", {}, false });
    explorer.handle_event(ui::KeyPressed { ui::Key::Enter, {}, {}, false });
    EXPECT_FALSE(explorer.state().rename.has_value());
    EXPECT_TRUE(fs::is_directory(dir / "shown" / "Projects"));
    EXPECT_FALSE(fs::exists(dir / "shown" / "New Folder"));
    EXPECT_EQ(explorer.state().presentation.notice, files::i18n::translate("files-renamed"));

    // An invalid name keeps the editor open with the typed text.
    explorer.handle_event(ui::KeyPressed { ui::Key::F2, {}, {}, false });
    render(explorer);
    // The typed name holds a path separator, so Enter must refuse it instead of committing.
    explorer.handle_event(ui::KeyPressed { std::nullopt, "a/b", {}, false });
    explorer.handle_event(ui::KeyPressed { ui::Key::Enter, {}, {}, false });
    EXPECT_TRUE(explorer.state().rename.has_value());
    // Escape drops the edit, and the folder keeps the name from the first commit.
    explorer.handle_event(ui::KeyPressed { ui::Key::Escape, {}, {}, false });
    EXPECT_FALSE(explorer.state().rename.has_value());
    EXPECT_TRUE(fs::is_directory(dir / "shown" / "Projects"));
}

TEST(ExplorerRename, TheEditorIsPlacedInTheFrameTheRenameBegins)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    // The folder holds only a.txt, so Down makes it the primary entry for F2.
    explorer.handle_event(ui::KeyPressed { ui::Key::Down, {}, {}, false });
    explorer.handle_event(ui::KeyPressed { ui::Key::F2, {}, {}, false });
    // One frame only, as a screenshot scene draws it.
    ui::RenderOptions options;
    options.size = { 1000, 700 };
    ASSERT_TRUE(ui::OffscreenRenderer::render(explorer, options));
    // After that single frame, the editor must already have bounds, a value and focus.
    auto const tree = explorer.accessibility();
    auto const* row = find_labelled(tree, "a.txt");
    ASSERT_NE(row, nullptr);
    ui::AccessNode const* editor = nullptr;
    // The editor is looked for only among the root's direct children, and the last TextInput found
    // wins.
    for (auto const& child : tree.children) {
        if (child.role == ui::AccessRole::TextInput)
            editor = &child;
    }
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->value, "a.txt");
    EXPECT_TRUE(editor->focused);
    EXPECT_GT(editor->bounds.width(), 20);
    // Both vertical bounds must lie within the row's span, which places the editor on the row
    // being renamed.
    EXPECT_GE(editor->bounds.top, row->bounds.top);
    EXPECT_LE(editor->bounds.bottom, row->bounds.bottom);
}

TEST(ExplorerDrag, TheFolderUnderTheDragIsOutlined)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    dir.make_folder("shown/box");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    auto const tree = explorer.accessibility();
    auto const* file = find_labelled(tree, "a.txt");
    auto const* folder = find_labelled(tree, "box");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(folder, nullptr);
    auto const from = file->bounds.center();
    auto const over = folder->bounds.center();
    explorer.handle_event(ui::PointerMoved { from, {} });
    explorer.handle_event(ui::PointerPressed { from, ui::PointerButton::Primary, {}, 1 });
    // The events stop before a release so the drag is still live when drop_target and the drawing
    // are checked.
    explorer.handle_event(ui::PointerMoved { { from.x + 3, from.y + 7 }, {} });
    explorer.handle_event(ui::PointerMoved { over, {} });
    ASSERT_TRUE(explorer.state().drag);
    ASSERT_EQ(explorer.state().drag->drop_target, dir / "shown" / "box");

    ui::RenderOptions options;
    options.size = { 1000, 700 };
    auto const& theme = ui::Theme::light();
    // render_resilient returns the image here, and its pixels are sampled below.
    auto image = ui::OffscreenRenderer::render_resilient(explorer, options);
    ASSERT_TRUE(image);
    // The outline runs along the folder row's top edge, away from the drag card.
    bool outlined = false;
    // Samples one column 300 px in from the row's left edge, over five pixels from one above the
    // row's top edge to three below it. A pixel counts as outlined when each channel is within
    // 0.05 of the theme's accent.
    int const x = static_cast<int>(folder->bounds.left + 300);
    for (int y = static_cast<int>(folder->bounds.top) - 1; y <= static_cast<int>(folder->bounds.top) + 3; ++y) {
        auto pixel = image->pixel(x, y);
        outlined = outlined
            || (std::abs(pixel.r - theme.accent.r) < 0.05 && std::abs(pixel.g - theme.accent.g) < 0.05
                && std::abs(pixel.b - theme.accent.b) < 0.05);
    }
    EXPECT_TRUE(outlined);
}

TEST(ExplorerRename, KeysTypedBeforeTheNextFrameEditTheName)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    explorer.handle_event(ui::KeyPressed { ui::Key::Down, {}, {}, false });
    // No frame runs between F2 and the typing.
    explorer.handle_event(ui::KeyPressed { ui::Key::F2, {}, {}, false });
    // "b" replaces only the selected stem "a", so Enter commits "b.txt".
    explorer.handle_event(ui::KeyPressed { std::nullopt, "b", {}, false });
    explorer.handle_event(ui::KeyPressed { ui::Key::Enter, {}, {}, false });
    EXPECT_FALSE(explorer.state().rename.has_value());
    // The stem was selected, so the extension stays.
    EXPECT_TRUE(fs::exists(dir / "shown" / "b.txt")) << dir.listing().size();
    EXPECT_FALSE(fs::exists(dir / "shown" / "a.txt"));
}

namespace {

void press_key(files::app::FileExplorerWidget& explorer, ui::Key key, ui::Modifiers modifiers = {})
{
    // A key press with no text, such as an arrow, a page key or Enter.
    explorer.handle_event(ui::KeyPressed { key, {}, modifiers, false });
}

void type_text(files::app::FileExplorerWidget& explorer, std::string const& text)
{
    // Text arrives as a KeyPressed with no key, which is how typed characters reach the widget.
    explorer.handle_event(ui::KeyPressed { std::nullopt, text, {}, false });
}

ui::Modifiers shift_key()
{
    ui::Modifiers modifiers;
    modifiers.shift = true;
    return modifiers;
}

ui::Modifiers alt_key()
{
    ui::Modifiers modifiers;
    modifiers.alt = true;
    return modifiers;
}

ui::Modifiers control_key()
{
    ui::Modifiers modifiers;
    modifiers.control = true;
    return modifiers;
}

// Returns "(none)" when there is no primary index or it lies past the listing, so a comparison
// fails readably instead of reading out of range.
std::string primary_name(files::app::FileExplorerWidget const& explorer)
{
    auto const& state = explorer.state();
    auto primary = state.selection.primary();
    return primary && *primary < state.location.entries.size() ? state.location.entries[*primary].name
                                                               : std::string("(none)");
}

std::vector<std::string> selected_names(files::app::FileExplorerWidget const& explorer)
{
    std::vector<std::string> names;
    // Names come in the order selection.selected() gives them; each index is used without a bounds
    // check.
    for (auto index : explorer.state().selection.selected())
        names.push_back(explorer.state().location.entries[index].name);
    return names;
}

// The part of the viewport where rows can be read: below the list's header.
ui::Rect readable_area(files::app::FileExplorerWidget const& explorer)
{
    // With no viewport yet, an empty Rect makes fully_visible false for every row. The grid has no
    // header, so it keeps the whole viewport.
    auto area = explorer.state().presentation.viewport_rect.value_or(ui::Rect {});
    if (explorer.state().view.view_mode == files::app::ViewMode::List)
        area.top += 30; // the header, at zoom 0
    return area;
}

// Whether the entry's row or tile lies wholly inside the readable area, as
// last laid out.
bool fully_visible(files::app::FileExplorerWidget& explorer, std::string const& name)
{
    auto const tree = explorer.accessibility();
    auto const* row = find_labelled(tree, name);
    if (!row)
        return false;
    auto const area = readable_area(explorer);
    // Half a pixel of slack absorbs fractional layout. For example, a row top of 129.6 against an
    // area top of 130 still counts as visible.
    return row->bounds.top >= area.top - 0.5 && row->bounds.bottom <= area.bottom + 0.5;
}

std::vector<std::string> names_in(fs::path const& folder)
{
    std::vector<std::string> names;
    // directory_iterator gives no set order, so the names are sorted before they are compared.
    for (auto const& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string numbered(char const* prefix, int i)
{
    char name[32];
    // %03d zero-pads to three digits, so name order matches numeric order up to 999: numbered("f",
    // 7) gives "f007.txt" and sorts before "f010.txt".
    std::snprintf(name, sizeof name, "%s%03d.txt", prefix, i);
    return name;
}

}

TEST(ExplorerKeys, MovingThePrimaryEntryScrollsItIntoView)
{
    test_support::TempDir dir;
    for (int i = 0; i < 300; ++i)
        dir.write("shown/" + numbered("f", i), "x");
    // Each view mode gets a fresh widget over the same 300 files, with the mode set before the
    // first render.
    for (auto mode : { files::app::ViewMode::List, files::app::ViewMode::Grid }) {
        SCOPED_TRACE(mode == files::app::ViewMode::List ? "list" : "grid");
        files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
        explorer.mutable_state().view.view_mode = mode;
        render(explorer);

        press_key(explorer, ui::Key::End);
        render(explorer);
        EXPECT_EQ(primary_name(explorer), "f299.txt");
        EXPECT_TRUE(fully_visible(explorer, "f299.txt"));
        // Reaching f299 requires the view to scroll.
        EXPECT_GT(explorer.state().presentation.scroll_offset->y, 0);

        press_key(explorer, ui::Key::Home);
        render(explorer);
        EXPECT_EQ(primary_name(explorer), "f000.txt");
        EXPECT_EQ(explorer.state().presentation.scroll_offset->y, 0);

        // Walking down past the bottom edge keeps the primary entry in view
        // (in the grid Down moves by one or by a row, depending on focus).
        for (int step = 0; *explorer.state().selection.primary() < 70; ++step) {
            ASSERT_LT(step, 70);
            press_key(explorer, ui::Key::Down);
            render(explorer);
            ASSERT_TRUE(fully_visible(explorer, primary_name(explorer))) << primary_name(explorer);
        }
        // Entry 70 lies below the first page, so the walk must have scrolled.
        EXPECT_GT(explorer.state().presentation.scroll_offset->y, 0);
        // And back up past the top edge, under the list's header.
        for (int step = 0; *explorer.state().selection.primary() > 0; ++step) {
            ASSERT_LT(step, 70);
            press_key(explorer, ui::Key::Up);
            render(explorer);
            ASSERT_TRUE(fully_visible(explorer, primary_name(explorer))) << primary_name(explorer);
        }
        // Back at entry 0, the view must be fully back at the top, not just showing the row under
        // the header.
        EXPECT_EQ(explorer.state().presentation.scroll_offset->y, 0);
    }
}

TEST(ExplorerKeys, PageKeysMoveByWhatOnePageShows)
{
    test_support::TempDir dir;
    for (int i = 0; i < 300; ++i)
        dir.write("shown/" + numbered("f", i), "x");
    for (auto mode : { files::app::ViewMode::List, files::app::ViewMode::Grid }) {
        SCOPED_TRACE(mode == files::app::ViewMode::List ? "list" : "grid");
        files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
        explorer.mutable_state().view.view_mode = mode;
        render(explorer);
        press_key(explorer, ui::Key::Home);
        render(explorer);

        // From the top, Page Down lands on the last item the page shows in
        // full, without scrolling.
        press_key(explorer, ui::Key::PageDown);
        render(explorer);
        // The page size depends on the mode and the window, so it is measured here rather than
        // fixed.
        auto const first_page_end = *explorer.state().selection.primary();
        EXPECT_GT(first_page_end, 5u);
        EXPECT_EQ(explorer.state().presentation.scroll_offset->y, 0);
        EXPECT_TRUE(fully_visible(explorer, explorer.state().location.entries[first_page_end].name));

        // The next page starts where the last one ended: the item stays on
        // screen, now at the top.
        auto const before = explorer.state().location.entries[first_page_end].name;
        press_key(explorer, ui::Key::PageDown);
        render(explorer);
        auto const second_page_end = *explorer.state().selection.primary();
        // The second page starts where the first ended, so it moves the same distance. For
        // example, if the first Page Down lands on 18, the second lands on 36.
        EXPECT_EQ(second_page_end, 2 * first_page_end);
        EXPECT_TRUE(fully_visible(explorer, before));
        EXPECT_TRUE(fully_visible(explorer, primary_name(explorer)));

        // Shift extends from the anchor; Page Up stops at the first item.
        press_key(explorer, ui::Key::PageUp, shift_key());
        // Plain Page Down left the anchor at 36, so Shift+Page Up selects 18 through 36. That is
        // 19 entries, which is first_page_end + 1.
        EXPECT_EQ(*explorer.state().selection.primary(), first_page_end);
        EXPECT_EQ(explorer.state().selection.size(), first_page_end + 1);
        // Plain Page Up collapses the selection to one entry. The second press would overshoot
        // entry 0, so it stops there.
        press_key(explorer, ui::Key::PageUp);
        press_key(explorer, ui::Key::PageUp);
        render(explorer);
        EXPECT_EQ(primary_name(explorer), "f000.txt");
        EXPECT_EQ(explorer.state().selection.size(), 1u);
        EXPECT_EQ(explorer.state().presentation.scroll_offset->y, 0);

        // Page Down at the end stays on the last item.
        press_key(explorer, ui::Key::End);
        // Page Down from the last entry has nowhere to go and stays put.
        press_key(explorer, ui::Key::PageDown);
        EXPECT_EQ(primary_name(explorer), "f299.txt");
    }
}

TEST(ExplorerKeys, TypingSelectsTheFirstNameThatStartsWithTheTypedText)
{
    test_support::TempDir dir;
    // The mixed case and the accented initial check that matching folds both. The 200 zulu files
    // push later matches below the first page.
    for (char const* name : { "alpha.txt", "Beta.txt", "bravo.txt", "Été.txt", "charlie.txt" })
        dir.write(std::string("shown/") + name, "x");
    for (int i = 0; i < 200; ++i)
        dir.write("shown/" + numbered("zulu", i), "x");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);

    // The frames are the clock: the host runs one right after every key, and
    // one when a second has passed since the last key, which ends the word.
    auto const start = ui::Clock::now() + std::chrono::hours(1);
    auto frame = [&](int milliseconds) {
        explorer.sync(ui::FrameContext { start + std::chrono::milliseconds(milliseconds) });
    };
    struct Step {
        char const* typed;
        int at; // milliseconds
        char const* selected;
    };
    Step const steps[] = {
        { "b", 0, "Beta.txt" }, // case does not matter
        { "R", 700, "bravo.txt" }, // "br"
        { "x", 900, "bravo.txt" }, // no name starts with "brx": nothing moves
        { "e", 1800, "bravo.txt" }, // "brxe": 0.9 s after the last key, the same word
        { "e", 2900, "Été.txt" }, // 1.1 s after it: a new word, accents ignored
        { "c", 3300, "Été.txt" }, // "ec" matches nothing
        { "c", 4400, "charlie.txt" },
        { "Z", 5500, "zulu000.txt" },
    };
    // Each step runs a frame at its key time, sends the text, then runs the frame 5 ms later that
    // the host runs after each key, and checks a single selected entry.
    for (auto const& step : steps) {
        SCOPED_TRACE(step.typed);
        frame(step.at);
        type_text(explorer, step.typed);
        frame(step.at + 5);
        EXPECT_EQ(primary_name(explorer), step.selected);
        EXPECT_EQ(explorer.state().selection.size(), 1u);
    }

    // A match far down is scrolled into view.
    frame(5600);
    type_text(explorer, "ulu199");
    frame(5605);
    EXPECT_EQ(primary_name(explorer), "zulu199.txt");
    render(explorer);
    EXPECT_TRUE(fully_visible(explorer, "zulu199.txt"));

    // A space continues a word but starts none; "?" still opens the
    // shortcuts sheet.
    frame(8000);
    // Space comes with the key and its text, and must neither start a new word nor move the
    // selection.
    explorer.handle_event(ui::KeyPressed { ui::Key::Space, " ", {}, false });
    EXPECT_EQ(primary_name(explorer), "zulu199.txt");
    type_text(explorer, "?");
    EXPECT_TRUE(explorer.state().sheet.has_value());
}

TEST(ExplorerKeys, AltArrowsGoBackForwardAndUpAndUpSelectsTheFolderLeft)
{
    test_support::TempDir dir;
    // 80 folders d000 to d079; d075 lies well below the first page of the parent.
    for (int i = 0; i < 80; ++i)
        dir.make_folder("parent/" + numbered("d", i));
    auto const inner = dir / "parent" / numbered("d", 75);
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "parent"));
    render(explorer);
    explorer.navigate(inner);
    render(explorer);

    // Alt+Up goes to the parent and selects the folder it came from, scrolled into view.
    press_key(explorer, ui::Key::Up, alt_key());
    render(explorer);
    EXPECT_EQ(explorer.state().location.current_path, dir / "parent");
    EXPECT_EQ(selected_names(explorer), (std::vector<std::string> { numbered("d", 75) }));
    EXPECT_TRUE(fully_visible(explorer, numbered("d", 75)));

    // Alt+Left and Alt+Right walk the history back to d075 and forward to the parent again.
    press_key(explorer, ui::Key::Left, alt_key());
    EXPECT_EQ(explorer.state().location.current_path, inner);
    press_key(explorer, ui::Key::Right, alt_key());
    EXPECT_EQ(explorer.state().location.current_path, dir / "parent");
    // With Alt, the arrows do not move the selection.
    press_key(explorer, ui::Key::Down, alt_key());
    EXPECT_EQ(explorer.state().location.current_path, dir / "parent");
    EXPECT_TRUE(explorer.state().selection.empty());
}

TEST(ExplorerKeys, PastedItemsAreSelectedAndShown)
{
    test_support::TempDir dir;
    for (int i = 0; i < 100; ++i)
        dir.write("shown/" + numbered("f", i), "x");
    // These two sort after the 100 numbered files, so End and Shift+Up select both and the view
    // must scroll to reach them.
    dir.write("shown/zz-one.txt", "1");
    dir.write("shown/zz-two.txt", "2");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    press_key(explorer, ui::Key::End);
    press_key(explorer, ui::Key::Up, shift_key());
    // Control with the text "c" copies the two selected entries.
    explorer.handle_event(ui::KeyPressed { std::nullopt, "c", control_key(), false });
    press_key(explorer, ui::Key::Home);
    render(explorer);
    // The view is back at the top, so the pasted items start off screen.
    ASSERT_EQ(explorer.state().presentation.scroll_offset->y, 0);

    // Pasting into the same folder gives each copy a " 2" suffix before its extension. The copies
    // become the selection and are scrolled into view.
    explorer.handle_event(ui::KeyPressed { std::nullopt, "v", control_key(), false });
    render(explorer);
    EXPECT_EQ(selected_names(explorer), (std::vector<std::string> { "zz-one 2.txt", "zz-two 2.txt" }));
    EXPECT_TRUE(fully_visible(explorer, primary_name(explorer)));
}

TEST(ExplorerRename, TheEditorSelectsTheStemSoTypingKeepsTheExtension)
{
    struct Case {
        char const* name;
        bool folder;
        char const* typed;
        char const* renamed;
    };
    // Each case expects the renamed item to keep the part after the selected stem. A leading dot,
    // a name with no dot, and a folder have nothing kept, so the typed text replaces the whole
    // name.
    Case const cases[] = {
        { "Budget.ods", false, "Budget copy", "Budget copy.ods" },
        { "archive.tar.gz", false, "backup", "backup.tar.gz" },
        { ".profile", false, ".bashrc", ".bashrc" },
        { "README", false, "NOTES", "NOTES" },
        { "Photos.2024", true, "Old", "Old" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        if (c.folder)
            dir.make_folder(std::string("shown/") + c.name);
        else
            dir.write(std::string("shown/") + c.name, "x");
        auto environment = test_support::explorer_environment(dir, dir / "shown");
        files::app::FileExplorerWidget explorer(environment);
        // Without show_hidden, ".profile" would not be listed. The reload applies the setting to
        // the listing.
        explorer.mutable_state().view.show_hidden = true;
        explorer.reload();
        render(explorer);
        // Each case's folder holds one item, so Down selects it.
        press_key(explorer, ui::Key::Down);
        press_key(explorer, ui::Key::F2);
        render(explorer);
        type_text(explorer, c.typed);
        press_key(explorer, ui::Key::Enter);
        EXPECT_FALSE(explorer.state().rename.has_value());
        EXPECT_EQ(names_in(dir / "shown"), (std::vector<std::string> { c.renamed }));
    }
}

TEST(ExplorerLinks, OpeningALinkToAFolderShowsTheFolderAtTheLinksPath)
{
    test_support::TempDir dir;
    dir.write("real/inside.txt", "x");
    dir.write("shown/file.txt", "x");
    dir.make_folder("shown/zz-folder");
    // POSIX symlink returns 0 on success. The link targets are relative to the folder that holds
    // the link, and "missing" points at nothing.
    ASSERT_EQ(symlink("../real", (dir / "shown" / "a-folder-link").c_str()), 0);
    ASSERT_EQ(symlink("file.txt", (dir / "shown" / "b-file-link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "shown" / "c-broken-link").c_str()), 0);
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    // Links are listed as files, after the folder.
    ASSERT_EQ(explorer.state().location.entries.front().name, "zz-folder");

    // A double click on the link opens it as a folder, under the link's path.
    auto tree = explorer.accessibility();
    auto const* link = find_labelled(tree, "a-folder-link");
    ASSERT_NE(link, nullptr);
    auto const at = link->bounds.center();
    // Two press and release pairs with click counts 1 and 2 make a double click on the same point.
    for (int click = 1; click <= 2; ++click) {
        explorer.handle_event(ui::PointerPressed { at, ui::PointerButton::Primary, {}, click });
        explorer.handle_event(ui::PointerReleased { at, ui::PointerButton::Primary, {} });
    }
    // The path stays under the link's name instead of the target's, and the entries inside are
    // given paths under it too.
    EXPECT_EQ(explorer.state().location.current_path, dir / "shown" / "a-folder-link");
    EXPECT_FALSE(explorer.state().location.load_error.has_value());
    ASSERT_EQ(explorer.state().location.entries.size(), 1u);
    EXPECT_EQ(
        explorer.state().location.entries.front().path, (dir / "shown" / "a-folder-link" / "inside.txt").string());

    // Up returns to the folder holding the link, with the link selected.
    press_key(explorer, ui::Key::Backspace);
    EXPECT_EQ(explorer.state().location.current_path, dir / "shown");
    EXPECT_EQ(selected_names(explorer), (std::vector<std::string> { "a-folder-link" }));

    // Links to files and broken links go to the desktop's opener instead:
    // the explorer stays where it is.
    for (char const* name : { "b-file-link", "c-broken-link" }) {
        SCOPED_TRACE(name);
        explorer.reload();
        // Type-to-select picks the link by its full name, and the assertion confirms it before
        // Enter.
        type_text(explorer, name);
        ASSERT_EQ(primary_name(explorer), name);
        press_key(explorer, ui::Key::Enter);
        EXPECT_EQ(explorer.state().location.current_path, dir / "shown");
        // Each link type leaves the explorer in place and shows a notice.
        EXPECT_TRUE(explorer.state().presentation.notice.has_value());
    }
}

TEST(ExplorerScrollbar, DraggingTheThumbReachesTheLastEntryAndTheTroughPagesBack)
{
    test_support::TempDir dir;
    constexpr int count = 400;
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Four-digit padding keeps name order equal to numeric order for all 400 files.
        std::snprintf(name, sizeof name, "shown/f%04d.txt", i);
        dir.write(name, "x");
    }
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    ASSERT_EQ(explorer.state().location.entries.size(), static_cast<std::size_t>(count));
    auto const viewport = *explorer.state().presentation.viewport_rect;
    // The rows, and below them the room kept clear of the status pill.
    double const content = explorer.state().presentation.content_rect->height();
    // 30 + 34 × 400 + 6 is 13,636 px. The content must exceed that sum.
    EXPECT_GT(content, 30 + 34.0 * count + 6);
    // The largest scroll offset, which shows the content's bottom edge at the viewport's bottom.
    double const end = content - viewport.height();

    // The thumb sits at the top of the strip along the viewport's right edge.
    ui::Point const grab { viewport.right - 6, viewport.top + 8 };
    explorer.handle_event(ui::PointerMoved { grab, {} });
    explorer.handle_event(ui::PointerPressed { grab, ui::PointerButton::Primary, {}, 1 });
    // Dragging to the viewport's vertical middle should scroll about halfway. The 120 px sideways
    // drift must not break the drag.
    explorer.handle_event(ui::PointerMoved { { grab.x - 120, viewport.center().y }, {} });
    double const halfway = explorer.state().presentation.scroll_offset->y;
    EXPECT_GT(halfway, 0.4 * end);
    EXPECT_LT(halfway, 0.6 * end);
    // Past the window's bottom edge: the end of the list, not beyond.
    explorer.handle_event(ui::PointerMoved { { grab.x - 120, viewport.bottom + 300 }, {} });
    explorer.handle_event(
        ui::PointerReleased { { grab.x - 120, viewport.bottom + 300 }, ui::PointerButton::Primary, {} });
    EXPECT_DOUBLE_EQ(explorer.state().presentation.scroll_offset->y, end);
    // A thumb drag must not select rows or start a file drag.
    EXPECT_TRUE(explorer.state().selection.empty());
    EXPECT_FALSE(explorer.state().drag.has_value());

    render(explorer);
    auto const tree = explorer.accessibility();
    auto const* last = find_labelled(tree, "f0399.txt");
    ASSERT_NE(last, nullptr);
    // At the end offset, the last row lies wholly inside the viewport.
    EXPECT_LE(last->bounds.bottom, viewport.bottom);
    EXPECT_GE(last->bounds.top, viewport.top);

    // A press on the trough above the thumb goes one page back.
    explorer.handle_event(ui::PointerPressed { { grab.x, viewport.top + 20 }, ui::PointerButton::Primary, {}, 1 });
    explorer.handle_event(ui::PointerReleased { { grab.x, viewport.top + 20 }, ui::PointerButton::Primary, {} });
    // One page is 0.9 of the viewport height. For example, a 600 px viewport moves the offset back
    // by 540.
    EXPECT_DOUBLE_EQ(explorer.state().presentation.scroll_offset->y, end - 0.9 * viewport.height());
    EXPECT_TRUE(explorer.state().selection.empty());
}
