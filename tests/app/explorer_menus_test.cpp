/*
 * Exercises the explorer's menus end to end by driving a FileExplorerWidget with synthetic pointer
 * and key events, then reading back its accessibility tree, its open menu and its state. Each test
 * builds a temporary folder tree, constructs the widget over that tree's "shown" subfolder, and
 * renders once offscreen before any input. That first render gives rows, buttons and menu items
 * the bounds that later clicks aim at. The helpers search a copy of the accessibility tree, click
 * at node centres, and compare menu items by translated label, so the assertions follow the
 * translation catalogue rather than fixed strings. Menus are opened by right click, keyboard,
 * toolbar button, direct calls and accessibility actions.
 */
#include "app/file_explorer_widget.h"
#include "app/properties.h"
#include "i18n/translate.h"
#include "support/explorer_environment.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "toolbar/file_toolbar.h"
#include "ui/offscreen_renderer.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using files::i18n::translate;
using test_support::ScopedEnv;

namespace {

// Lays the widget out offscreen, at 1000 by 700 unless a size is given. ASSERT_TRUE inside a void
// helper returns only from this helper, so a failed render is recorded but the calling test keeps
// running.
void render(files::app::FileExplorerWidget& explorer, ui::Size size = { 1000, 700 })
{
    ui::RenderOptions options;
    options.size = size;
    ASSERT_TRUE(ui::OffscreenRenderer::render_resilient(explorer, options));
}

// The move is sent before the press so the widget sees the pointer over the target first. The
// release follows at the same point with the same button.
void click(
    files::app::FileExplorerWidget& explorer, ui::Point at, ui::PointerButton button = ui::PointerButton::Primary)
{
    explorer.handle_event(ui::PointerMoved { at, {} });
    explorer.handle_event(ui::PointerPressed { at, button, {}, 1 });
    explorer.handle_event(ui::PointerReleased { at, button, {} });
}

// Sends a single key press, with no release, carrying the given modifiers.
void key(files::app::FileExplorerWidget& explorer, ui::Key k, ui::Modifiers modifiers = {})
{
    explorer.handle_event(ui::KeyPressed { k, {}, modifiers, false });
}

// A copy of the first node that matches: the tree is a temporary.
std::optional<ui::AccessNode> find(ui::AccessNode const& node, std::function<bool(ui::AccessNode const&)> const& match)
{
    // Depth first and pre-order: a node is tested before its children, and children in order, so
    // the first match in tree order wins.
    if (match(node))
        return node;
    for (auto const& child : node.children) {
        if (auto found = find(child, match))
            return found;
    }
    // Empty when nothing in this subtree matches.
    return std::nullopt;
}

// The open menu's item labelled with `id`'s text, in the accessibility tree.
std::optional<ui::AccessNode> menu_item(ui::AccessNode const& tree, std::string const& text)
{
    // Role and exact label must both match, so a row or a button with the same text is never
    // returned.
    return find(
        tree, [&](ui::AccessNode const& node) { return node.role == ui::AccessRole::MenuItem && node.label == text; });
}

// Level 0 is the top menu and level 1 its first submenu. Separators become an em dash so that a
// whole level can be compared as one vector.
std::vector<std::string> item_labels(ui::ContextMenu const& menu, std::size_t level)
{
    std::vector<std::string> labels;
    for (auto const& item : menu.items(level))
        labels.push_back(item.is_separator ? "—" : item.label);
    return labels;
}

}

TEST(ExplorerMenus, RightClickOnEmptySpaceThenChooseNewFolder)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    // The environment is rooted at the temp dir and opens on its "shown" folder, which holds the
    // single file a.txt.
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);

    ui::Point const background { 600, 600 };
    click(explorer, background, ui::PointerButton::Secondary);
    auto const* menu = explorer.open_menu();
    ASSERT_NE(menu, nullptr);
    // A point just above the pointer, on either its right or its left, must lie inside the menu.
    // So the menu sits above the click and may open to either side of it.
    EXPECT_TRUE(menu->rect().contains({ background.x + 1, background.y - 1 })
        || menu->rect().contains({ background.x - 1, background.y - 1 }));
    EXPECT_EQ(item_labels(*menu, 0).front(), "—"); // Paste is left out

    // The tree shows the open menu and its items.
    auto tree = explorer.accessibility();
    // The tree is taken after the menu has opened, so the item's bounds are the ones the next
    // click aims at.
    auto const item = menu_item(tree, translate("files-menu-new-folder"));
    ASSERT_TRUE(item);
    click(explorer, item->bounds.center());
    // Choosing an item closes the menu before its effects are checked.
    EXPECT_EQ(explorer.open_menu(), nullptr);
    // The folder is created in the shown folder under the translated default name, and a rename is
    // left in progress afterwards.
    EXPECT_TRUE(fs::is_directory(dir / "shown" / translate("files-new-folder-default-name")));
    EXPECT_TRUE(explorer.state().rename.has_value());
}

TEST(ExplorerMenus, KeyboardAloneOpensMovesChoosesAndCloses)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    dir.write("shown/b.txt", "b");
    // Two files give Down something to select and leave Delete a target whose survival can be
    // checked.
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    key(explorer, ui::Key::Down); // selects the first entry

    // The Menu key opens the context menu for the current selection.
    key(explorer, ui::Key::Menu);
    auto const* menu = explorer.open_menu();
    ASSERT_NE(menu, nullptr);
    // Opened by the keyboard, the first item is highlighted and focused.
    EXPECT_EQ(menu->highlighted(0), 0u);
    // Searches the whole tree for a focused node; the first one found must be the menu's first
    // item, not the selected row.
    auto const focused = find(explorer.accessibility(), [](auto const& node) { return node.focused; });
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->label, translate("files-menu-open"));

    // Keys go to the open menu only: Delete does not trash the selection.
    key(explorer, ui::Key::Delete);
    // Down selected a.txt, so a Delete that reached the listing would have removed it.
    EXPECT_TRUE(fs::exists(dir / "shown" / "a.txt"));
    key(explorer, ui::Key::Escape);
    EXPECT_EQ(explorer.open_menu(), nullptr);
    // Escape closes only the menu and keeps the one-entry selection made by Down.
    EXPECT_EQ(explorer.state().selection.size(), 1u);

    // Shift+F10 opens it as well; Down skips the separator after Rename.
    key(explorer, ui::Key::F10, ui::Modifiers { .shift = true });
    ASSERT_NE(explorer.open_menu(), nullptr);
    // One Down followed by Enter lands on Rename, which the rename state then confirms.
    key(explorer, ui::Key::Down);
    key(explorer, ui::Key::Enter);
    EXPECT_EQ(explorer.open_menu(), nullptr);
    EXPECT_TRUE(explorer.state().rename.has_value());
}

TEST(ExplorerMenus, ViewMenuHangsBelowItsButtonAndSortChangesTheOrder)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    // The button is found by its toolbar control id, so the check does not depend on its label.
    auto const button = find(explorer.accessibility(),
        [](auto const& node) { return node.control_id == files::toolbar::control_ids::view_menu; });
    ASSERT_TRUE(button);
    auto const bounds = button->bounds;
    click(explorer, bounds.center());
    auto const* menu = explorer.open_menu();
    ASSERT_NE(menu, nullptr);
    // The menu's top is 2 units above the button's bottom, so it overlaps the button slightly, and
    // its right edge is aligned with the button's right edge.
    EXPECT_DOUBLE_EQ(menu->top(), bounds.bottom - 2);
    EXPECT_DOUBLE_EQ(menu->right(), bounds.right);
    // The keyboard shortcuts entry is the last item of the wide view menu.
    EXPECT_EQ(item_labels(*menu, 0).back(), translate("files-shortcuts-title"));

    // In a compact window the view menu leads to the sort menu.
    render(explorer, { 700, 600 });
    explorer.open_view_menu();
    auto const sort_by = menu_item(explorer.accessibility(), translate("files-sort-by"));
    ASSERT_TRUE(sort_by);
    click(explorer, sort_by->bounds.center());
    // Clicking Sort By leaves a menu open, now listing the sort options.
    ASSERT_NE(explorer.open_menu(), nullptr);
    auto const descending = menu_item(explorer.accessibility(), translate("files-sort-descending"));
    ASSERT_TRUE(descending);
    // Descending starts unchecked, so the click below is what turns it on.
    EXPECT_EQ(descending->checked, false);
    click(explorer, descending->bounds.center());
    // Choosing Descending sets the view's sort flag and closes the whole menu.
    EXPECT_TRUE(explorer.state().view.sort_descending);
    EXPECT_EQ(explorer.open_menu(), nullptr);
}

TEST(ExplorerMenus, NewFileSubmenuOpensBesideTheMenuAndCreatesFromTheTemplate)
{
    test_support::TempDir dir;
    // A single template gives the submenu exactly one entry, and the shown folder starts empty.
    dir.write("Templates/Letter.txt", "Dear reader");
    dir.make_folder("shown");
    auto environment = test_support::explorer_environment(dir, dir / "shown");
    environment.templates_folder = dir / "Templates";
    files::app::FileExplorerWidget explorer(environment);
    render(explorer);

    // In the empty folder, (500, 300) lies on the background.
    click(explorer, { 500, 300 }, ui::PointerButton::Secondary);
    // The item draws its own arrow, so its label is the catalogue's without it.
    auto const new_file = find(explorer.accessibility(), [](ui::AccessNode const& node) {
        // The empty check matters because an empty label is a prefix of any string.
        return node.role == ui::AccessRole::MenuItem && !node.label.empty()
            && translate("files-menu-new-file").starts_with(node.label) && node.label.find("›") == std::string::npos;
    });
    ASSERT_TRUE(new_file);
    // The submenu opens as a second level of the same menu object, not as a separate menu.
    click(explorer, new_file->bounds.center());
    auto const* menu = explorer.open_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->level_count(), 2u);
    auto parent = menu->level_rect(0);
    auto submenu = menu->level_rect(1);
    // Beside the menu, overlapping it slightly.
    EXPECT_LT(submenu.left, parent.right);
    // For example, if the parent ends at x = 400, the submenu must start strictly between 380 and
    // 400.
    EXPECT_GT(submenu.left, parent.right - 20);
    // The template's entry is named from its file name without the extension.
    EXPECT_EQ(item_labels(*menu, 1),
        (std::vector<std::string> {
            files::i18n::translate_with("files-new-from-template", { { "name", "Letter" } }) }));

    // item_rect takes a level and an index; here that is the first item of the submenu.
    click(explorer, menu->item_rect({ 1, 0 }).center());
    EXPECT_EQ(explorer.open_menu(), nullptr);
    // The new file takes the template's name and a copy of its contents.
    EXPECT_EQ(test_support::read_file(dir / "shown" / "Letter.txt"), "Dear reader");
}

TEST(ExplorerMenus, PropertiesFromTheContextMenuAndThroughTheEntryCommand)
{
    test_support::TempDir dir;
    // A folder is used because its properties include permissions and an owner.
    dir.make_folder("shown/Projects");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    // The id prefix test keeps the match to nodes whose id begins with file_row:, not to any node
    // that happens to be labelled Projects.
    auto const row = find(explorer.accessibility(),
        [](auto const& node) { return node.label == "Projects" && node.id.rfind("file_row:", 0) == 0; });
    ASSERT_TRUE(row);
    click(explorer, row->bounds.center(), ui::PointerButton::Secondary);
    auto const properties = menu_item(explorer.accessibility(), translate("files-menu-properties"));
    ASSERT_TRUE(properties);
    click(explorer, properties->bounds.center());
    // Choosing Properties puts a sheet into the state, titled with the folder's name.
    ASSERT_TRUE(explorer.state().sheet);
    EXPECT_EQ(explorer.state().sheet->title,
        files::i18n::translate_with("files-properties-title", { { "name", "Projects" } }));
    // Type, location, size, modified, then the folder's permissions and owner.
    auto const& lines = explorer.state().sheet->detail_lines;
    ASSERT_EQ(lines.size(), 6u);
    // The expected owner and group are read from the folder at test time, so the check holds
    // whichever account runs it.
    auto const access = files::app::read_item_access(dir / "shown" / "Projects");
    ASSERT_TRUE(access);
    EXPECT_EQ(lines[5],
        files::i18n::translate_with(
            "files-property-owner", { { "owner", access->owner }, { "group", access->group } }));
}

TEST(ExplorerMenus, AFavouritesMenuFromAssistiveTechnologyRemovesIt)
{
    test_support::TempDir dir;
    dir.make_folder("home");
    dir.make_folder("shown");
    auto environment = test_support::explorer_environment(dir, dir / "shown");
    // Home is pointed into the temp dir. The assertion below requires at least one favourite, and
    // the first one's path is kept for the final check.
    environment.place_context.home = dir / "home";
    files::app::FileExplorerWidget explorer(environment);
    render(explorer);
    ASSERT_FALSE(explorer.state().environment.favourites.empty());
    auto const home = explorer.state().environment.favourites.front().path;
    // The first node offering a show-menu action, in tree order, is the row the menu is requested
    // on, as an assistive tool would do it.
    auto const row = find(explorer.accessibility(),
        [](ui::AccessNode const& node) { return std::ranges::find(node.actions, "show-menu") != node.actions.end(); });
    ASSERT_TRUE(row);
    // perform_action reports whether the action was handled, and here it must open a menu.
    ASSERT_TRUE(explorer.perform_action(row->id, "show-menu"));
    auto const* menu = explorer.open_menu();
    ASSERT_NE(menu, nullptr);
    // A favourite's menu holds exactly these two items, in this order.
    EXPECT_EQ(item_labels(*menu, 0),
        (std::vector<std::string> { translate("files-menu-open"), translate("files-menu-remove-favourite") }));
    // Below the row it was asked for.
    EXPECT_NEAR(menu->top(), row->bounds.bottom, 1);

    auto const remove = menu_item(explorer.accessibility(), translate("files-menu-remove-favourite"));
    ASSERT_TRUE(remove);
    // The item is activated through its accessibility action instead of by a click.
    ASSERT_TRUE(explorer.perform_action(remove->id, "activate"));
    EXPECT_EQ(explorer.open_menu(), nullptr);
    // No favourite left may have the saved path; an empty list also passes.
    for (auto const& favourite : explorer.state().environment.favourites)
        EXPECT_NE(favourite.path, home);
}

TEST(ExplorerMenus, ASheetOpenedByAClickedItemOutlivesTheClicksRelease)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    // The view menu is opened directly, without a pointer press that a later release could pair
    // with.
    explorer.open_view_menu();
    auto const shortcuts = menu_item(explorer.accessibility(), translate("files-shortcuts-title"));
    ASSERT_TRUE(shortcuts);
    // The item lies outside the sheet it opens, where a release would close it.
    click(explorer, shortcuts->bounds.center());
    ASSERT_TRUE(explorer.state().sheet);
    EXPECT_EQ(explorer.state().sheet->title, translate("files-shortcuts-title"));
    // The next click outside the sheet closes it as usual.
    click(explorer, { 5, 795 });
    EXPECT_FALSE(explorer.state().sheet);
}

TEST(ExplorerMenus, TheFirstClickAfterAMenuClosesReachesWhatItClicks)
{
    // The secondary press that opens a menu is followed by a release the open
    // menu takes; the part that saw the press must not keep the pointer, or
    // the next click goes to it instead of where the user clicked.
    enum class Opened : std::uint8_t { OnFileRow, OnFavourite };
    // The three enums are the choices a case combines. The four cases pair each way of opening
    // with each way of closing, and always click next in the other region from where the menu
    // opened.
    enum class Closed : std::uint8_t { ByEscape, ByClickElsewhere };
    enum class Then : std::uint8_t { ClickRootPlace, ClickFileRow };
    struct Case {
        char const* name;
        Opened opened;
        Closed closed;
        Then then;
    };
    Case const cases[] = {
        { "file menu, Escape, sidebar", Opened::OnFileRow, Closed::ByEscape, Then::ClickRootPlace },
        { "file menu, click elsewhere, sidebar", Opened::OnFileRow, Closed::ByClickElsewhere, Then::ClickRootPlace },
        { "favourite menu, Escape, file row", Opened::OnFavourite, Closed::ByEscape, Then::ClickFileRow },
        { "favourite menu, click elsewhere, file row", Opened::OnFavourite, Closed::ByClickElsewhere,
            Then::ClickFileRow },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder tree and widget, so no pointer state carries over between
        // cases.
        test_support::TempDir dir;
        dir.make_folder("home");
        dir.write("shown/a.txt", "a");
        dir.write("shown/b.txt", "b");
        auto environment = test_support::explorer_environment(dir, dir / "shown");
        environment.place_context.home = dir / "home";
        files::app::FileExplorerWidget explorer(environment);
        render(explorer);
        ASSERT_FALSE(explorer.state().environment.favourites.empty());
        auto const tree = explorer.accessibility();
        // Row bounds come from this tree taken before any menu, and are reused after the re-render
        // below, so that layout must leave them in place.
        auto const a_row = find(tree, [](ui::AccessNode const& node) { return node.label == "a.txt"; });
        auto const b_row = find(tree, [](ui::AccessNode const& node) { return node.label == "b.txt"; });
        ASSERT_TRUE(a_row && b_row);

        if (c.opened == Opened::OnFileRow)
            click(explorer, a_row->bounds.center(), ui::PointerButton::Secondary);
        else
            click(explorer, explorer.sidebar_row(0)->center(), ui::PointerButton::Secondary);
        ASSERT_NE(explorer.open_menu(), nullptr);
        if (c.closed == Closed::ByEscape)
            key(explorer, ui::Key::Escape);
        else
            click(explorer, { 980, 680 }); // the folder background, far from the menu
        ASSERT_EQ(explorer.open_menu(), nullptr);
        // Rendering again after the menu closes refreshes the layout before the follow-up click.
        render(explorer);

        if (c.then == Then::ClickRootPlace) {
            // Sidebar rows are indexed favourites first, so an index equal to the favourites count
            // is the row right after them. With one favourite, for example, that is index 1, and
            // clicking it must go to the filesystem root.
            auto const root_row = explorer.sidebar_row(explorer.state().environment.favourites.size());
            ASSERT_TRUE(root_row);
            click(explorer, root_row->center());
            EXPECT_EQ(explorer.state().location.current_path, fs::path("/"));
        } else {
            click(explorer, b_row->bounds.center());
            // Exactly b.txt must be selected, which shows the plain click reached its own row.
            EXPECT_EQ(explorer.state().selected_paths(), (std::vector<fs::path> { dir / "shown" / "b.txt" }));
        }
    }
}

TEST(ExplorerMenus, ASecondaryClickKeepsTheSelectionItLandsOnAndReplacesAnyOther)
{
    test_support::TempDir dir;
    for (auto const* name : { "a.txt", "b.txt", "c.txt" })
        dir.write(std::string("shown/") + name, "x");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    render(explorer);
    // A missing row is recorded as a failure, and its point comes back as a default Point so the
    // test can go on.
    auto row = [&](std::string const& label) {
        auto found = find(explorer.accessibility(),
            [&](auto const& node) { return node.label == label && node.id.rfind("file_row:", 0) == 0; });
        EXPECT_TRUE(found) << label;
        return found ? found->bounds.center() : ui::Point {};
    };
    auto const a = row("a.txt");
    auto const b = row("b.txt");
    auto const c = row("c.txt");
    click(explorer, a);
    // A control-click on b, sent as a press and release with no move, adds b to the selection.
    // Indices 0 and 1 follow the listing order a, b, c.
    explorer.handle_event(ui::PointerPressed { b, ui::PointerButton::Primary, { .control = true }, 1 });
    explorer.handle_event(ui::PointerReleased { b, ui::PointerButton::Primary, { .control = true } });
    EXPECT_EQ(explorer.state().selection.selected(), (std::vector<std::size_t> { 0, 1 }));

    // A right click inside the selection leaves both entries selected.
    click(explorer, b, ui::PointerButton::Secondary);
    ASSERT_NE(explorer.open_menu(), nullptr);
    EXPECT_EQ(explorer.state().selection.selected(), (std::vector<std::size_t> { 0, 1 }));
    key(explorer, ui::Key::Escape);

    // A right click on c, outside the selection, replaces the selection with c alone, which is
    // index 2.
    click(explorer, c, ui::PointerButton::Secondary);
    ASSERT_NE(explorer.open_menu(), nullptr);
    EXPECT_EQ(explorer.state().selection.selected(), (std::vector<std::size_t> { 2 }));
}
