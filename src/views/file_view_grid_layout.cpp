/*
 * Computes the grid view's tile size and column count, where each tile sits, the parts inside a
 * tile, and the proportional fit used for thumbnails. grid_metrics is the root: grid_tile_rect,
 * grid_content_height and the hit tester all take its GridMetrics, so a tile is found where it is
 * drawn. Every position starts 10·z from the content's top-left corner and steps by the tile size
 * plus the gap.
 */
#include "views/file_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace files::views {

namespace {

    constexpr double margin = 10;
    constexpr double min_shrunk_width = 132;
    constexpr double rounding_tolerance = 1e-9;

    double base_width(ItemScale s) { return 112 * s.z * s.u; }
    // Grows with z, and grows further only when the interface scale is above 1: z = 1, u = 1.5
    // gives 104 + 18 = 122.
    double base_height(ItemScale s) { return 104 * s.z + 36 * s.z * std::max(s.u - 1, 0.0); }
    double gap(ItemScale s) { return 16 * s.z * std::sqrt(s.u); }

}

double grid_label_font_size(ItemScale s) { return 13 * s.u; }

double grid_label_line_height(ItemScale s) { return 17 * s.u; }

double grid_label_block(ItemScale s) { return static_cast<double>(grid_label_lines) * grid_label_line_height(s); }

GridMetrics grid_metrics(double content_width, ItemScale s)
{
    GridMetrics grid;
    grid.gap = gap(s);
    double usable = std::max(content_width - 2 * margin * s.z, 0.0);
    double half = std::max((usable - grid.gap) / 2, 0.0);
    grid.width = base_width(s);
    grid.height = base_height(s);
    // Example z = 2, u = 1: content 440 leaves usable 400, gap 32, half 184; two base tiles need
    // 480 and 184 ≥ 132, so tiles shrink to 184 wide and min(208, 165.6) = 165.6 high, then gain
    // 51 − 34 = 17 to 182.6; columns = floor(432 / 216) = 2.
    if (usable < 2 * base_width(s) + grid.gap && half >= min_shrunk_width) {
        grid.width = half;
        grid.height = std::min(base_height(s), 0.9 * half);
    }
    // The base height holds one label line at the item scale; the label is
    // set at the interface scale instead, over all its lines.
    grid.height += grid_label_block(s) - grid_label_line_height(s) * s.z;
    double step = grid.width + grid.gap;
    grid.columns = 1;
    // A shrunk tile is exactly half of what remains, so the quotient is 2 up
    // to rounding; the tolerance keeps it from flooring to 1.
    if (step > 0)
        grid.columns = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::floor((usable + grid.gap) / step + rounding_tolerance)));
    return grid;
}

ui::Rect grid_tile_rect(std::size_t index, ui::Rect content, GridMetrics const& grid, ItemScale s)
{
    // grid_metrics never returns fewer than one column, so the modulo and division are defined for
    // its results.
    std::size_t column = index % grid.columns;
    std::size_t row = index / grid.columns;
    double left = content.left + margin * s.z + static_cast<double>(column) * (grid.width + grid.gap);
    double top = content.top + margin * s.z + static_cast<double>(row) * (grid.height + grid.gap);
    return { left, top, left + grid.width, top + grid.height };
}

double grid_content_height(std::size_t count, GridMetrics const& grid, ItemScale s)
{
    // Ceiling division; a count of 0 leaves only the top margin, and each row carries its trailing
    // gap.
    std::size_t rows = (count + grid.columns - 1) / grid.columns;
    return margin * s.z + static_cast<double>(rows) * (grid.height + grid.gap);
}

double grid_margin(ItemScale s) { return margin * s.z; }

double grid_preferred_width(ItemScale s) { return base_width(s) + 2 * margin * s.z; }

GridTileParts grid_tile_parts(ui::Rect tile, bool is_folder, double label_height, ItemScale s)
{
    double top_margin = 12 * s.z;
    // The band is what the tile leaves after 12·z above and the label plus 14·z below, at least 44
    // px but never over 59.8·z; min is applied last, so the cap wins when 59.8·z is below 44.
    double band = std::min(std::max(tile.height() - top_margin - label_height - 14 * s.z, 44.0), 59.8 * s.z);
    double side = is_folder ? std::min(band, 46 * s.z) : band;
    double band_top = tile.top + top_margin;
    double icon_left = tile.left + (tile.width() - side) / 2;
    double icon_top = band_top + (band - side) / 2;
    double label_top = band_top + band + 6 * s.z;
    // The inset shrinks from 8 px toward 0 in narrow tiles, so the picture stays at least as wide
    // as the band when the tile allows it.
    double picture_inset = std::min(8.0, std::max(0.0, (tile.width() - band) / 2));
    return {
        { icon_left, icon_top, icon_left + side, icon_top + side },
        { tile.left + picture_inset, band_top, tile.right - picture_inset, band_top + band },
        { tile.left + 5, label_top, std::max(tile.left + 5, tile.right - 5), label_top + label_height },
    };
}

ui::Rect fit_inside(ui::Size image, ui::Rect box)
{
    ui::Point centre = box.center();
    if (image.width <= 0 || image.height <= 0 || box.is_empty())
        return { centre.x, centre.y, centre.x, centre.y };
    // Example: a 200 × 100 image in a 50 × 50 box scales by min(0.25, 0.5) = 0.25 to 50 × 25,
    // centred vertically.
    double scale = std::min(box.width() / image.width, box.height() / image.height);
    double width = image.width * scale;
    double height = image.height * scale;
    return { centre.x - width / 2, centre.y - height / 2, centre.x + width / 2, centre.y + height / 2 };
}

ui::Rect grid_editor_rect(ui::Rect tile, ui::Rect label)
{
    return { tile.left + 6, label.top - 4, tile.right - 6, label.bottom + 6 };
}

}
