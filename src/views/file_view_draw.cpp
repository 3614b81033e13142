/*
 * Paints the file view for one frame and publishes geometry that the explorer reads. draw()
 * settles the visible clip, empties the shared drop-target list and the remembered shortened
 * label, gathers fonts, visible range and columns into a DrawContext, fills the background and
 * hands off to the list or grid painter, then places the editor. In list mode the rows come first,
 * then the focus ring, then the header, whose filled background covers rows beneath it. Item
 * backgrounds and the focus ring follow the selection model and focus; publish_editor_rect()
 * places the rename editor over the renamed entry's label.
 */
#include "i18n/translate.h"
#include "ui/painter.h"
#include "views/detail/draw_context.h"
#include "views/file_view.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

namespace files::views {

namespace {

    constexpr char ascending_marker[] = "\xE2\x96\xB4";
    constexpr char descending_marker[] = "\xE2\x96\xBE";

    // The device clip in the painter's current user space: with the scroll
    // container's translation applied, that is the visible content.
    ui::Rect clip_extents(ui::Painter& painter)
    {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        cairo_clip_extents(painter.cairo(), &x1, &y1, &x2, &y2);
        return { x1, y1, x2, y2 };
    }

    // Cell and header text share size 12 × z × u; the header differs only in weight.
    ui::Font cell_font(ItemScale scale) { return ui::Font { 12 * scale.z * scale.u, ui::FontWeight::Regular, false }; }

    ui::Font header_font(ItemScale scale)
    {
        return ui::Font { 12 * scale.z * scale.u, ui::FontWeight::Semibold, false };
    }

}

void FileView::draw(ui::Painter& painter)
{
    // The painter's clip is trimmed to the view; an explicit clip replaces it but is trimmed to
    // the bounds too.
    ui::Rect clip = clip_extents(painter).intersected(m_bounds);
    if (m_clip)
        clip = m_clip->intersected(m_bounds);
    // Recorded so visible_clip(), hit testing and accessibility use the area actually drawn when
    // no explicit clip is set.
    m_drawn_clip = clip;
    // The drop targets and the cut label are emptied here, so afterwards they hold only what this
    // pass adds.
    if (m_drop_targets)
        m_drop_targets->clear();
    m_hover_cut.reset();

    DrawContext context;
    context.clip = clip;
    context.theme = &painter.theme();
    context.label_font = label_font(m_scale);
    context.grid_label_font = grid_label_font(m_scale);
    context.cell_font = cell_font(m_scale);
    context.grid_line_height = grid_label_line_height(m_scale);
    m_laid_out = true;
    context.range = visible_range(hit_context(), clip);
    context.columns = list_columns(m_bounds, m_scale, m_column_set);

    painter.fill_rect(clip, painter.theme().surface);
    switch (m_mode) {
    case ViewMode::List:
        draw_list(painter, context);
        break;
    case ViewMode::Grid:
        draw_grid(painter, context);
        break;
    }
    publish_editor_rect();
}

void FileView::draw_list(ui::Painter& painter, DrawContext const& context)
{
    for (std::size_t i = context.range.first; i < context.range.last; ++i)
        draw_list_row(painter, context, i);
    // The focus ring goes after every row so no neighbour's background covers it.
    draw_focus(painter, context);
    draw_list_header(painter, context);
}

void FileView::draw_list_header(ui::Painter& painter, DrawContext const& context)
{
    ui::Theme const& theme = *context.theme;
    double top = list_header_top(m_bounds, context.clip);
    ui::Rect header { m_bounds.left, top, m_bounds.right, top + list_header_height(m_scale) };
    painter.fill_rect(header, theme.surface);

    ui::Font font = header_font(m_scale);
    ui::TextStyle style { font, theme.muted, ui::TextAlign::Start, ui::Ellipsize::End };
    // A right-aligned column (Size, whose numbers line up at their end) puts
    // its sort marker before the label, inside the column.
    auto draw_column = [&](HeaderColumn const& column) {
        ColumnSpan const span = column.span;
        ui::TextAlign const align = column.align_end ? ui::TextAlign::End : ui::TextAlign::Start;
        std::string label = i18n::translate(column.label_id);
        ui::Rect rect { span.left, header.top, span.right, header.bottom };
        ui::TextStyle column_style = style;
        column_style.align = align;
        painter.draw_text(label, rect, column_style);
        // Only the column that matches the sort key gets a marker.
        if (column.key != m_sort_key)
            return;
        char const* marker_text = m_descending ? descending_marker : ascending_marker;
        // The width is capped at the span, so a label wider than its column still puts the marker
        // inside that column.
        double label_width = std::min(painter.text().measure(label, font).width, span.right - span.left);
        ui::TextStyle marker_style { font, theme.primary, ui::TextAlign::Start, ui::Ellipsize::None };
        if (align == ui::TextAlign::End) {
            double marker_width = painter.text().measure(marker_text, font).width;
            // The marker box ends 4 left of the label: span right 200 and label width 40 put it
            // ending at 156, end-aligned, one unit wider than the marker.
            double right = span.right - label_width - 4;
            marker_style.align = ui::TextAlign::End;
            painter.draw_text(
                marker_text, { right - marker_width - 1, header.top, right, header.bottom }, marker_style);
            return;
        }
        // A start-aligned marker follows the label by 4 and its box may run up to 20 past the
        // column's right edge.
        ui::Rect marker { span.left + label_width + 4, header.top, span.right + 20, header.bottom };
        painter.draw_text(marker_text, marker, marker_style);
    };
    for (auto const& column : header_columns(context.columns, m_column_set))
        draw_column(column);

    // The divider is inset 10 × z at both ends and sits half a unit above the header's bottom
    // edge.
    double inset = 10 * m_scale.z;
    double y = header.bottom - 0.5;
    painter.line({ header.left + inset, y }, { header.right - inset, y }, theme.quiet);
}

void FileView::draw_item_background(ui::Painter& painter, std::size_t index, ui::Rect rect)
{
    ui::Theme const& theme = painter.theme();
    // Corner radius is half the shorter side, capped at 8: a 20-high row gets 8, a 12-high one 6.
    double radius = std::min(std::min(rect.width(), rect.height()) / 2, 8.0);
    // Selection outranks hover, and a selected item is drawn stronger while the view has focus.
    if (m_selection.is_selected(index))
        painter.fill_rounded_rect(rect, radius, has_focus() ? theme.selection_strong : theme.selection);
    else if (m_hover == index)
        painter.fill_rounded_rect(rect, radius, theme.selection_soft);
}

void FileView::draw_focus(ui::Painter& painter, DrawContext const& context)
{
    auto primary = m_selection.primary();
    // Nothing is drawn without focus or without a primary inside the listing.
    if (!has_focus() || !primary || *primary >= m_entries.size())
        return;
    ui::Rect item = item_rect(*primary);
    // List rows are inset by (8, 2) before the ring is stroked; grid tiles use the full tile.
    if (m_mode == ViewMode::List)
        item = item.inset(8, 2);
    // A 4-unit margin around the clip keeps a ring whose item lies just outside the visible area,
    // where its 2-unit stroke may still show.
    ui::Rect near_clip { context.clip.left - 4, context.clip.top - 4, context.clip.right + 4, context.clip.bottom + 4 };
    if (!item.intersects(near_clip))
        return;
    double radius = std::min(std::min(item.width(), item.height()) / 2, 8.0);
    painter.stroke_rounded_rect(item, radius, context.theme->focus, 2);
}

void FileView::publish_editor_rect()
{
    if (!m_editor_cell)
        return;
    // An absent or out-of-range rename target empties the shared cell, which the explorer reads as
    // no editor.
    if (!m_rename || *m_rename >= m_entries.size()) {
        m_editor_cell->reset();
        return;
    }
    std::size_t index = *m_rename;
    switch (m_mode) {
    case ViewMode::List: {
        ui::Rect row = list_row_rect(index, m_bounds, m_scale);
        ListColumns columns = list_columns(m_bounds, m_scale, m_column_set);
        // The list editor is placed from the label rectangle, which itself comes from the row and
        // icon rectangles, with the editor's text inset.
        ui::Rect label = list_label_rect(row, list_icon_rect(row, columns, m_scale), columns);
        *m_editor_cell = list_editor_rect(row, label, columns, editor_text_inset);
        break;
    }
    case ViewMode::Grid: {
        ui::Rect tile = grid_tile_rect(index, m_bounds, m_grid, m_scale);
        // The grid editor covers only the first line of the label block, however many lines the
        // name wraps to.
        double line = grid_label_line_height(m_scale);
        GridTileParts parts = grid_tile_parts(tile, m_entries[index].is_dir, grid_label_block(m_scale), m_scale);
        *m_editor_cell
            = grid_editor_rect(tile, { parts.label.left, parts.label.top, parts.label.right, parts.label.top + line });
        break;
    }
    }
}

}
