/*
 * Handles the file view's inputs, layout and geometry queries. The setters store what the explorer
 * hands in and ask for a new layout only when the mode, scale or bottom inset really changes.
 * measure() and content_height() derive the scrollable height from the entry count in either mode.
 * build_layout() first reconciles index-based state with the current listing, then stores the
 * bounds and grid metrics, then places the rename editor. Item rectangles and hit tests are
 * computed from the same bounds, scale and grid metrics that layout stores.
 */
#include "views/file_view.h"

#include "ui/text_renderer.h"
#include "views/detail/draw_context.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace files::views {

// Size 13 × z × u, so z = 1.5 and u = 2 give 39.
ui::Font label_font(ItemScale scale) { return ui::Font { 13 * scale.z * scale.u, ui::FontWeight::Regular, false }; }

ui::Font grid_label_font(ItemScale scale)
{
    return ui::Font { grid_label_font_size(scale), ui::FontWeight::Regular, false };
}

FileView::FileView(std::vector<model::Entry> const& entries, ui::SelectionModel const& selection)
    : m_entries(entries)
    , m_selection(selection)
{
}

FileView::~FileView() = default;

void FileView::take_listing_change()
{
    // Returns at once when the storage pointer and length match those seen last; otherwise it
    // records them and asks for both layout and redraw.
    if (m_entries.data() == m_laid_out_data && m_entries.size() == m_laid_out_size)
        return;
    m_laid_out_data = m_entries.data();
    m_laid_out_size = m_entries.size();
    set_needs_layout();
    set_needs_redraw();
    // Hover, pending press and rename hold indices into the listing, so any that now point past
    // its end are dropped and later lookups stay in range. An index still in range is kept even if
    // it now names another entry.
    if (m_hover && *m_hover >= m_entries.size())
        m_hover.reset();
    if (m_pending && m_pending->index >= m_entries.size())
        m_pending.reset();
    if (m_rename && *m_rename >= m_entries.size())
        m_rename.reset();
}

void FileView::sync(ui::FrameContext const&) { take_listing_change(); }

void FileView::set_view_mode(ViewMode mode)
{
    // Layout is requested only on an actual change; the mode is stored either way.
    if (mode != m_mode)
        set_needs_layout();
    m_mode = mode;
}

void FileView::set_sort(model::SortKey key, bool descending)
{
    m_sort_key = key;
    m_descending = descending;
}

void FileView::set_column_set(ColumnSet set) { m_column_set = set; }

void FileView::set_scale(ItemScale scale)
{
    // The name caches are keyed by font size and width, which a new scale changes, so they are
    // emptied. Grid metrics are recomputed on every call from the last known bounds width.
    if (scale.z != m_scale.z || scale.u != m_scale.u) {
        set_needs_layout();
        m_fitted.clear();
        m_wrapped.clear();
    }
    m_scale = scale;
    m_grid = grid_metrics(m_bounds.width(), m_scale);
}

void FileView::set_thumbnails(std::shared_ptr<services::ThumbnailService> service)
{
    m_thumbnails = std::move(service);
}

void FileView::set_rename_target(std::optional<std::size_t> index)
{
    m_rename = index;
    // The editor is placed from the laid-out rows, so it can be shown in the
    // same frame as the rename begins.
    if (m_laid_out)
        publish_editor_rect();
}

void FileView::set_editor_cell(std::shared_ptr<EditorCell> cell) { m_editor_cell = std::move(cell); }

void FileView::set_drop_targets(std::shared_ptr<DropTargetList> targets) { m_drop_targets = std::move(targets); }

void FileView::set_visible_clip(std::optional<ui::Rect> clip) { m_clip = clip; }

void FileView::set_bottom_inset(double inset)
{
    // Negative insets are clamped first, so -5 and 0 count as the same value and do not trigger a
    // layout.
    inset = std::max(inset, 0.0);
    if (inset != m_bottom_inset)
        set_needs_layout();
    m_bottom_inset = inset;
}

// An explicit clip from the scroll container wins; otherwise the one recorded by the last draw,
// which is empty before any draw.
std::optional<ui::Rect> FileView::visible_clip() const { return m_clip ? m_clip : m_drawn_clip; }

double FileView::content_height() const
{
    switch (m_mode) {
    case ViewMode::List:
        // Both modes add the bottom inset after the last row or tile; the trailing return only
        // covers a mode outside the enum.
        return list_content_height(m_entries.size(), m_scale) + m_bottom_inset;
    case ViewMode::Grid:
        return grid_content_height(m_entries.size(), m_grid, m_scale) + m_bottom_inset;
    }
    return 0;
}

ui::Size FileView::measure(ui::Size available, ui::LayoutContext&)
{
    switch (m_mode) {
    case ViewMode::List:
        return { available.width, list_content_height(m_entries.size(), m_scale) + m_bottom_inset };
    case ViewMode::Grid: {
        // With an unbounded width the grid's preferred width is used, and the height comes from
        // metrics for that width rather than from m_grid.
        double width = std::isfinite(available.width) ? available.width : grid_preferred_width(m_scale);
        return { width, grid_content_height(m_entries.size(), grid_metrics(width, m_scale), m_scale) + m_bottom_inset };
    }
    }
    return available;
}

void FileView::relayout(ui::Rect bounds)
{
    m_bounds = bounds;
    m_grid = grid_metrics(bounds.width(), m_scale);
}

void FileView::build_layout(ui::Rect bounds, ui::LayoutContext& context)
{
    (void)context;
    // The listing check runs before relayout so stale indices are gone, and m_laid_out is set
    // before publishing so the editor rectangle uses these bounds.
    take_listing_change();
    relayout(bounds);
    m_laid_out = true;
    publish_editor_rect();
    set_needs_layout(false);
}

void FileView::apply_layout(ui::Rect bounds) { relayout(bounds); }

std::vector<FileViewMessage> FileView::take_messages() { return std::exchange(m_messages, {}); }

HitContext FileView::hit_context() const
{
    return HitContext { m_mode, m_bounds, visible_clip(), m_entries.size(), m_scale, m_column_set };
}

Hit FileView::hit(ui::Point point) const { return hit_test(point, hit_context()); }

ui::Rect FileView::item_rect(std::size_t index) const
{
    switch (m_mode) {
    case ViewMode::List:
        return list_row_rect(index, m_bounds, m_scale);
    case ViewMode::Grid:
        return grid_tile_rect(index, m_bounds, m_grid, m_scale);
    }
    return {};
}

std::vector<std::pair<std::string, ui::Rect>> FileView::named_item_rects() const
{
    std::vector<std::pair<std::string, ui::Rect>> rects;
    rects.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        rects.emplace_back(m_entries[i].name, item_rect(i));
    return rects;
}

std::optional<std::pair<std::size_t, std::size_t>> FileView::primary_position() const
{
    auto primary = m_selection.primary();
    if (!primary || *primary >= m_entries.size())
        return std::nullopt;
    // One-based: primary 0 of 10 entries gives (1, 10); no primary, or one past the listing, gives
    // nothing.
    return std::pair { *primary + 1, m_entries.size() };
}

}
