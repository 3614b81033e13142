/*
 * Maps a point in content coordinates to a header column, an entry index or nothing, and finds the
 * index range worth drawing for a clip. Both repeat the layout arithmetic (list rows under a
 * header, grid tiles stepping from a 10·z margin), so a hit lands on what was drawn there.
 */
#include "views/file_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace files::views {

namespace {

    Hit hit_list_header(ui::Point point, HitContext const& c)
    {
        for (auto const& header : header_columns(list_columns(c.content, c.scale, c.columns), c.columns)) {
            if (header.span.contains(point.x))
                return HitHeader { header.key };
        }
        // A point in the header's margins or column gaps still hits the header, only with no
        // column to sort by.
        return HitHeader {};
    }

    Hit hit_list(ui::Point point, HitContext const& c)
    {
        double header = list_header_height(c.scale);
        double header_top = list_header_top(c.content, c.clip);
        // The header band follows the clip's top once scrolled, and it is tested first so a sticky
        // header covers the rows beneath it.
        if (point.y >= header_top && point.y < header_top + header)
            return hit_list_header(point, c);
        // Rows stay where list_row_rect puts them whatever the scroll: with z = u = 1, a point 100
        // below the content top is 70 into the rows, and floor(70 / 34) gives row 2.
        double offset = point.y - c.content.top - header;
        if (offset < 0)
            return HitNothing {};
        auto row = static_cast<std::size_t>(std::floor(offset / list_row_height(c.scale)));
        if (row < c.count)
            return HitEntry { row };
        return HitNothing {};
    }

    Hit hit_grid(ui::Point point, HitContext const& c)
    {
        GridMetrics grid = grid_metrics(c.content.width(), c.scale);
        double x = point.x - c.content.left - 10 * c.scale.z;
        double y = point.y - c.content.top - 10 * c.scale.z;
        if (x < 0 || y < 0)
            return HitNothing {};
        double step_x = grid.width + grid.gap;
        double step_y = grid.height + grid.gap;
        double column = std::floor(x / step_x);
        double row = std::floor(y / step_y);
        // In the gap between tiles.
        if (x - column * step_x >= grid.width || y - row * step_y >= grid.height)
            return HitNothing {};
        // Points to the right of the last column, in width too narrow for another tile, hit
        // nothing.
        if (column >= static_cast<double>(grid.columns))
            return HitNothing {};
        double index = row * static_cast<double>(grid.columns) + column;
        if (index >= static_cast<double>(c.count))
            return HitNothing {};
        return HitEntry { static_cast<std::size_t>(index) };
    }

}

Hit hit_test(ui::Point point, HitContext const& c)
{
    // No bottom bound is needed here; positions past the last row or tile already give nothing.
    if (point.x < c.content.left || point.x >= c.content.right || point.y < c.content.top)
        return HitNothing {};
    switch (c.mode) {
    case ViewMode::List:
        return hit_list(point, c);
    case ViewMode::Grid:
        return hit_grid(point, c);
    }
    return HitNothing {};
}

IndexRange visible_range(HitContext const& c, ui::Rect clip)
{
    double top = clip.top - c.content.top;
    double bottom = clip.bottom - c.content.top;
    double step = 0;
    std::size_t per_row = 1;
    switch (c.mode) {
    case ViewMode::List:
        top -= list_header_height(c.scale);
        bottom -= list_header_height(c.scale);
        step = list_row_height(c.scale);
        break;
    case ViewMode::Grid: {
        GridMetrics grid = grid_metrics(c.content.width(), c.scale);
        top -= 10 * c.scale.z;
        bottom -= 10 * c.scale.z;
        step = grid.height + grid.gap;
        per_row = grid.columns;
        break;
    }
    }
    if (step <= 0 || c.count == 0 || bottom < top)
        return {};
    // Widened by a row on each side: with z = u = 1 and a clip 100 to 300 past the header, rows
    // run from floor(2.9) − 1 = 1 to floor(8.8) + 2 = 10, one past the last.
    double first_row = std::max(0.0, std::floor(top / step) - 1);
    double last_row = std::max(0.0, std::floor(bottom / step) + 2);
    double rows = static_cast<double>((c.count + per_row - 1) / per_row);
    IndexRange range;
    // Rows are clamped to the row count before multiplying and last is clamped to count, so a
    // partial final grid row ends at the last entry.
    range.first = static_cast<std::size_t>(std::min(first_row, rows)) * per_row;
    range.last = std::min(c.count, static_cast<std::size_t>(std::min(last_row, rows)) * per_row);
    return range;
}

}
