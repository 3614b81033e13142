// The file view reads the explorer's listing; whatever replaces or reorders
// that listing between two frames (a header click, the periodic re-read, a
// navigation) must be what the next frame and the accessibility tree show,
// never storage that was let go of.

#include "app/file_explorer_widget.h"
#include "app/window_geometry.h"
#include "support/explorer_environment.h"
#include "support/temp_dir.h"
#include "ui/offscreen_renderer.h"
#include "ui/painter.h"
#include "ui/text_renderer.h"
#include "ui/theme.h"
#include "views/file_view_geometry.h"

#include <chrono>
#include <fstream>

#include <cairo.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr ui::Size window { 1280, 800 };

void render(files::app::FileExplorerWidget& explorer)
{
    ui::RenderOptions options;
    options.size = window;
    ASSERT_TRUE(ui::OffscreenRenderer::render_resilient(explorer, options));
}

// One frame as the window's host runs it: sync, a layout only when the tree
// asks for one, then drawing.
void host_frame(files::app::FileExplorerWidget& explorer, ui::Clock::time_point now)
{
    static ui::TextRenderer text;
    ui::FrameContext frame { now, 1.0, false };
    explorer.sync(frame);
    auto bounds = ui::Rect::from_size({ 0, 0 }, window);
    if (explorer.needs_layout()) {
        explorer.set_needs_layout(false);
        ui::LayoutContext layout { text, frame };
        explorer.build_layout(bounds, layout);
        explorer.apply_layout(bounds);
    }
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(window.width), static_cast<int>(window.height));
    cairo_t* cr = cairo_create(surface);
    {
        ui::Painter painter(cr, text, ui::Theme::light());
        explorer.draw(painter);
        explorer.draw_overlay(painter);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The labels of the rows the file view publishes, in order.
std::vector<std::string> row_labels(files::app::FileExplorerWidget const& explorer)
{
    std::vector<std::string> labels;
    auto visit = [&](auto const& self, ui::AccessNode const& node) -> void {
        if (node.id.rfind("file_row:", 0) == 0)
            labels.push_back(node.label);
        for (auto const& child : node.children)
            self(self, child);
    };
    visit(visit, explorer.accessibility());
    return labels;
}

std::vector<std::string> listed_names(files::app::FileExplorerWidget const& explorer)
{
    std::vector<std::string> names;
    for (auto const& entry : explorer.state().location.entries)
        names.push_back(entry.name);
    return names;
}

void click(files::app::FileExplorerWidget& explorer, ui::Point at)
{
    explorer.handle_event(ui::PointerMoved { at, {} });
    explorer.handle_event(ui::PointerPressed { at, ui::PointerButton::Primary, {}, 1 });
    explorer.handle_event(ui::PointerReleased { at, ui::PointerButton::Primary, {} });
}

// The middle of a list header column, in window coordinates.
ui::Point header_point(files::app::FileExplorerWidget const& explorer, files::model::SortKey key)
{
    auto content = *explorer.state().presentation.content_rect;
    files::views::ItemScale scale { files::app::item_scale(explorer.state().view.zoom_level), 1.0 };
    auto columns = files::views::list_columns(content, scale);
    files::views::ColumnSpan span = columns.name;
    if (key == files::model::SortKey::Size)
        span = *columns.size;
    else if (key == files::model::SortKey::Modified)
        span = *columns.date;
    double y = files::views::list_header_top(content, explorer.state().presentation.viewport_rect)
        + files::views::list_header_height(scale) / 2;
    return { (span.left + span.right) / 2, y };
}

struct FolderWithSubfolders {
    test_support::TempDir dir;
    FolderWithSubfolders()
    {
        for (auto name : { "a", "b", "c" })
            dir.make_folder(std::string("shown/") + name);
        dir.write("shown/large.txt", std::string(3000, 'x'));
        dir.write("shown/medium.txt", std::string(200, 'x'));
        dir.write("shown/small.txt", "x");
    }
    fs::path shown() const { return dir / "shown"; }
};

}

TEST(ExplorerListingChange, EveryHeaderClickIsDrawnFromTheListingItMade)
{
    using files::model::SortKey;
    for (auto mode : { files::app::ViewMode::List, files::app::ViewMode::Grid }) {
        SCOPED_TRACE(mode == files::app::ViewMode::List ? "list" : "grid");
        FolderWithSubfolders folder;
        files::app::FileExplorerWidget explorer(test_support::explorer_environment(folder.dir, folder.shown()));
        render(explorer);
        // The header is clicked in the list; grid then shows the order it set.
        for (auto key : { SortKey::Size, SortKey::Size, SortKey::Modified, SortKey::Name, SortKey::Name }) {
            click(explorer, header_point(explorer, key));
            EXPECT_EQ(explorer.state().view.sort_key, key);
            // Asked before any new layout, as the endpoint may.
            EXPECT_EQ(row_labels(explorer), listed_names(explorer));
            render(explorer);
            EXPECT_EQ(row_labels(explorer), listed_names(explorer));
        }
        EXPECT_EQ(explorer.state().view.sort_key, SortKey::Name);
        explorer.mutable_state().view.view_mode = mode;
        render(explorer);
        EXPECT_EQ(row_labels(explorer), listed_names(explorer));
    }
}

TEST(ExplorerListingChange, AFileChangingOnDiskIsDrawnFromTheNewListing)
{
    for (auto key : { files::model::SortKey::Name, files::model::SortKey::Size }) {
        SCOPED_TRACE(key == files::model::SortKey::Name ? "by name" : "by size");
        FolderWithSubfolders folder;
        files::app::FileExplorerWidget explorer(test_support::explorer_environment(folder.dir, folder.shown()));
        render(explorer);
        click(explorer, header_point(explorer, key));
        auto now = ui::Clock::now();
        host_frame(explorer, now);
        auto const before = explorer.state().location.entries.data();

        std::ofstream(folder.shown() / "small.txt", std::ios::app) << "more";
        folder.dir.write("shown/new.txt", "new");
        // The frames past the refresh deadline re-read the folder; the first
        // of them draws what the re-read found.
        for (int i = 0; i < 3; ++i) {
            now = std::max(now, explorer.state().location.next_refresh_at) + std::chrono::milliseconds(20);
            host_frame(explorer, now);
        }
        ASSERT_NE(explorer.state().location.entries.data(), before) << "the re-read should have replaced the listing";
        auto labels = row_labels(explorer);
        EXPECT_EQ(labels, listed_names(explorer));
        EXPECT_NE(std::find(labels.begin(), labels.end(), "new.txt"), labels.end());
    }
}

TEST(ExplorerListingChange, ALayoutIsAskedForWhenTheListingIsReplaced)
{
    FolderWithSubfolders folder;
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(folder.dir, folder.shown()));
    render(explorer);
    ASSERT_FALSE(explorer.needs_layout());
    // Unchanged: nothing to lay out again, so an idle window stays idle.
    explorer.sync(ui::FrameContext { ui::Clock::now(), 1.0, false });
    EXPECT_FALSE(explorer.needs_layout());

    explorer.mutable_state().location.entries.erase(explorer.mutable_state().location.entries.begin());
    explorer.mutable_state().location.entries.shrink_to_fit();
    explorer.sync(ui::FrameContext { ui::Clock::now(), 1.0, false });
    EXPECT_TRUE(explorer.needs_layout());
}
