/*
 * Lays out the list view: a header band, fixed-height rows below it, and the Name, Original
 * Location, Size and date columns placed from the content width and the two scales. list_columns
 * takes the optional columns from the right edge and gives Name the rest. header_columns and the
 * icon, label and editor rectangles all derive from its spans, so headers, cells and hit tests
 * agree.
 */
#include "views/file_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace files::views {

namespace {

    constexpr double margin = 10;
    constexpr double size_width = 96;
    constexpr double modified_width = 158;
    constexpr double origin_width = 220;
    constexpr double origin_threshold = 800;
    constexpr double size_threshold = 340;
    constexpr double modified_threshold = 560;
    // Past this the Name column stops growing and the other columns stay next
    // to it, so a wide window does not put a long empty gap between a name
    // and its size.
    constexpr double name_max_width = 560;

}

double list_header_height(ItemScale s) { return 30 * s.z * s.u; }

double list_row_height(ItemScale s) { return 34 * s.z * s.u; }

ui::Rect list_row_rect(std::size_t index, ui::Rect content, ItemScale s)
{
    double top = content.top + list_header_height(s) + static_cast<double>(index) * list_row_height(s);
    return { content.left, top, content.right, top + list_row_height(s) };
}

ListColumns list_columns(ui::Rect content, ItemScale s, ColumnSet set)
{
    double width = content.width();
    double gap = margin * s.z;
    double right = content.right - margin * s.z;
    ListColumns columns;
    // Each column taken sits at the current right edge and moves that edge left by its width plus
    // a 10·z gap, so the order of the calls decides the order on screen: date rightmost, then
    // size, then origin.
    auto take = [&](std::optional<ColumnSpan>& span, double threshold, double column_width) {
        if (width <= threshold * s.z * s.u)
            return;
        span = ColumnSpan { right - column_width * s.z * s.u, right };
        right = span->left - gap;
    };
    take(columns.date, modified_threshold, modified_width);
    take(columns.size, size_threshold, size_width);
    if (set == ColumnSet::Trash)
        take(columns.origin, origin_threshold, origin_width);
    double left = content.left + margin * s.z;
    // Example z = u = 1, content [0, 1000) in a folder: date [832, 990), size [726, 822), and Name
    // [10, 716), which is 146 over 560; so Name ends at 570, and size and date move to [580, 676)
    // and [686, 844).
    double excess = right - left - name_max_width * s.z * s.u;
    if (excess > 0) {
        right -= excess;
        for (auto* span : { &columns.origin, &columns.size, &columns.date }) {
            if (*span) {
                (*span)->left -= excess;
                (*span)->right -= excess;
            }
        }
    }
    // When the other columns leave no room, Name collapses to zero width at its left edge instead
    // of inverting.
    columns.name = ColumnSpan { left, std::max(left, right) };
    return columns;
}

std::vector<HeaderColumn> header_columns(ListColumns const& columns, ColumnSet set)
{
    bool const trash = set == ColumnSet::Trash;
    std::vector<HeaderColumn> headers;
    // Headers are pushed in the order list_columns places the columns from the left, so they come
    // out left to right.
    headers.push_back({ model::SortKey::Name, columns.name, "file_view.column:name", "files-column-name", false });
    if (columns.origin)
        headers.push_back({ model::SortKey::Origin, *columns.origin, "file_view.column:origin",
            "files-column-original-location", false });
    if (columns.size)
        headers.push_back({ model::SortKey::Size, *columns.size, "file_view.column:size", "files-column-size", true });
    if (columns.date) {
        if (trash)
            headers.push_back(
                { model::SortKey::Deleted, *columns.date, "file_view.column:deleted", "files-column-deleted", false });
        else
            headers.push_back({ model::SortKey::Modified, *columns.date, "file_view.column:modified",
                "files-column-modified", false });
    }
    return headers;
}

double list_content_height(std::size_t count, ItemScale s)
{
    return list_header_height(s) + static_cast<double>(count) * list_row_height(s) + 6;
}

double list_header_top(ui::Rect content, std::optional<ui::Rect> clip)
{
    // Once the view is scrolled, the clip's top is below the content's top and the header follows
    // it.
    return clip ? std::max(content.top, clip->top) : content.top;
}

ui::Rect list_icon_rect(ui::Rect row, ListColumns const& columns, ItemScale s)
{
    // Only the item scale enlarges the icon, so it stays 18·z under any interface scale while the
    // row grows with both scales.
    double side = 18 * s.z;
    double left = columns.name.left + 4;
    double top = row.top + (row.height() - side) / 2;
    return { left, top, left + side, top + side };
}

ui::Rect list_label_rect(ui::Rect row, ui::Rect icon, ListColumns const& columns)
{
    double left = icon.right + 12;
    double width = std::max(0.0, columns.name.right - left - 12);
    return { left, row.top, left + width, row.bottom };
}

ui::Rect list_editor_rect(ui::Rect row, ui::Rect label, ListColumns const& columns, double text_inset)
{
    // Starting text_inset left of the label lets the editor's text sit where the label's text was.
    return { label.left - text_inset, row.top + 2, columns.name.right - 4, row.bottom - 2 };
}

}
