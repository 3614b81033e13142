// Pictures of the window states, written beside the build for people to look
// at, with the checks a test can make on them.

#include "app/file_explorer_widget.h"
#include "app/status_text.h"
#include "app/window_geometry.h"
#include "support/explorer_environment.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/offscreen_renderer.h"
#include "ui/status_bubble.h"
#include "ui/theme.h"

#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Renders offscreen at the given size and returns the image, or an empty image after recording a
// failure. When FILES_BINARY_DIR is set, the picture is also written there as PNG under the given
// name; an encoding failure skips the file, and an unset variable skips writing altogether.
ui::Image render_to(files::app::FileExplorerWidget& explorer, ui::Size size, std::string const& name)
{
    ui::RenderOptions options;
    options.size = size;
    auto image = ui::OffscreenRenderer::render_resilient(explorer, options);
    EXPECT_TRUE(image);
    if (!image)
        return {};
    if (char const* build = std::getenv("FILES_BINARY_DIR")) {
        auto png = ui::encode_png(*image);
        if (png) {
            std::ofstream out(fs::path(build) / name, std::ios::binary);
            // The byte buffer is reinterpreted as chars for ostream::write, and its size is cast
            // to streamsize.
            out.write(reinterpret_cast<char const*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
    }
    return *image;
}

bool close(ui::Color a, ui::Color b)
{
    // Only red, green and blue are compared, each within 0.02, and alpha is ignored. For example,
    // 0.50 and 0.515 match, while 0.50 and 0.52 do not.
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
}

}

TEST(ExplorerPictures, SheetErrorAndEmptyStates)
{
    test_support::TempDir dir;
    dir.make_folder("empty");
    auto const& theme = ui::Theme::light();

    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "empty"));
    // The shortcuts sheet is put straight into the state, with no menu or key press involved.
    explorer.mutable_state().sheet = files::app::keyboard_shortcuts_sheet();
    auto sheet = render_to(explorer, { 1280, 800 }, "explorer_shortcuts_sheet.png");
    // sheet_rect gives the sheet's frame in the full 1280 by 800 window, so a point 30 in from its
    // right edge and 12 up from its bottom edge can be sampled; that pixel must be the panel
    // colour.
    auto rect = files::app::sheet_rect({ 0, 0, 1280, 800 }, 11, false);
    EXPECT_TRUE(close(sheet.pixel(static_cast<int>(rect.right - 30), static_cast<int>(rect.bottom - 12)), theme.panel));

    explorer.mutable_state().sheet.reset();
    // Navigating to a folder that was never created shows the error state.
    explorer.navigate(dir / "missing");
    auto error = render_to(explorer, { 600, 700 }, "explorer_error_narrow.png");
    EXPECT_EQ(error.width(), 600);
    // The Try Again button is drawn in the accent colour somewhere in the middle.
    bool found_accent = false;
    // Scans column 300, the middle of the 600-wide image, from y 300 to 499, and stops at the
    // first accent pixel.
    for (int y = 300; y < 500 && !found_accent; ++y)
        found_accent = close(error.pixel(300, y), theme.accent);
    EXPECT_TRUE(found_accent);
    // The narrow window's sidebar toggle stays reachable over the error state.
    std::function<ui::AccessNode const*(ui::AccessNode const&)> toggle_of = [&](ui::AccessNode const& node) {
        if (node.control_id == "kesu.nav-shell.sidebar")
            return &node;
        for (auto const& child : node.children) {
            if (auto const* found = toggle_of(child))
                return found;
        }
        return static_cast<ui::AccessNode const*>(nullptr);
    };
    auto tree = explorer.accessibility();
    auto const* toggle = toggle_of(tree);
    ASSERT_NE(toggle, nullptr);
    bool toggle_drawn = false;
    // Samples the toggle's middle row across its width; any pixel that differs from the surface
    // colour counts as drawn.
    for (int x = static_cast<int>(toggle->bounds.left); x < static_cast<int>(toggle->bounds.right); ++x)
        toggle_drawn
            = toggle_drawn || !close(error.pixel(x, static_cast<int>(toggle->bounds.center().y)), theme.surface);
    EXPECT_TRUE(toggle_drawn);

    explorer.navigate(dir / "empty");
    auto empty = render_to(explorer, { 1280, 800 }, "explorer_empty.png");
    // Near the bottom right of the empty listing, only the surface colour shows.
    EXPECT_TRUE(close(empty.pixel(1000, 700), theme.surface));
}

TEST(ExplorerPictures, MenusAndThePropertiesSheet)
{
    test_support::TempDir dir;
    auto const& theme = ui::Theme::light();
    // Two templates give the New File submenu two entries.
    dir.write("Templates/Letter.txt", "Dear");
    dir.write("Templates/Budget.ods", "");
    for (auto const* name : { "Budget 2026.ods", "launch.mp4", "notes.txt", "photo.png" })
        dir.write(std::string("shown/") + name, "x");
    dir.make_folder("shown/Development");
    auto environment = test_support::explorer_environment(dir, dir / "shown");
    environment.templates_folder = dir / "Templates";
    files::app::FileExplorerWidget explorer(environment);
    render_to(explorer, { 1280, 800 }, "explorer_menu_base.png");

    // The folder background's menu with its New File submenu.
    ui::Point const pointer { 0.45 * 1280, 0.34 * 800 };
    // Press and release are sent with no move before them, unlike the click helper in the menu
    // tests.
    explorer.handle_event(ui::PointerPressed { pointer, ui::PointerButton::Secondary, {}, 1 });
    explorer.handle_event(ui::PointerReleased { pointer, ui::PointerButton::Secondary, {} });
    auto const* menu = explorer.open_menu();
    ASSERT_NE(menu, nullptr);
    // The submenu is opened at a point 6 inside the menu's right edge and 66 below the pointer.
    explorer.open_templates_menu({ menu->right() - 6, pointer.y + 66 });
    ASSERT_EQ(menu->level_count(), 2u);
    auto submenu = menu->level_rect(1);
    auto context = render_to(explorer, { 1280, 800 }, "explorer_context_menu.png");
    // Drawn as a panel of the surface colour with a shadow below it.
    auto const drawn = [&](ui::Image const& image, ui::Rect rect) {
        auto const x = static_cast<int>(rect.center().x);
        return close(image.pixel(x, static_cast<int>(rect.bottom - 3)), theme.surface)
            && image.pixel(x, static_cast<int>(rect.bottom + 3)).r < theme.surface.r - 0.01;
    };
    EXPECT_TRUE(drawn(context, submenu));

    explorer.open_view_menu();
    // The pointer taken from open_menu earlier is read again after the view menu opens, and must
    // now describe that menu.
    auto wide = menu->rect();
    auto view = render_to(explorer, { 1280, 800 }, "explorer_view_menu.png");
    EXPECT_TRUE(drawn(view, wide));

    render_to(explorer, { 700, 600 }, "explorer_menu_compact_base.png");
    explorer.open_view_menu();
    // The compact view menu holds more than ten top-level items.
    EXPECT_GT(menu->items(0).size(), 10u);
    render_to(explorer, { 700, 600 }, "explorer_view_menu_compact.png");

    // Grid mode is set directly on the state, and List is restored after Escape closes the sort
    // menu.
    explorer.mutable_state().view.view_mode = files::app::ViewMode::Grid;
    render_to(explorer, { 1280, 800 }, "explorer_menu_grid_base.png");
    explorer.open_sort_menu();
    render_to(explorer, { 1280, 800 }, "explorer_sort_menu.png");
    explorer.handle_event(ui::KeyPressed { ui::Key::Escape, {}, {}, false });
    EXPECT_EQ(explorer.open_menu(), nullptr);
    explorer.mutable_state().view.view_mode = files::app::ViewMode::List;

    // The properties sheet of a workspace video.
    auto& state = explorer.mutable_state();
    std::size_t video = 0;
    // A linear search by name; the assertion fails if launch.mp4 is not listed.
    while (video < state.location.entries.size() && state.location.entries[video].name != "launch.mp4")
        ++video;
    ASSERT_LT(video, state.location.entries.size());
    auto& entry = state.location.entries[video];
    // The video is given workspace data by hand. Its metadata and availability records carry the
    // same record id as the entry.
    entry.edit_workspace().record_id = collab::Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    entry.edit_workspace().content_hash = files::model::ContentHash { 0x3a, 0x7f, 0x09, 0xc2, 0x51, 0xe8, 0x44, 0x1d };
    files::model::FileMetadataRecord metadata;
    metadata.record_id = *entry.workspace().record_id;
    // 3,725,000 ms is 3725 seconds, that is, 1 hour, 2 minutes and 5 seconds.
    metadata.properties.duration_ms = 3'725'000;
    metadata.properties.codec = "h264";
    metadata.properties.container = "mp4";
    entry.edit_workspace().metadata = metadata;
    files::model::AvailabilityRecord availability;
    availability.record_id = *entry.workspace().record_id;
    availability.residency = files::model::ResidencyState::Resident;
    // 1,048,576 bytes is exactly 1 MiB.
    availability.resident_bytes = 1'048'576;
    entry.edit_workspace().availability = availability;
    // The selection is narrowed to the video before the properties sheet is opened.
    state.selection.select_only(video);
    explorer.open_properties();
    ASSERT_TRUE(state.sheet);
    render_to(explorer, { 1280, 800 }, "explorer_properties_video.png");
}

// The status pill floats over the bottom right corner. Scrolled to the end,
// the last row (and its date) or the last tile sits above it.
TEST(ExplorerPictures, TheStatusPillLeavesTheLastItemReadable)
{
    test_support::TempDir dir;
    // The suffixes 100 to 179 keep all 80 names the same length.
    for (int i = 0; i < 80; ++i)
        dir.write("shown/file-" + std::to_string(100 + i) + ".txt", "x");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    // The status is pinned so the pill is present in every picture.
    explorer.pin_status(true);
    auto& state = explorer.mutable_state();
    ASSERT_EQ(state.location.entries.size(), 80u);
    // The last entry in listing order is the one whose row or tile must clear the pill.
    std::string const last = state.location.entries.back().name;

    // Returns the first node labelled with the last entry's name, in pre-order, or null.
    std::function<ui::AccessNode const*(ui::AccessNode const&)> find = [&](ui::AccessNode const& node) {
        if (node.label == last)
            return &node;
        for (auto const& child : node.children) {
            if (auto const* found = find(child))
                return found;
        }
        return static_cast<ui::AccessNode const*>(nullptr);
    };
    struct Case {
        files::app::ViewMode mode;
        ui::Size size;
        char const* picture;
    };
    Case const cases[] = {
        { files::app::ViewMode::List, { 1280, 800 }, "explorer_pill_list_1280.png" },
        { files::app::ViewMode::List, { 800, 600 }, "explorer_pill_list_800.png" },
        { files::app::ViewMode::Grid, { 1280, 800 }, "explorer_pill_grid_1280.png" },
        { files::app::ViewMode::Grid, { 800, 600 }, "explorer_pill_grid_800.png" },
    };
    ui::StatusBubble bubble;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.picture);
        state.view.view_mode = c.mode;
        // A huge offset asks for the end of the listing, and layout is marked stale so the render
        // works from it. Afterwards the offset must still be positive, showing the view really
        // scrolled.
        state.presentation.scroll_offset->y = 1e9;
        explorer.set_needs_layout();
        auto image = render_to(explorer, c.size, c.picture);
        ASSERT_GT(state.presentation.scroll_offset->y, 0);
        // The pill's top is the window height minus the margin and the pill's height at scale 1.0.
        // For example, a pill 30 high with a margin of 12 in an 800-high window gives 758.
        double const pill_top
            = c.size.height - ui::StatusBubble::margin - bubble.pill_size(files::app::status_text(state), 1.0).height;
        auto tree = explorer.accessibility();
        auto const* node = find(tree);
        ASSERT_NE(node, nullptr);
        // The last item must end at or above the pill's top, and inside the window.
        EXPECT_LE(node->bounds.bottom, pill_top);
        EXPECT_LT(node->bounds.bottom, c.size.height);
    }
}
