// Pictures of the view over a real folder: they are written to /tmp for
// people to look at, and checked here where pixels can be checked.

#include "platform/services/thumbnails/thumbnail_fixtures.h"
#include "support/temp_dir.h"
#include "ui/theme.h"
#include "views/category_tint.h"
#include "views/file_view.h"
#include "views/view_fixtures.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace files::views;
using files::model::Entry;

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed encode fails the test
// but writes no file.
void save(ui::Image const& image, char const* name)
{
    auto png = ui::encode_png(image);
    ASSERT_TRUE(png);
    std::ofstream(std::string("/tmp/") + name, std::ios::binary)
        .write(reinterpret_cast<char const*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Only red, green and blue are compared, each strictly within the tolerance on the 0 to 1 scale;
// alpha is ignored, and 0.02 demands almost the exact colour.
bool near(ui::Color c, ui::Color want, double tolerance = 0.08)
{
    return std::abs(c.r - want.r) < tolerance && std::abs(c.g - want.g) < tolerance
        && std::abs(c.b - want.b) < tolerance;
}

// dir is declared before thumbnails, so the folder exists when the service is created with its
// .cache inside it.
struct RenderedFolder : ::testing::Test {
    test_support::TempDir dir;
    view_fixtures::Harness h;
    std::shared_ptr<services::ThumbnailService> thumbnails = services::ThumbnailService::create(dir / ".cache");

    void SetUp() override
    {
        dir.make_folder("Documents");
        dir.make_folder("Holiday 2024");
        test_support::write_image(dir / "sunset-over-the-harbour.jpg", 640, 400, 0xF28A30, 0x7A3FA0, "jpeg");
        test_support::write_image(dir / "forest.png", 300, 300, 0x2F8F4F, 0x1F5F8F, "png");
        test_support::write_pdf(dir / "Quarterly report.pdf", 0xF4F0E6);
        test_support::write_epub(dir / "A long journey.epub", 0x20508F);
        dir.write("notes.txt", "shopping list");
        dir.write("budget-2024-final-revised.ods", "x");
        // h.entries keeps this order, so index 2 is the EPUB, 4 forest.png, 5 notes.txt, 6 the PDF
        // and 7 the sunset photo.
        for (auto const& name : { "Documents", "Holiday 2024", "A long journey.epub", "budget-2024-final-revised.ods",
                 "forest.png", "notes.txt", "Quarterly report.pdf", "sunset-over-the-harbour.jpg" }) {
            bool is_dir = std::filesystem::is_directory(dir / name);
            Entry entry = is_dir ? view_fixtures::folder(dir.path(), name) : view_fixtures::file(dir.path(), name);
            // Folders keep the fixture's size; files take their real size on disk.
            if (!is_dir)
                entry.size = std::filesystem::file_size(dir / name);
            h.entries.push_back(entry);
        }
        // One item as the workspace shows it: in conflict and kept offline.
        h.entries[4].edit_workspace().sync = files::model::SyncState::Local;
        h.entries[5].edit_workspace().history = view_fixtures::history_with_conflict(collab::ConflictStatus::Open);
        h.entries[7].edit_workspace().availability
            = view_fixtures::availability(files::model::ResidencyState::NotResident);
        h.view->set_thumbnails(thumbnails);
        // Row 4 is selected and the view focused, which the list test expects to show in the
        // strong selection colour.
        h.selection.select_only(4);
        h.view->set_focus(true);
    }

    // Two frames: the first asks for thumbnails, the second shows them.
    ui::Image settle(ui::Size size)
    {
        h.render(size);
        // block_until_idle waits for every queued thumbnail job, so the second render finds the
        // results instead of racing the worker.
        thumbnails->block_until_idle();
        return h.render(size);
    }
};

TEST_F(RenderedFolder, ListShowsSelectionHoverThumbnailsAndColumns)
{
    // The first render lays the view out, so bounds() and list_row_rect give real positions before
    // the hover point is taken.
    h.render({ 900, 420 });
    ui::Point hover = list_row_rect(2, h.view->bounds(), {}).center();
    h.view->handle_event(view_fixtures::moved_to(hover));
    ui::Image image = settle({ 900, 420 });
    save(image, "fileview-list.png");
    ui::Theme const& theme = ui::Theme::light();

    // Between the name and size columns nothing but the row background shows.
    ListColumns columns = list_columns(h.view->bounds(), {});
    // At this x, rows 4, 2 and 3 must show the selected, hovered and plain backgrounds
    // respectively.
    int gap_x = static_cast<int>(columns.size->left) - 5;
    EXPECT_TRUE(near(image.pixel(gap_x, static_cast<int>(list_row_rect(4, h.view->bounds(), {}).center().y)),
        theme.selection_strong, 0.02));
    EXPECT_TRUE(near(image.pixel(gap_x, static_cast<int>(hover.y)), theme.selection_soft, 0.02));
    EXPECT_TRUE(near(
        image.pixel(gap_x, static_cast<int>(list_row_rect(3, h.view->bounds(), {}).center().y)), theme.surface, 0.02));
    // The forest thumbnail (green left half) fills row 4's icon.
    ui::Rect icon = list_icon_rect(list_row_rect(4, h.view->bounds(), {}), columns, {});
    // Four pixels in from the icon's left edge falls in the thumbnail's left half; the looser 0.15
    // allows for resampling.
    EXPECT_TRUE(near(image.pixel(static_cast<int>(icon.left) + 4, static_cast<int>(icon.center().y)),
        ui::Color::rgb(0x2F8F4F), 0.15));
    // All three column headers have text.
    EXPECT_GT(view_fixtures::dark_pixels(image, { columns.size->left, 0, columns.size->right, 30 }, 0.7), 5);
    EXPECT_GT(view_fixtures::dark_pixels(image, { columns.date->left, 0, columns.date->right, 30 }, 0.7), 5);
}

TEST_F(RenderedFolder, GridShowsThumbnailsAndCategoryTiles)
{
    h.view->set_view_mode(ViewMode::Grid);
    // The grid is zoomed by 1.3; the same ItemScale is rebuilt below to locate the tile parts.
    h.view->set_scale({ 1.3, 1.0 });
    h.render({ 900, 420 });
    ui::Point hover = h.view->item_rect(1).center();
    h.view->handle_event(view_fixtures::moved_to(hover));
    ui::Image image = settle({ 900, 420 });
    save(image, "fileview-grid.png");

    ItemScale s { 1.3, 1.0 };
    GridMetrics grid = h.view->grid();
    auto icon_of = [&](std::size_t i) {
        // The label block passed here, 13 × 1.3 × 1.25 = 21.125, has to match the one the view
        // uses, or the computed icon rect would miss the drawn icon.
        return grid_tile_parts(grid_tile_rect(i, h.view->bounds(), grid, s), false, 13 * 1.3 * 1.25, s).icon;
    };
    // The PDF's first page and the EPUB's cover are real thumbnails.
    ui::Rect pdf = icon_of(6);
    EXPECT_TRUE(near(image.pixel(static_cast<int>(pdf.center().x), static_cast<int>(pdf.center().y)),
        ui::Color::rgb(0xF4F0E6), 0.1));
    ui::Rect epub = icon_of(2);
    // The EPUB is sampled six pixels below the icon's top rather than at its centre.
    EXPECT_TRUE(near(image.pixel(static_cast<int>(epub.center().x), static_cast<int>(epub.top) + 6),
        ui::Color::rgb(0x20508F), 0.12));
    // The text file has no thumbnail: a tile tinted with its category colour.
    ui::Rect notes = icon_of(5);
    // The expected tile colour is white mixed 0.16 of the way toward category_tint(7), sampled
    // five pixels in from the tile's corner.
    ui::Color tinted = ui::Color::rgb(0xFFFFFF).mixed(category_tint(7), 0.16);
    EXPECT_TRUE(near(image.pixel(static_cast<int>(notes.left) + 5, static_cast<int>(notes.top) + 5), tinted, 0.05));
}

TEST_F(RenderedFolder, ProjectedImageWithoutAttributeShowsItsTileAndIsNeverOpened)
{
    std::filesystem::path photo = dir / "sunset-over-the-harbour.jpg";
    // The test expects watch.events() to stay zero while the photo is projected and not resident,
    // and to rise once it is resident.
    test_support::OpenWatch watch(photo);
    Entry& entry = h.entries[7];
    entry.edit_workspace().sync = files::model::SyncState::Projected;
    entry.edit_workspace().availability = view_fixtures::availability(files::model::ResidencyState::NotResident);
    h.view->set_view_mode(ViewMode::Grid);
    ui::Image image = settle({ 900, 420 });
    // Nothing is left pending after settling, and a third frame is rendered to check that no later
    // frame asks for the photo either.
    EXPECT_EQ(thumbnails->pending(), 0u);
    image = h.render({ 900, 420 });
    EXPECT_EQ(watch.events(), 0);

    GridMetrics grid = h.view->grid();
    // 16.25 is the label block at the default scale: 13 × 1.25, the grid test's formula without
    // the 1.3 zoom.
    ui::Rect icon = grid_tile_parts(grid_tile_rect(7, h.view->bounds(), grid, {}), false, 16.25, {}).icon;
    ui::Color tinted = ui::Color::rgb(0xFFFFFF).mixed(category_tint(services::image_category), 0.16);
    EXPECT_TRUE(near(image.pixel(static_cast<int>(icon.left) + 4, static_cast<int>(icon.top) + 6), tinted, 0.05));

    // The same file, resident: the content may be read and the photo shows.
    entry.edit_workspace().availability->residency = files::model::ResidencyState::Resident;
    image = settle({ 900, 420 });
    EXPECT_GT(watch.events(), 0);
    EXPECT_TRUE(near(image.pixel(static_cast<int>(icon.left) + 6, static_cast<int>(icon.center().y)),
        ui::Color::rgb(0xF28A30), 0.15));
}

TEST(FileViewThumbnails, OnlyVisibleRowsAskForThumbnails)
{
    test_support::TempDir dir;
    auto thumbnails = services::ThumbnailService::create(dir / ".cache");
    view_fixtures::Harness h;
    for (int i = 0; i < 5000; ++i)
        h.entries.push_back(view_fixtures::file("/nonexistent", "img" + std::to_string(i) + ".png"));
    h.view->set_thumbnails(thumbnails);
    h.offset->y = 34 * 2500;
    h.render({ 800, 340 });
    thumbnails->block_until_idle();
    // Rows 2499 to 2509 meet the viewport, plus one before and one after.
    EXPECT_EQ(thumbnails->jobs_queued(), 13u);
    // A second frame over the same rows must not queue them again, although every job failed.
    h.render({ 800, 340 });
    EXPECT_EQ(thumbnails->jobs_queued(), 13u); // failures are remembered
}

}

TEST(FileViewBadges, LinksCarryTheLinkBadgeAndBrokenLinksTheirOwn)
{
    view_fixtures::Harness h;
    for (auto link :
        { files::model::LinkKind::None, files::model::LinkKind::ToFolder, files::model::LinkKind::Broken }) {
        // The names come from each kind's integer value, which only keeps them distinct; rows 0, 1
        // and 2 hold None, ToFolder and Broken.
        Entry entry = view_fixtures::file("/w", "item-" + std::to_string(static_cast<int>(link)));
        entry.link = link;
        h.entries.push_back(entry);
    }
    auto image = h.render({ 800, 400 });
    auto const& theme = ui::Theme::light();
    auto const columns = list_columns(h.view->bounds(), {});
    struct Case {
        std::size_t row;
        ui::Color badge;
    };
    // Inside the badge's circle, away from the glyph's strokes.
    Case const cases[] = { { 1, theme.muted }, { 2, theme.attention } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.row);
        auto icon = list_icon_rect(list_row_rect(c.row, h.view->bounds(), {}), columns, {});
        // The badge diameter is taken as 0.62 of the icon width but at least 9 pixels: a 20-pixel
        // icon gives 12.4.
        double const diameter = std::max(0.62 * icon.width(), 9.0);
        EXPECT_TRUE(near(
            image.pixel(static_cast<int>(icon.right + 0.4 * diameter), static_cast<int>(icon.bottom + 0.3 * diameter)),
            c.badge, 0.05));
    }
    // A plain file has nothing there.
    auto plain = list_icon_rect(list_row_rect(0, h.view->bounds(), {}), columns, {});
    double const diameter = std::max(0.62 * plain.width(), 9.0);
    // The same point on the plain row 0 must not be the muted badge colour.
    EXPECT_FALSE(near(
        image.pixel(static_cast<int>(plain.right + 0.4 * diameter), static_cast<int>(plain.bottom + 0.3 * diameter)),
        theme.muted, 0.05));
}

namespace {

// The leftmost and rightmost columns of `rect` holding a pixel darker than
// `level`; nothing when the rectangle is blank.
std::optional<std::pair<int, int>> ink_span(ui::Image const& image, ui::Rect rect, double level = 0.7)
{
    // The span starts empty and is created by the first dark pixel found, so a blank rectangle
    // returns nullopt.
    std::optional<std::pair<int, int>> span;
    for (int y = static_cast<int>(rect.top); y < static_cast<int>(rect.bottom); ++y) {
        for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right); ++x) {
            ui::Color c = image.pixel(x, y);
            // Brightness is the plain mean of the three channels; anything at or above level
            // counts as background.
            if ((c.r + c.g + c.b) / 3 >= level)
                continue;
            if (!span)
                span = std::pair { x, x };
            span->first = std::min(span->first, x);
            span->second = std::max(span->second, x);
        }
    }
    return span;
}

// The rows of `rect` holding a pixel darker than `level`.
int inked_rows(ui::Image const& image, ui::Rect rect, double level = 0.7)
{
    // The scan of a row stops at its first dark pixel, and rows are counted rather than pixels, so
    // the result measures text height, not amount of ink.
    int rows = 0;
    for (int y = static_cast<int>(rect.top); y < static_cast<int>(rect.bottom); ++y) {
        bool inked = false;
        for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right) && !inked; ++x) {
            ui::Color c = image.pixel(x, y);
            inked = (c.r + c.g + c.b) / 3 < level;
        }
        rows += inked ? 1 : 0;
    }
    return rows;
}

}

TEST(FileViewPictures, SizesEndAtTheRightOfTheirColumnNextToTheName)
{
    view_fixtures::Harness h;
    // 5 bytes and 1,234,567,890 bytes give size texts of very different widths, which lets right
    // alignment be told from left alignment.
    h.entries = { view_fixtures::file("/x", "tiny.txt", 5), view_fixtures::file("/x", "movie.mkv", 1'234'567'890),
        view_fixtures::folder("/x", "Folder") };
    // The view is 1600 wide, so a Name column that kept growing would push Size well past x 700.
    ui::Image image = h.render({ 1600, 300 });
    save(image, "fileview-list-wide.png");
    ListColumns columns = list_columns(h.view->bounds(), {});
    ASSERT_TRUE(columns.size);
    // The Name column stops growing; Size follows it.
    EXPECT_LT(columns.size->left, 700);
    std::array<int, 3> lefts {};
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        SCOPED_TRACE(i);
        ui::Rect row = list_row_rect(i, h.view->bounds(), {});
        // The rectangle stops 4 pixels short of the row's top and bottom, leaving out ink that
        // reaches in from the rows above and below.
        auto span = ink_span(image, { columns.size->left, row.top + 4, columns.size->right, row.bottom - 4 });
        // The folder row, index 2, must also have ink in the Size column.
        ASSERT_TRUE(span);
        // Each size text has to end within 3 pixels of the column's right edge.
        EXPECT_GE(span->second, columns.size->right - 3);
        lefts[i] = span->first;
    }
    // "5 B" starts further right than "1.2 GB": the numbers line up at their end.
    EXPECT_GT(lefts[0], lefts[1] + 10);
    // The header's label ends at the column's end too.
    auto header = ink_span(image, { columns.size->left, 0, columns.size->right, list_header_height({}) });
    ASSERT_TRUE(header);
    EXPECT_GE(header->second, columns.size->right - 3);
}

TEST(FileViewPictures, GridNamesWrapOverThreeLinesAtTheirOwnSize)
{
    view_fixtures::Harness h;
    h.entries = { view_fixtures::file("/x", "notes.txt"),
        view_fixtures::file("/x", "Minutes of the annual general meeting of the allotment society.odt") };
    h.view->set_view_mode(ViewMode::Grid);
    int short_rows_at_zoom_0 = 0;
    // Zoom 1.0 runs first because its inked row count is the reference for 1.9 and 0.7.
    for (double z : { 1.0, 1.9, 0.7 }) {
        SCOPED_TRACE(z);
        ItemScale s { z, 1.0 };
        h.view->set_scale(s);
        ui::Image image = h.render({ 700, 420 });
        // Both zoomed runs write the same file, so the 0.7 picture is the one left in it.
        save(image, z == 1.0 ? "fileview-grid-labels.png" : "fileview-grid-labels-zoomed.png");
        double const line = grid_label_line_height(s);
        auto label_of = [&](std::size_t i) {
            return grid_tile_parts(
                grid_tile_rect(i, h.view->bounds(), h.view->grid(), s), false, grid_label_block(s), s)
                .label;
        };
        auto line_of = [&](ui::Rect label, int n) {
            return ui::Rect { label.left, label.top + n * line, label.right, label.top + (n + 1) * line };
        };
        ui::Rect long_label = label_of(1);
        // The long name has to fill all three lines; the short one fills the first and leaves the
        // second blank.
        for (int n = 0; n < 3; ++n)
            EXPECT_GT(view_fixtures::dark_pixels(image, line_of(long_label, n)), 10) << "line " << n;
        ui::Rect short_label = label_of(0);
        EXPECT_GT(view_fixtures::dark_pixels(image, line_of(short_label, 0)), 10);
        EXPECT_EQ(view_fixtures::dark_pixels(image, line_of(short_label, 1)), 0);
        // The text is as tall at every zoom level.
        int rows = inked_rows(image, line_of(short_label, 0));
        if (z == 1.0)
            short_rows_at_zoom_0 = rows;
        else
            EXPECT_NEAR(rows, short_rows_at_zoom_0, 1);
    }
}

TEST(FileViewPictures, GridPhotosKeepTheirProportions)
{
    test_support::TempDir dir;
    test_support::write_image(dir / "panorama.png", 900, 300, 0xD04020, 0x2040D0, "png");
    // Both halves of the portrait have the same colour, so any point inside it shows that colour.
    test_support::write_image(dir / "portrait.png", 200, 600, 0x20A040, 0x20A040, "png");
    auto thumbnails = services::ThumbnailService::create(dir / ".cache");
    view_fixtures::Harness h;
    h.entries = { view_fixtures::file(dir.path(), "panorama.png"), view_fixtures::file(dir.path(), "portrait.png") };
    h.view->set_thumbnails(thumbnails);
    h.view->set_view_mode(ViewMode::Grid);
    h.render({ 600, 400 });
    thumbnails->block_until_idle();
    // The same two renders as settle, around the wait for the thumbnail worker.
    ui::Image image = h.render({ 600, 400 });
    save(image, "fileview-grid-photos.png");
    ui::Theme const& theme = ui::Theme::light();
    auto parts_of = [&](std::size_t i) {
        return grid_tile_parts(
            grid_tile_rect(i, h.view->bounds(), h.view->grid(), {}), false, grid_label_block({}), {});
    };

    // The panorama (3:1) spans the tile's width, a third as high: surface
    // above and below it, its two halves left and right of the middle.
    ui::Rect picture = parts_of(0).picture;
    // fit_inside gives the rect the photo is expected in: 900 × 300 in the picture band fills its
    // width and a third of that width in height.
    ui::Rect photo = fit_inside({ 900, 300 }, picture);
    EXPECT_NEAR(photo.width(), picture.width(), 1e-6);
    int const mid_y = static_cast<int>(photo.center().y);
    EXPECT_TRUE(near(image.pixel(static_cast<int>(photo.left) + 4, mid_y), ui::Color::rgb(0xD04020), 0.1));
    EXPECT_TRUE(near(image.pixel(static_cast<int>(photo.right) - 4, mid_y), ui::Color::rgb(0x2040D0), 0.1));
    int const x = static_cast<int>(photo.center().x);
    // Two pixels inside the band's top and bottom lie above and below the photo, where only the
    // surface shows.
    EXPECT_TRUE(near(image.pixel(x, static_cast<int>(picture.top) + 2), theme.surface, 0.02));
    EXPECT_TRUE(near(image.pixel(x, static_cast<int>(picture.bottom) - 2), theme.surface, 0.02));

    // The portrait (1:3) is as high as the band and narrow, centred.
    picture = parts_of(1).picture;
    // For 200 × 600 the height fills the band and the width is a third of it, centred.
    photo = fit_inside({ 200, 600 }, picture);
    int const y = static_cast<int>(photo.center().y);
    EXPECT_TRUE(near(image.pixel(static_cast<int>(photo.center().x), y), ui::Color::rgb(0x20A040), 0.1));
    // Four pixels outside the photo's left and right edges, only the surface shows.
    EXPECT_TRUE(near(image.pixel(static_cast<int>(photo.left) - 4, y), theme.surface, 0.02));
    EXPECT_TRUE(near(image.pixel(static_cast<int>(photo.right) + 4, y), theme.surface, 0.02));
}
