/*
 * Exercises FileView through its public calls: a fixture lays out seven entries in list mode,
 * feeds pointer and key events to handle_event and drains what the view queued with take_messages.
 * The view never changes the shared SelectionModel itself. Presses, header clicks, context
 * requests, hover changes and arrow moves all come back as messages for the owner. The drawing
 * tests render through view_fixtures::Harness and then check pixels, the shared EditorCell and the
 * DropTargetList, which each render refills.
 */
#include "views/file_view.h"
#include "views/view_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace files::views;
using files::model::Entry;
using files::model::SortKey;

// The trailing 1 comes back as the last field of every EntryClicked the fixture view reports.
ui::PointerPressed press(
    ui::Point at, ui::Modifiers modifiers = {}, ui::PointerButton button = ui::PointerButton::Primary)
{
    return ui::PointerPressed { at, button, modifiers, 1 };
}

// With the default 30 px header and 34 px rows this gives (400, 30 + 34·index + 17), so index 2 is
// at (400, 115). The top and sides match the fixture's layout, so the point lands on the same row
// there.
ui::Point row_centre(std::size_t index) { return list_row_rect(index, { 0, 0, 800, 10'000 }, {}).center(); }

struct FileViewEvents : ::testing::Test {
    std::vector<Entry> entries;
    ui::SelectionModel selection;
    // Declared after entries and selection so both exist before the view is built from them;
    // emptying entries later changes how the view handles keys.
    FileView view { entries, selection };

    void SetUp() override
    {
        // Seven files, then the folder goes in front and f6 comes off the end: Folder, f0 to f5.
        // Index 2 is therefore f1.txt, which the drag expectation relies on.
        for (int i = 0; i < 7; ++i)
            entries.push_back(view_fixtures::file("/p", "f" + std::to_string(i) + ".txt"));
        entries.insert(entries.begin(), view_fixtures::folder("/p", "Folder"));
        entries.pop_back();
        // Taller than the rows, as when the scroll container fills a window.
        view.apply_layout({ 0, 0, 800, 600 });
    }
};

// Only movement strictly farther than 6 px from the press point turns the pending press into a
// BeginDrag, which carries the index, the entry's path and the press point, and consumes the
// press.
TEST_F(FileViewEvents, PlainPressReportsArmsAndDragsPastSixPixels)
{
    ui::Point at = row_centre(2);
    EXPECT_EQ(view.handle_event(press(at)), ui::EventResult::Handled);
    // The view only reports the press; the selection is its owner's.
    EXPECT_TRUE(selection.empty());
    auto messages = view.take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::get<EntryClicked>(messages[0]).index, 2u);
    ASSERT_TRUE(view.pending_press());

    // Exactly 6 px is at the threshold, not past it.
    view.handle_event(view_fixtures::moved_to({ at.x + 6, at.y }));
    for (auto const& message : view.take_messages())
        EXPECT_FALSE(std::holds_alternative<BeginDrag>(message));
    ASSERT_TRUE(view.pending_press());
    // Each axis is under 6 px, but 3.66² + 4.88² = 37.21, whose root is 6.1, so the distance is a
    // straight line.
    view.handle_event(view_fixtures::moved_to({ at.x + 3.66, at.y + 4.88 })); // 6.1 px away
    messages = view.take_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(std::get<BeginDrag>(messages.back()), (BeginDrag { 2, "/p/f1.txt", at }));
    EXPECT_FALSE(view.pending_press());
}

// A release drops the pending press, so the move to (300, 300) starts nothing. Presses with
// control or shift still report their modifiers but never arm a drag.
TEST_F(FileViewEvents, ReleaseAndModifierPressesNeverDrag)
{
    view.handle_event(press(row_centre(1)));
    view.handle_event(view_fixtures::released_at(row_centre(1)));
    view.handle_event(view_fixtures::moved_to({ 300, 300 }));
    view.handle_event(press(row_centre(3), { .control = true }));
    view.handle_event(press(row_centre(5), { .shift = true }));
    view.handle_event(view_fixtures::moved_to({ 600, 20 }));
    std::vector<EntryClicked> clicks;
    for (auto const& message : view.take_messages()) {
        EXPECT_FALSE(std::holds_alternative<BeginDrag>(message));
        if (auto const* click = std::get_if<EntryClicked>(&message))
            clicks.push_back(*click);
    }
    EXPECT_EQ(clicks,
        (std::vector<EntryClicked> { { 1, {}, 1 }, { 3, { .control = true }, 1 }, { 5, { .shift = true }, 1 } }));
    EXPECT_TRUE(selection.empty());
}

// Shift wins over control, and super counts as control.
TEST(FileViewClicks, ModifiersChooseHowAPressSelects)
{
    EXPECT_EQ(click_select({}), ui::ClickSelect::Replace);
    EXPECT_EQ(click_select({ .control = true }), ui::ClickSelect::Toggle);
    EXPECT_EQ(click_select({ .super = true }), ui::ClickSelect::Toggle);
    EXPECT_EQ(click_select({ .shift = true }), ui::ClickSelect::Range);
    EXPECT_EQ(click_select({ .shift = true, .control = true }), ui::ClickSelect::Range);
}

TEST_F(FileViewEvents, EmptySpaceHeaderAndSecondaryButton)
{
    selection.select_only(1);
    // y = 500 is below the last row, which ends at 30 + 7·34 = 268, so the click carries no index.
    view.handle_event(press({ 400, 500 }));
    EXPECT_EQ(view.take_messages(), (std::vector<FileViewMessage> { EntryClicked { std::nullopt, {}, 1 } }));

    selection.select_only(4);
    ListColumns columns = list_columns(view.bounds(), {});
    // At 800 px both Size and Modified exist, and y = 12 lies in the header, so these presses sort
    // and leave entry 4 selected.
    view.handle_event(press({ columns.size->left + 2, 12 }));
    view.handle_event(press({ columns.date->left + 2, 12 }));
    EXPECT_EQ(view.take_messages(),
        (std::vector<FileViewMessage> {
            HeaderSortClicked { SortKey::Size }, HeaderSortClicked { SortKey::Modified } }));
    EXPECT_EQ(selection.selected(), (std::vector<std::size_t> { 4 }));

    // The secondary button reports the item under the pointer.
    view.handle_event(press(row_centre(5), {}, ui::PointerButton::Secondary));
    view.handle_event(press(row_centre(0), {}, ui::PointerButton::Secondary));
    EXPECT_EQ(selection.selected(), (std::vector<std::size_t> { 4 }));
    EXPECT_EQ(view.take_messages(),
        (std::vector<FileViewMessage> {
            ContextMenuRequested { row_centre(5), 5 }, ContextMenuRequested { row_centre(0), 0 } }));
    EXPECT_FALSE(view.pending_press());
}

// Moving within row 3 adds nothing after the first move. So row 3, the header, row 6 and leaving
// make four messages, one per change.
TEST_F(FileViewEvents, HoverReportsOnlyChanges)
{
    view.handle_event(view_fixtures::moved_to(row_centre(3)));
    view.handle_event(view_fixtures::moved_to({ row_centre(3).x + 40, row_centre(3).y }));
    EXPECT_EQ(view.hover_index(), 3u);
    view.handle_event(view_fixtures::moved_to({ 10, 12 })); // the header
    EXPECT_EQ(view.hover_index(), std::nullopt);
    view.handle_event(view_fixtures::moved_to(row_centre(6)));
    view.handle_event(ui::PointerLeft {});
    EXPECT_EQ(view.take_messages().size(), 4u);
    EXPECT_EQ(view.hover_index(), std::nullopt);
}

// With two columns an arrow moves one item sideways or two vertically, clamped to the items. Down
// from 5 has no index 7 and lands on 6, and up from row 0 lands on 0. With no primary, Right gives
// 1.
TEST_F(FileViewEvents, GridArrowKeysStopAtTheEdges)
{
    // 300 px: two columns; seven items in four rows.
    view.set_view_mode(ViewMode::Grid);
    view.apply_layout({ 0, 0, 300, 1000 });
    // Unfocused arrow presses are ignored, as the next test shows.
    view.set_focus(true);
    struct Case {
        char const* what;
        std::optional<std::size_t> primary;
        ui::Key key;
        std::size_t want;
    };
    Case const cases[] = {
        { "right", 2, ui::Key::Right, 3 },
        { "left", 2, ui::Key::Left, 1 },
        { "left of the first", 0, ui::Key::Left, 0 },
        { "right of the last", 6, ui::Key::Right, 6 },
        { "down", 1, ui::Key::Down, 3 },
        { "down from the last row", 5, ui::Key::Down, 6 },
        { "down from the last item", 6, ui::Key::Down, 6 },
        { "up", 5, ui::Key::Up, 3 },
        { "up from the first row", 1, ui::Key::Up, 0 },
        { "no primary", std::nullopt, ui::Key::Right, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        selection.clear();
        if (c.primary)
            selection.select_only(*c.primary);
        EXPECT_EQ(view.handle_event(ui::KeyPressed { c.key, {}, {}, false }), ui::EventResult::Handled);
        EXPECT_EQ(view.take_messages(), (std::vector<FileViewMessage> { SelectIndex { c.want } }));
    }
}

TEST_F(FileViewEvents, ArrowKeysAreLeftAloneOutsideTheirCase)
{
    view.set_focus(true);
    EXPECT_EQ(view.handle_event(ui::KeyPressed { ui::Key::Down, {}, {}, false }), ui::EventResult::Ignored); // list
    view.set_view_mode(ViewMode::Grid);
    view.apply_layout({ 0, 0, 300, 1000 });
    EXPECT_EQ(
        view.handle_event(ui::KeyPressed { ui::Key::Down, {}, { .shift = true }, false }), ui::EventResult::Ignored);
    view.set_focus(false);
    EXPECT_EQ(view.handle_event(ui::KeyPressed { ui::Key::Down, {}, {}, false }), ui::EventResult::Ignored);
    view.set_focus(true);
    // The layout still holds seven entries; emptying the vector alone makes the key ignored.
    entries.clear();
    EXPECT_EQ(view.handle_event(ui::KeyPressed { ui::Key::Down, {}, {}, false }), ui::EventResult::Ignored);
    EXPECT_TRUE(view.take_messages().empty());
}

// A rename target hides that row's label at the next render and fills the shared EditorCell with
// the editor rectangle. Resetting the target empties the cell only once the view renders again.
TEST(FileViewDraw, RenameHidesTheLabelAndPublishesTheEditorRect)
{
    view_fixtures::Harness h;
    h.entries = { view_fixtures::file("/p", "alpha.txt"), view_fixtures::file("/p", "beta.txt") };
    auto editor = std::make_shared<EditorCell>();
    h.view->set_editor_cell(editor);
    ui::Image plain = h.render();
    ListColumns columns = list_columns(h.view->bounds(), {});
    ui::Rect row = list_row_rect(1, h.view->bounds(), {});
    ui::Rect label = list_label_rect(row, list_icon_rect(row, columns, {}), columns);
    EXPECT_GT(view_fixtures::dark_pixels(plain, label), 20);
    EXPECT_FALSE(*editor);

    h.view->set_rename_target(1);
    EXPECT_EQ(view_fixtures::dark_pixels(h.render(), label), 0);
    ASSERT_TRUE(*editor);
    EXPECT_EQ(**editor, (ui::Rect { label.left - 6, row.top + 2, columns.name.right - 4, row.bottom - 2 }));
    h.view->set_rename_target(std::nullopt);
    h.render();
    EXPECT_FALSE(*editor);
}

TEST(FileViewDraw, DropTargetsAreTheVisibleFoldersOfThisFrame)
{
    view_fixtures::Harness h;
    for (int i = 0; i < 300; ++i)
        h.entries.push_back(i % 3 == 0 ? view_fixtures::folder("/p", "d" + std::to_string(i))
                                       : view_fixtures::file("/p", "f" + std::to_string(i)));
    auto targets = std::make_shared<DropTargetList>();
    h.view->set_drop_targets(targets);
    h.render({ 800, 340 });
    // Rows 0 to 9 meet the 340 px viewport, plus row 10: folders 0, 3, 6, 9.
    ASSERT_EQ(targets->size(), 4u);
    EXPECT_EQ(targets->front(), (DropTarget { "/p/d0", list_row_rect(0, h.view->bounds(), {}) }));
    EXPECT_EQ(targets->back().path, "/p/d9");

    // Scrolls 150 rows. The bounds are the bottom of row 148 (30 + 34·149) and the top of row 161,
    // so none of the first frame's folders may remain.
    h.offset->y = 34 * 150;
    h.render({ 800, 340 });
    ASSERT_FALSE(targets->empty());
    for (auto const& target : *targets) {
        EXPECT_GE(target.rect.bottom, 34 * 149 + 30);
        EXPECT_LE(target.rect.top, 34 * 161 + 30);
    }
}

// Even with no entries the Name label is drawn. At 1017 px, (1017 − 30) / 34 is not whole, so a
// row is cut under the header, which is painted over it.
TEST(FileViewDraw, HeaderIsDrawnWhenEmptyAndSticksToTheTopWhenScrolled)
{
    view_fixtures::Harness h;
    ui::Rect name_label { 10, 0, 60, 30 };
    EXPECT_GT(view_fixtures::dark_pixels(h.render({ 800, 300 }), name_label, 0.7), 5);

    for (int i = 0; i < 100; ++i)
        h.entries.push_back(view_fixtures::file("/p", "file" + std::to_string(i)));
    h.offset->y = 1017; // not on a row boundary: rows show through below the header
    ui::Image scrolled = h.render({ 800, 300 });
    EXPECT_GT(view_fixtures::dark_pixels(scrolled, name_label, 0.7), 5);
    // The header hides the row beneath it: only the label's own pixels are dark.
    EXPECT_EQ(view_fixtures::dark_pixels(scrolled, { 60, 0, 300, 29 }, 0.7), 0);
}

// The ring's left edge at mid-row changes with focus, while a point 20 px right and down, inside
// row 3, does not. With focus but nothing selected the pixel matches the plain frame, so focus
// alone draws no ring.
TEST(FileViewDraw, FocusRingOnlyWithFocusAndAPrimaryItem)
{
    view_fixtures::Harness h;
    for (int i = 0; i < 5; ++i)
        h.entries.push_back(view_fixtures::file("/p", "file" + std::to_string(i)));
    h.selection.select_only(2);
    ui::Image unfocused = h.render({ 800, 300 });
    h.view->set_focus(true);
    ui::Image focused = h.render({ 800, 300 });
    ui::Rect ring = list_row_rect(2, h.view->bounds(), {}).inset(8, 2);
    int x = static_cast<int>(ring.left);
    int y = static_cast<int>(ring.center().y);
    EXPECT_NE(unfocused.pixel(x, y), focused.pixel(x, y));
    EXPECT_EQ(unfocused.pixel(x + 20, y + 20), focused.pixel(x + 20, y + 20)); // the next row is untouched

    h.selection.clear();
    ui::Image no_primary = h.render({ 800, 300 });
    h.view->set_focus(false);
    ui::Image plain = h.render({ 800, 300 });
    EXPECT_EQ(no_primary.pixel(x, y), plain.pixel(x, y));
}

}

namespace {

// A pending press handed over with set_pending_press keeps its drag: the rebuilt view, laid out to
// the same bounds, turns a 7 px move into BeginDrag for row 3 without having seen the press.
TEST_F(FileViewEvents, PressCarriedIntoARebuiltViewStillDrags)
{
    view.handle_event(press(row_centre(3)));
    FileView rebuilt(entries, selection);
    rebuilt.apply_layout(view.bounds());
    rebuilt.set_pending_press(view.pending_press());
    rebuilt.handle_event(view_fixtures::moved_to({ row_centre(3).x, row_centre(3).y + 7 }));
    auto messages = rebuilt.take_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(std::get<BeginDrag>(messages.back()).index, 3u);
}

}
