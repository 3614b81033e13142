// Keyboard focus across the window: Tab and Shift+Tab, where keys go, the
// accessibility tree's focused node and the ring that shows it.

#include "app/file_explorer_widget.h"
#include "path_bar/path_bar.h"
#include "support/explorer_environment.h"
#include "support/temp_dir.h"
#include "toolbar/file_toolbar.h"
#include "ui/offscreen_renderer.h"
#include "ui/theme.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Region = files::app::FileExplorerWidget::FocusRegion;

namespace {

// Renders the widget offscreen at the given size (1000 by 700 by default). When FILES_BINARY_DIR
// is set and a file name is given, the image is also written there as a PNG. Tests call it after
// input and before reading bounds or focus from the accessibility tree.
ui::Image render(
    files::app::FileExplorerWidget& explorer, std::string const& png_name = {}, ui::Size size = { 1000, 700 })
{
    ui::RenderOptions options;
    options.size = size;
    auto image = ui::OffscreenRenderer::render_resilient(explorer, options);
    EXPECT_TRUE(image);
    // On a failed render the failure is already recorded, and an empty image is returned.
    if (!image)
        return {};
    if (char const* build = std::getenv("FILES_BINARY_DIR"); build && !png_name.empty()) {
        if (auto png = ui::encode_png(*image)) {
            std::ofstream out(fs::path(build) / png_name, std::ios::binary);
            out.write(reinterpret_cast<char const*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
    }
    return *image;
}

void key(files::app::FileExplorerWidget& explorer, ui::Key k, ui::Modifiers modifiers = {})
{
    // A key press with a key but no text.
    explorer.handle_event(ui::KeyPressed { k, {}, modifiers, false });
}

void type(files::app::FileExplorerWidget& explorer, std::string text, ui::Modifiers modifiers = {})
{
    // A key press carrying text and no key, used both for typing and for shortcuts such as Ctrl+A.
    explorer.handle_event(ui::KeyPressed { std::nullopt, std::move(text), modifiers, false });
}

void click(files::app::FileExplorerWidget& explorer, ui::Point at)
{
    // A full primary click at one point: move, press with a click count of 1, then release.
    explorer.handle_event(ui::PointerMoved { at, {} });
    explorer.handle_event(ui::PointerPressed { at, ui::PointerButton::Primary, {}, 1 });
    explorer.handle_event(ui::PointerReleased { at, ui::PointerButton::Primary, {} });
}

// Depth-first walk in which path holds the ids from the root to the current node. Each focused
// node adds a copy of its path, and the pop on return keeps path in step with the walk.
void collect_focused(
    ui::AccessNode const& node, std::vector<std::string>& path, std::vector<std::vector<std::string>>& out)
{
    path.push_back(node.id);
    if (node.focused)
        out.push_back(path);
    for (auto const& child : node.children)
        collect_focused(child, path, out);
    path.pop_back();
}

// The id of the focused node that lies deepest, after checking that every
// focused node is one of its ancestors: focus is in one place. Empty when no
// node is focused.
std::string focused_leaf(ui::AccessNode const& tree)
{
    std::vector<std::string> path;
    std::vector<std::vector<std::string>> focused;
    collect_focused(tree, path, focused);
    if (focused.empty())
        return {};
    // The longest path belongs to the deepest focused node; among paths of equal length, the first
    // is taken.
    auto const deepest = *std::ranges::max_element(focused, {}, &std::vector<std::string>::size);
    for (auto const& other : focused) {
        // Every other focused path must be a prefix of the deepest one, which means a single chain
        // of focused ancestors.
        bool const prefix = other.size() <= deepest.size() && std::equal(other.begin(), other.end(), deepest.begin());
        EXPECT_TRUE(prefix) << other.back() << " is focused beside " << deepest.back();
    }
    return deepest.back();
}

// Depth-first search for the first node with the given id; returns null when there is none.
ui::AccessNode const* find(ui::AccessNode const& node, std::string const& id)
{
    if (node.id == id)
        return &node;
    for (auto const& child : node.children) {
        if (auto const* found = find(child, id))
            return found;
    }
    return nullptr;
}

// A window on "shown" (a.txt, b.txt and the folder "inner"), with home pointed at a separate empty
// folder. It is rendered once on construction so that layout and the accessibility tree exist.
struct Window {
    test_support::TempDir dir;
    std::unique_ptr<files::app::FileExplorerWidget> explorer;

    Window()
    {
        dir.make_folder("home");
        dir.write("shown/a.txt", "a");
        dir.write("shown/b.txt", "b");
        dir.make_folder("shown/inner");
        auto environment = test_support::explorer_environment(dir, dir / "shown");
        environment.place_context.home = dir / "home";
        explorer = std::make_unique<files::app::FileExplorerWidget>(environment);
        render(*explorer);
    }
    // The id of the path bar's last breadcrumb while "shown" is open, and of the first breadcrumb
    // otherwise.
    std::string last_segment() const
    {
        return files::path_bar::PathBar::segment_node_id(
            explorer->state().location.current_path == dir / "shown" ? count_segments() - 1 : 0);
    }
    // Counts the path bar's child nodes in the accessibility tree; 0 when the bar is not found.
    std::size_t count_segments() const
    {
        auto const tree = explorer->accessibility();
        auto const* bar = find(tree, files::path_bar::PathBar::identifier);
        return bar ? bar->children.size() : 0;
    }
};

}

TEST(ExplorerFocus, TabAndShiftTabGoRoundTheWindowWithFocusInOnePlace)
{
    Window window;
    auto& explorer = *window.explorer;
    // A fresh window cannot go back or forward: those buttons are no stops.
    std::string const sidebar_row = "places_sidebar.place.0";
    // The Tab order of a fresh window: the Up button, the last breadcrumb, the two view buttons,
    // the first sidebar place, then the file view.
    std::vector<std::string> const order { files::toolbar::control_ids::up, window.last_segment(),
        files::toolbar::control_ids::view_mode, files::toolbar::control_ids::view_menu, sidebar_row, "file_view" };

    // Focus starts in the file view.
    EXPECT_EQ(explorer.focus_region(), Region::FileView);
    EXPECT_EQ(focused_leaf(explorer.accessibility()), "file_view");
    // Round twice, then back.
    for (std::size_t press = 0; press < 2 * order.size(); ++press) {
        SCOPED_TRACE("Tab " + std::to_string(press + 1));
        key(explorer, ui::Key::Tab);
        render(explorer);
        EXPECT_EQ(focused_leaf(explorer.accessibility()), order[press % order.size()]);
    }
    for (std::size_t press = 0; press < order.size(); ++press) {
        SCOPED_TRACE("Shift+Tab " + std::to_string(press + 1));
        key(explorer, ui::Key::Tab, ui::Modifiers { .shift = true });
        render(explorer);
        // After the twelve presses focus is on "file_view", at index 5. Shift+Tab press p lands on
        // index (10 - p) % 6: 4 (the sidebar) first, and 5 again after six presses.
        EXPECT_EQ(focused_leaf(explorer.accessibility()), order[(2 * order.size() - 2 - press) % order.size()]);
    }
    EXPECT_EQ(explorer.focus_region(), Region::FileView);
}

TEST(ExplorerFocus, KeysGoToThePartThatHasFocus)
{
    Window window;
    auto& explorer = *window.explorer;
    auto const shown = window.dir / "shown";

    // File view (the start): Down selects the first entry.
    key(explorer, ui::Key::Down);
    // In the file view, Down selects entry 0.
    EXPECT_EQ(explorer.state().selection.primary(), 0u);

    // Sidebar: arrows move between places and leave the entries alone;
    // Enter opens the place.
    key(explorer, ui::Key::Tab, ui::Modifiers { .shift = true });
    ASSERT_EQ(explorer.focus_region(), Region::Sidebar);
    render(explorer);
    auto const first_place = focused_leaf(explorer.accessibility());
    key(explorer, ui::Key::Down);
    key(explorer, ui::Key::Down);
    key(explorer, ui::Key::Up);
    render(explorer);
    // Down, Down, Up moves the sidebar's focus off its first place, while the selection stays at
    // entry 0.
    EXPECT_NE(focused_leaf(explorer.accessibility()), first_place);
    EXPECT_EQ(explorer.state().selection.primary(), 0u);
    type(explorer, "a", ui::Modifiers { .control = true });
    // Ctrl+A goes to the sidebar, so it does not select all entries; the selection stays at one.
    EXPECT_EQ(explorer.state().selection.size(), 1u);
    key(explorer, ui::Key::Home);
    // Home goes back to the first place, and Enter opens it: the home folder. Focus stays in the
    // sidebar.
    key(explorer, ui::Key::Enter);
    EXPECT_EQ(explorer.state().location.current_path, window.dir / "home");
    EXPECT_EQ(explorer.focus_region(), Region::Sidebar);

    // Escape from the sidebar hands the keys back to the entries.
    explorer.navigate(shown);
    render(explorer);
    key(explorer, ui::Key::Escape);
    EXPECT_EQ(explorer.focus_region(), Region::FileView);
    key(explorer, ui::Key::End);
    // Back in the file view, End selects the last entry.
    EXPECT_EQ(explorer.state().selection.primary(), explorer.state().location.entries.size() - 1);

    // Toolbar: Enter presses the focused button (Up), arrows do not move
    // the selection, window shortcuts still work. Back leads somewhere now,
    // so it is the first stop.
    key(explorer, ui::Key::Tab);
    render(explorer);
    // Having navigated, the window can go back now, so Back becomes a stop before Up.
    EXPECT_EQ(focused_leaf(explorer.accessibility()), files::toolbar::control_ids::back);
    key(explorer, ui::Key::Tab);
    render(explorer);
    ASSERT_EQ(focused_leaf(explorer.accessibility()), files::toolbar::control_ids::up);
    auto const selected = explorer.state().selection.primary();
    key(explorer, ui::Key::Up);
    // Up on the focused toolbar button leaves the selection as it was.
    EXPECT_EQ(explorer.state().selection.primary(), selected);
    key(explorer, ui::Key::Enter);
    // Enter presses Up, which opens the parent of "shown".
    EXPECT_EQ(explorer.state().location.current_path, window.dir.path());
    type(explorer, "h", ui::Modifiers { .control = true });
    // Ctrl+H still toggles hidden files while the toolbar has focus.
    EXPECT_TRUE(explorer.state().view.show_hidden);
}

TEST(ExplorerFocus, ThePathBarGivesFocusBackToTheFileViewWhenItsEditEnds)
{
    struct Case {
        char const* name;
        bool by_click; // else primary+L
        bool commit; // else Escape
    };
    // Every pairing of how the edit starts (click or Ctrl+L) with how it ends (Enter on a typed
    // path, or Escape).
    Case const cases[] = {
        { "primary+L, typed path, Enter", false, true },
        { "click, typed path, Enter", true, true },
        { "primary+L, Escape", false, false },
        { "click, Escape", true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        auto& explorer = *window.explorer;
        if (c.by_click) {
            auto const tree = explorer.accessibility();
            auto const* bar = find(tree, files::path_bar::PathBar::identifier);
            ASSERT_NE(bar, nullptr);
            // Clicks 20 to the left of the path bar's right edge, which starts editing the path.
            click(explorer, { bar->bounds.right - 20, bar->bounds.center().y });
        } else {
            type(explorer, "l", ui::Modifiers { .control = true });
        }
        // Only starting the edit must not change the folder, and focus is counted as the toolbar's
        // while editing.
        ASSERT_TRUE(explorer.state().location.current_path == window.dir / "shown");
        EXPECT_EQ(explorer.focus_region(), Region::Toolbar);
        if (c.commit) {
            // Types the full path of "inner" and commits it.
            type(explorer, (window.dir / "shown" / "inner").string());
            key(explorer, ui::Key::Enter);
            EXPECT_EQ(explorer.state().location.current_path, window.dir / "shown" / "inner");
        } else {
            key(explorer, ui::Key::Escape);
        }
        render(explorer);
        EXPECT_EQ(explorer.focus_region(), Region::FileView);
        // No breadcrumb keeps focus: the list has it.
        EXPECT_EQ(focused_leaf(explorer.accessibility()), "file_view");
        key(explorer, ui::Key::Down);
        // In the commit cases "inner" has no entries, so the selection is checked only when there
        // is something to select.
        if (!explorer.state().location.entries.empty()) {
            EXPECT_EQ(explorer.state().selection.primary(), 0u);
        }
    }
}

TEST(ExplorerFocus, AClickTakesFocusToTheSidebarOrTheFileViewAndOnlyThere)
{
    Window window;
    auto& explorer = *window.explorer;
    key(explorer, ui::Key::Tab); // to the toolbar
    ASSERT_EQ(explorer.focus_region(), Region::Toolbar);
    // The sidebar row just after the favourites; its index is the number of favourites.
    auto const root_row = explorer.sidebar_row(explorer.state().environment.favourites.size());
    ASSERT_TRUE(root_row);
    auto const tree = explorer.accessibility();
    // The accessibility row for the entry at index 1.
    auto const* a = find(tree, "file_row:1");
    ASSERT_NE(a, nullptr);

    // Clicking a row moves focus from the toolbar into the file view, onto that row's node.
    click(explorer, a->bounds.center());
    render(explorer);
    EXPECT_EQ(explorer.focus_region(), Region::FileView);
    EXPECT_EQ(focused_leaf(explorer.accessibility()), "file_row:1");

    // A press alone, with no release, on the sidebar row takes focus to the sidebar, and the
    // focused node is the place at that same index.
    explorer.handle_event(ui::PointerPressed { root_row->center(), ui::PointerButton::Primary, {}, 1 });
    render(explorer);
    EXPECT_EQ(explorer.focus_region(), Region::Sidebar);
    EXPECT_EQ(focused_leaf(explorer.accessibility()),
        "places_sidebar.place." + std::to_string(explorer.state().environment.favourites.size()));
}

TEST(ExplorerFocus, TheRingIsDrawnAroundTheFocusedPartOnly)
{
    Window window;
    auto& explorer = *window.explorer;
    // The ring is the accent blue, partly transparent: wherever it lies the
    // pixel turns clearly blue, which no grey ground or dark text does.
    auto near_focus = [](ui::Image const& image, ui::Point at) {
        // Blue exceeding red by more than 0.2 marks the ring's tint at that pixel.
        auto pixel = image.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        return pixel.b - pixel.r > 0.2;
    };
    render(explorer);
    auto const tree = explorer.accessibility();
    auto const* up = find(tree, files::toolbar::control_ids::up);
    auto const* segment = find(tree, window.last_segment());
    auto const* bar = find(tree, files::path_bar::PathBar::identifier);
    auto const row = explorer.sidebar_row(0);
    auto const viewport = explorer.state().presentation.viewport_rect;
    ASSERT_TRUE(up && segment && bar && row && viewport);
    // A point on each part's ring.
    struct Probe {
        char const* name;
        ui::Point at;
    };
    // Each probe lies on its part's ring: 2 to the left of the Up button, 11 above the path bar's
    // centre line at the segment, 1 inside the sidebar row, and 3 inside the viewport.
    Probe const probes[] = {
        { "Up button", { up->bounds.left - 2, up->bounds.center().y } },
        { "path segment", { segment->bounds.center().x, bar->bounds.center().y - 11 } },
        { "sidebar row", { row->left + 1, row->center().y } },
        { "file view", { viewport->left + 3, viewport->center().y } },
    };
    struct Step {
        int tabs; // from the previous step
        std::size_t ringed; // index into probes
        char const* png;
    };
    // From the file view: one Tab reaches Up, one more the segment, three more pass both view
    // buttons to the sidebar, and one more returns to the file view.
    Step const steps[] = {
        { 1, 0, "focus_toolbar_button.png" },
        { 1, 1, "focus_path_bar.png" },
        { 3, 2, "focus_sidebar.png" },
        { 1, 3, "focus_file_view.png" },
    };
    for (auto const& step : steps) {
        for (int i = 0; i < step.tabs; ++i)
            key(explorer, ui::Key::Tab);
        auto image = render(explorer, step.png);
        for (std::size_t p = 0; p < std::size(probes); ++p) {
            SCOPED_TRACE(std::string(probes[step.ringed].name) + " focused, looking at " + probes[p].name);
            auto const pixel = image.pixel(static_cast<int>(probes[p].at.x), static_cast<int>(probes[p].at.y));
            // Exactly one probe, the focused part's own, may be tinted; every other part must show
            // no ring.
            EXPECT_EQ(near_focus(image, probes[p].at), p == step.ringed)
                << "at " << probes[p].at.x << "," << probes[p].at.y << ": " << pixel.r << " " << pixel.g << " "
                << pixel.b;
        }
    }
}

TEST(ExplorerFocus, ANarrowWindowsSidebarTakesFocusWhileShownAndGivesItBack)
{
    Window window;
    auto& explorer = *window.explorer;
    ui::Size const narrow { 600, 500 };
    // At 600 wide the sidebar is hidden.
    render(explorer, {}, narrow);
    // Hidden, the sidebar is no stop: Tab goes from the toolbar's last
    // control straight to the entries.
    key(explorer, ui::Key::Tab, ui::Modifiers { .shift = true });
    EXPECT_EQ(explorer.focus_region(), Region::Toolbar);
    key(explorer, ui::Key::Tab);
    EXPECT_EQ(explorer.focus_region(), Region::FileView);

    // F9 shows the sidebar and puts focus on its first place.
    key(explorer, ui::Key::F9);
    render(explorer, {}, narrow);
    EXPECT_EQ(explorer.focus_region(), Region::Sidebar);
    EXPECT_EQ(focused_leaf(explorer.accessibility()), "places_sidebar.place.0");
    // Escape hands focus back to the file view, where Down selects entry 0.
    key(explorer, ui::Key::Escape);
    render(explorer, {}, narrow);
    EXPECT_EQ(explorer.focus_region(), Region::FileView);
    EXPECT_EQ(focused_leaf(explorer.accessibility()), "file_view");
    key(explorer, ui::Key::Down);
    EXPECT_EQ(explorer.state().selection.primary(), 0u);
}
