/*
 * Checks the pure layout functions behind the file view's drawing and hit testing, with numbers
 * traced at the default scale. At that scale the list header is 30 px and rows are 34 px, and grid
 * tiles are 112 × 138 px with 16 px gaps and a 10 px margin. List, grid and picture tests build
 * rectangles from a content rectangle and an ItemScale. The hit and visible-range tests pass the
 * same inputs through a HitContext, whose optional third rect decides where the header sticks.
 */
#include "views/file_view_geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace files::views;
using files::model::SortKey;

constexpr double eps = 1e-9;
// A tile holds three label lines of 17 px (at u = 1) where the base height
// holds one of 17·z.
constexpr double two_more_lines = 2 * 17;
// For example, at z = 1.9 this is 17 · (3 − 1.9) = 18.7.
double label_lines_beyond_base(double z) { return 17 * (3 - z); }

ui::Rect content_of_width(double width) { return { 0, 0, width, 1000 }; }

// Header and row heights are 30 and 34 times z·u. Rows start below the header and keep the
// content's sides, and the content height adds 6 px after the last row: 30 + 10·34 + 6 = 376.
TEST(ListGeometry, RowAndHeaderHeightsFollowTheItemScale)
{
    struct Case {
        double z;
        double u;
        double header;
        double row;
    };
    Case const cases[] = { { 1.0, 1.0, 30, 34 }, { 1.9, 1.0, 57, 64.6 }, { 0.7, 1.0, 21, 23.8 }, { 1.0, 2.0, 60, 68 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "z=" << c.z << " u=" << c.u);
        ItemScale s { c.z, c.u };
        EXPECT_NEAR(list_header_height(s), c.header, eps);
        EXPECT_NEAR(list_row_height(s), c.row, eps);
        ui::Rect row2 = list_row_rect(2, { 5, 100, 405, 900 }, s);
        EXPECT_NEAR(row2.top, 100 + c.header + 2 * c.row, eps);
        EXPECT_NEAR(row2.height(), c.row, eps);
        EXPECT_EQ(row2.left, 5);
        EXPECT_EQ(row2.right, 405);
        EXPECT_NEAR(list_content_height(10, s), c.header + 10 * c.row + 6, eps);
    }
}

// Columns are laid out right to left from a 10 px margin: Modified 158 px, a 10 px gap, Size 96
// px, another gap, and Name takes the rest from x = 10.
TEST(ListGeometry, ColumnsAppearPastTheirWidthThresholds)
{
    struct Case {
        double width;
        bool size;
        bool modified;
    };
    Case const cases[] = { { 340, false, false }, { 341, true, false }, { 560, true, false }, { 561, true, true } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.width);
        ListColumns columns = list_columns(content_of_width(c.width), {});
        EXPECT_EQ(columns.size.has_value(), c.size);
        EXPECT_EQ(columns.date.has_value(), c.modified);
        EXPECT_EQ(columns.name.left, 10);
    }
    ListColumns all = list_columns(content_of_width(800), {});
    EXPECT_EQ(all.date->right, 790);
    EXPECT_EQ(all.date->left, 790 - 158);
    EXPECT_EQ(all.size->right, 790 - 158 - 10);
    EXPECT_EQ(all.size->left, 790 - 158 - 10 - 96);
    EXPECT_EQ(all.name.right, all.size->left - 10);
    EXPECT_EQ(list_columns(content_of_width(200), {}).name.right, 190);
}

// At 854 px Name ends at 854 − 10 − 158 − 10 − 96 − 10 = 570, exactly its cap of 10 + 560. One
// pixel narrower, it shrinks to 569.
TEST(ListGeometry, WideListsKeepSizeAndDateNextToTheName)
{
    struct Case {
        double width;
        double z;
        double name_right;
    };
    // Name stops at 560·z; Size and Modified follow it, 10·z apart.
    Case const cases[] = {
        { 1680, 1.0, 570 },
        { 1920, 1.0, 570 },
        { 1680, 1.9, 19 + 560 * 1.9 },
        { 854, 1.0, 570 }, // the Name column just reaches its cap: nothing moves
        { 853, 1.0, 569 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at z=" << c.z);
        ItemScale s { c.z, 1.0 };
        ListColumns columns = list_columns(content_of_width(c.width), s);
        ASSERT_TRUE(columns.size && columns.date);
        EXPECT_NEAR(columns.name.right, c.name_right, 1e-9);
        EXPECT_NEAR(columns.size->left, columns.name.right + 10 * c.z, 1e-9);
        EXPECT_NEAR(columns.size->right - columns.size->left, 96 * c.z, 1e-9);
        EXPECT_NEAR(columns.date->left, columns.size->right + 10 * c.z, 1e-9);
        EXPECT_NEAR(columns.date->right - columns.date->left, 158 * c.z, 1e-9);
    }
    // The header hits follow the columns, and the free space right of them hits none.
    HitContext context { ViewMode::List, content_of_width(1680), std::nullopt, 3, {} };
    // At 1680 px Modified spans 686 to 844. x = 1500 is header without a column, reported as
    // HitHeader with no key.
    EXPECT_EQ(hit_test({ 700, 10 }, context), Hit(HitHeader { SortKey::Modified }));
    EXPECT_EQ(hit_test({ 1500, 10 }, context), Hit(HitHeader {}));
}

// The Trash shows where items came from and when they were deleted: Original
// Location between the name and the size once there is room, the deletion
// date in the date column; each header sorts by its own order.
TEST(ListGeometry, TrashColumnsOrderByOriginAndDeletion)
{
    // Sort keys of the header columns, left to right, for one width and column set.
    auto keys = [](double width, ColumnSet set) {
        std::vector<SortKey> shown;
        for (auto const& header : header_columns(list_columns(content_of_width(width), {}, set), set))
            shown.push_back(header.key);
        return shown;
    };
    EXPECT_EQ(keys(1280, ColumnSet::Folder), (std::vector { SortKey::Name, SortKey::Size, SortKey::Modified }));
    EXPECT_EQ(keys(1280, ColumnSet::Trash),
        (std::vector { SortKey::Name, SortKey::Origin, SortKey::Size, SortKey::Deleted }));
    EXPECT_EQ(keys(800, ColumnSet::Trash), (std::vector { SortKey::Name, SortKey::Size, SortKey::Deleted }));

    ListColumns columns = list_columns(content_of_width(1280), {}, ColumnSet::Trash);
    ASSERT_TRUE(columns.origin && columns.size && columns.date);
    EXPECT_NEAR(columns.origin->right - columns.origin->left, 220, eps);
    EXPECT_NEAR(columns.size->left, columns.origin->right + 10, eps);
    EXPECT_LE(columns.name.right, columns.origin->left - 10 + eps);
    HitContext context { ViewMode::List, content_of_width(1280), std::nullopt, 3, {}, ColumnSet::Trash };
    EXPECT_EQ(hit_test({ columns.origin->left + 1, 10 }, context), Hit(HitHeader { SortKey::Origin }));
    EXPECT_EQ(hit_test({ columns.date->left + 1, 10 }, context), Hit(HitHeader { SortKey::Deleted }));
}

// Row 0 spans y 30 to 64. The 18 px icon sits 4 px inside Name and is centred on the row at 47.
// The label starts 12 px after the icon and stops 12 px short of Name's right edge. With padding 6
// the editor starts 6 px left of the label and keeps 2 px off the row's top and bottom.
TEST(ListGeometry, IconLabelAndEditorRectangles)
{
    ItemScale s {};
    ui::Rect content = content_of_width(800);
    ListColumns columns = list_columns(content, s);
    ui::Rect row = list_row_rect(0, content, s);
    ui::Rect icon = list_icon_rect(row, columns, s);
    EXPECT_EQ(icon, (ui::Rect { 14, 38, 32, 56 }));
    ui::Rect label = list_label_rect(row, icon, columns);
    EXPECT_EQ(label.left, 44);
    EXPECT_EQ(label.right, columns.name.right - 12);
    EXPECT_EQ(list_editor_rect(row, label, columns, 6), (ui::Rect { 38, 32, columns.name.right - 4, 62 }));
    // A Name column narrower than the label's start leaves no room, never a negative width.
    ListColumns narrow = list_columns(content_of_width(30), s);
    // At 30 px Name ends at 20, left of the label's start at 44.
    EXPECT_EQ(list_label_rect(row, list_icon_rect(row, narrow, s), narrow).width(), 0);
}

// Usable width is the content less 10·z on each side, and n tiles need n − 1 gaps. At z = 1 that
// gives floor((usable + 16) / 128) columns: 1260 px makes 9, and zero width still gives 1. When
// two full tiles do not fit, shrunk tiles may share the space, as at z = 1.9.
TEST(GridGeometry, TileSizeAndColumnCountByWidth)
{
    struct Case {
        double width;
        double z;
        double tile_width;
        double tile_height;
        std::size_t columns;
    };
    Case const cases[] = {
        { 250, 1.0, 112, 104 + two_more_lines, 1 }, // two base tiles need 240; (230-16)/2 = 107 < 132
        { 259, 1.0, 112, 104 + two_more_lines, 1 }, // usable 239 < 240; 111.5 < 132
        { 283, 1.0, 112, 104 + two_more_lines, 2 }, { 290, 1.0, 112, 104 + two_more_lines, 2 },
        { 300, 1.0, 112, 104 + two_more_lines, 2 }, // floor(296 / 128) = 2
        { 400, 1.9, 165.8, 149.22 + label_lines_beyond_base(1.9), 2 }, // shrunk: 362 < 456, (362 - 30.4)/2 = 165.8
        { 1280, 1.0, 112, 104 + two_more_lines, 9 }, { 0, 1.0, 112, 104 + two_more_lines, 1 },
        { 1280, 0.7, 78.4, 72.8 + label_lines_beyond_base(0.7), 14 }, // the label lines do not shrink with the zoom
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at z=" << c.z);
        GridMetrics grid = grid_metrics(c.width, { c.z, 1.0 });
        EXPECT_NEAR(grid.width, c.tile_width, 1e-6);
        EXPECT_NEAR(grid.height, c.tile_height, 1e-6);
        EXPECT_EQ(grid.columns, c.columns);
    }
}

// Tiles start 10 px from the content's left and top. Index 3 is column 1, row 1, offset by one
// tile plus gap each way. Height is the top margin plus each row and its gap: 3 items are 2 rows,
// 10 + 2·(138 + 16) = 318.
TEST(GridGeometry, TilesContentHeightAndPreferredWidth)
{
    ItemScale s {};
    GridMetrics grid = grid_metrics(300, s);
    ui::Rect content { 0, 50, 300, 2000 };
    double const height = 104 + two_more_lines;
    EXPECT_EQ(grid_tile_rect(0, content, grid, s), (ui::Rect { 10, 60, 122, 60 + height }));
    EXPECT_EQ(grid_tile_rect(3, content, grid, s), (ui::Rect { 138, 60 + height + 16, 250, 60 + 2 * height + 16 }));
    EXPECT_EQ(grid_content_height(3, grid, s), 10 + 2 * (height + 16));
    EXPECT_EQ(grid_content_height(0, grid, s), 10);
    EXPECT_EQ(grid_preferred_width(s), 132);
    // A wider interface scale grows the tile height, the label lines and the gap.
    GridMetrics scaled = grid_metrics(1000, { 1.0, 2.0 });
    // The gap grows by √u, not by u.
    EXPECT_NEAR(scaled.height, 140 + 2 * two_more_lines, eps);
    EXPECT_NEAR(scaled.gap, 16 * std::sqrt(2.0), eps);
}

TEST(GridGeometry, TileIconBandAndLabel)
{
    ItemScale s {};
    ui::Rect tile { 10, 10, 122, 114 };
    // In a 112 × 104 tile the band is centred sideways and starts 12 px below the top, and the
    // label starts 6 px below the band. A folder's 46 px icon keeps the file icon's vertical
    // centre. The editor sits 6 px inside the tile's sides, from 4 px above the label to 6 px
    // below it.
    GridTileParts file = grid_tile_parts(tile, false, 16, s);
    // band = min(max(104 - 12 - 16 - 14, 44), 59.8) = 59.8
    EXPECT_NEAR(file.icon.width(), 59.8, eps);
    EXPECT_NEAR(file.icon.top, 22, eps);
    EXPECT_NEAR(file.icon.left, 10 + (112 - 59.8) / 2, eps);
    EXPECT_NEAR(file.label.top, 22 + 59.8 + 6, eps);
    EXPECT_EQ(file.label.width(), 102);
    GridTileParts folder = grid_tile_parts(tile, true, 16, s);
    EXPECT_NEAR(folder.icon.width(), 46, eps);
    EXPECT_NEAR(folder.icon.center().y, file.icon.center().y, eps);
    EXPECT_EQ(grid_editor_rect(tile, file.label), (ui::Rect { 16, file.label.top - 4, 116, file.label.bottom + 6 }));
    // A short tile keeps a 44 px band.
    EXPECT_NEAR(grid_tile_parts({ 0, 0, 112, 60 }, false, 16, s).icon.height(), 44, eps);
}

// The two added label lines come with extra tile height, so the band is unchanged. In every case
// here it reaches its 59.8·z cap, and the 44 px floor only matters in short tiles.
TEST(GridGeometry, ThreeLineLabelKeepsTheIconBandAndTheTextSize)
{
    struct Case {
        double z;
        double u;
        double band;
    };
    // The band is what a one-line tile gives it: min(max(h - 12z - 17u - 14z, 44), 59.8z).
    Case const cases[] = { { 1.0, 1.0, 59.8 }, { 1.9, 1.0, 59.8 * 1.9 }, { 0.7, 1.0, 59.8 * 0.7 }, { 1.0, 2.0, 59.8 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "z=" << c.z << " u=" << c.u);
        ItemScale s { c.z, c.u };
        EXPECT_NEAR(grid_label_font_size(s), 13 * c.u, eps);
        EXPECT_NEAR(grid_label_block(s), 3 * 17 * c.u, eps);
        GridMetrics grid = grid_metrics(1000, s);
        ui::Rect tile = grid_tile_rect(0, { 0, 0, 1000, 2000 }, grid, s);
        GridTileParts parts = grid_tile_parts(tile, false, grid_label_block(s), s);
        EXPECT_NEAR(parts.icon.height(), c.band, 1e-6);
        // All three lines fit inside the tile, below the band.
        EXPECT_NEAR(parts.label.height(), 3 * 17 * c.u, eps);
        EXPECT_LE(parts.label.bottom, tile.bottom + eps);
        EXPECT_GE(parts.label.top, parts.icon.bottom);
        // Pictures may use the tile's width, less 8 px each side, at the band's height.
        EXPECT_EQ(parts.picture.left, tile.left + 8);
        EXPECT_EQ(parts.picture.right, tile.right - 8);
        EXPECT_NEAR(parts.picture.height(), c.band, 1e-6);
    }
}

// fit_inside scales up or down to the largest whole fit and centres the result. 640 × 200 becomes
// 96 × 30, 15 px down. 4 × 4 grows to 60 × 60. A 0 × 0 image collapses to the box centre, (58,
// 50).
TEST(GridGeometry, PicturesFitWholeInTheirBox)
{
    struct Case {
        char const* name;
        ui::Size image;
        ui::Rect fitted;
    };
    ui::Rect box { 10, 20, 106, 80 }; // 96 x 60
    Case const cases[] = {
        { "wide panorama", { 640, 200 }, { 10, 35, 106, 65 } },
        { "tall portrait", { 200, 600 }, { 48, 20, 68, 80 } },
        { "same proportions", { 960, 600 }, box },
        { "tiny square", { 4, 4 }, { 28, 20, 88, 80 } },
        { "empty", { 0, 0 }, { 58, 50, 58, 50 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Rect fitted = fit_inside(c.image, box);
        EXPECT_NEAR(fitted.left, c.fitted.left, 1e-9);
        EXPECT_NEAR(fitted.top, c.fitted.top, 1e-9);
        EXPECT_NEAR(fitted.right, c.fitted.right, 1e-9);
        EXPECT_NEAR(fitted.bottom, c.fitted.bottom, 1e-9);
    }
}

// The header covers y 0 to just under 30, and the gap between Name and Size is header with no key.
// Rows are half-open, so row 4 ends just before 200. x = 800 is outside.
TEST(HitTest, ListHeaderRowsAndOutside)
{
    HitContext c { ViewMode::List, { 0, 0, 800, 2000 }, std::nullopt, 5, {} };
    ListColumns columns = list_columns(c.content, c.scale);
    struct Case {
        char const* what;
        ui::Point point;
        Hit hit;
    };
    Case const cases[] = {
        { "name header", { 20, 10 }, HitHeader { SortKey::Name } },
        { "size header", { columns.size->left + 1, 29 }, HitHeader { SortKey::Size } },
        { "modified header", { 789, 0 }, HitHeader { SortKey::Modified } },
        { "header gap", { columns.size->left - 5, 10 }, HitHeader {} },
        { "first row", { 400, 30 }, HitEntry { 0 } },
        { "last row", { 400, 30 + 5 * 34 - 0.5 }, HitEntry { 4 } },
        { "below the rows", { 400, 30 + 5 * 34 }, HitNothing {} },
        { "left of the view", { -1, 40 }, HitNothing {} },
        { "right of the view", { 800, 40 }, HitNothing {} },
        { "above the view", { 10, -1 }, HitNothing {} },
    };
    for (auto const& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(hit_test(k.point, c), k.hit);
    }
}

// The third rect starts at y 500, so y 510 hits the Name header over row 14. y 531 hits row (531 −
// 30) / 34 = 14.7, truncated to 14.
TEST(HitTest, StickyHeaderCoversTheRowsBeneathItWhenScrolled)
{
    HitContext c { ViewMode::List, { 0, 0, 800, 4000 }, ui::Rect { 0, 500, 800, 900 }, 100, {} };
    EXPECT_EQ(hit_test({ 20, 510 }, c), Hit { HitHeader { SortKey::Name } });
    EXPECT_EQ(hit_test({ 20, 531 }, c), Hit { HitEntry { static_cast<std::size_t>((531 - 30) / 34) } });
}

// Tile 0 spans x 10 to 122 and y 10 to 148, its corner included. Column 1 spans 138 to 250, and
// row 1 starts at 164. So (200, 174) would be index 3, which does not exist.
TEST(HitTest, GridTilesGapsAndPastTheLastItem)
{
    HitContext c { ViewMode::Grid, { 0, 0, 300, 2000 }, std::nullopt, 3, {} };
    struct Case {
        char const* what;
        ui::Point point;
        Hit hit;
    };
    Case const cases[] = {
        { "first tile", { 10, 10 }, HitEntry { 0 } },
        { "second tile", { 200, 100 }, HitEntry { 1 } },
        { "horizontal gap", { 125, 50 }, HitNothing {} },
        // Tiles are 104 + 34 px high (three label lines), 16 px apart.
        { "vertical gap", { 50, 152 }, HitNothing {} },
        { "second row", { 50, 174 }, HitEntry { 2 } },
        { "past the last item", { 200, 174 }, HitNothing {} },
        { "right of the columns", { 270, 50 }, HitNothing {} },
        { "top margin", { 50, 5 }, HitNothing {} },
    };
    for (auto const& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(hit_test(k.point, c), k.hit);
    }
}

TEST(VisibleRange, OnlyRowsMeetingTheClipPlusOneEachSide)
{
    HitContext list { ViewMode::List, { 0, 0, 800, 3'400'036 }, std::nullopt, 100'000, {} };
    // Rows 1469 to 1493 meet [50000, 50800); one more each side.
    IndexRange range = visible_range(list, { 0, 50'000, 800, 50'800 });
    EXPECT_EQ(range.first, 1468u);
    EXPECT_EQ(range.last, 1495u);
    EXPECT_TRUE(visible_range(list, { 0, 3'500'000, 800, 3'500'800 }).empty());
    EXPECT_EQ(visible_range(list, { 0, 0, 800, 100 }).first, 0u);

    HitContext grid { ViewMode::Grid, { 0, 0, 300, 100'000 }, std::nullopt, 7, {} };
    IndexRange tiles = visible_range(grid, { 0, 0, 300, 100 });
    EXPECT_EQ(tiles.first, 0u);
    // Rows 0 and 1, two tiles each, are indices 0 to 3, so last is 4.
    EXPECT_EQ(tiles.last, 4u); // row 0 meets the clip, row 1 is the margin; two columns
}

}
