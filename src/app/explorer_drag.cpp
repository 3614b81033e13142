// Dragging entries: onto a folder row or tile (a move), onto the sidebar (pin
// a folder), or out of the window (an inter-application drag of the files).

#include "app/command_executor.h"
#include "app/file_explorer_widget.h"
#include "base/path_compare.h"
#include "i18n/translate.h"
#include "model/display_name.h"
#include "model/visible_name.h"
#include "places_sidebar/places_sidebar.h"
#include "ui/desktop.h"
#include "ui/icons.h"
#include "ui/nav_shell.h"
#include "ui/painter.h"
#include "ui/scrollable.h"
#include "views/file_view.h"

namespace files::app {

// StartDrag runs first, and if it fails no drag session begins. `path` is used only when the
// dragged entry is not selected.
void FileExplorerWidget::begin_drag(std::size_t index, std::string const& path)
{
    if (!run(cmd::StartDrag {}).result)
        return;
    DragSession drag;
    // Dragging a selected entry carries the whole selection; any other entry
    // goes alone.
    drag.paths
        = m_state.selection.is_selected(index) ? m_state.selected_paths() : std::vector<std::filesystem::path> { path };
    std::error_code ec;
    // Only the first path is examined, and a file system error counts as not a folder. This flag
    // later decides pinning and the drag icon.
    drag.first_is_folder = !drag.paths.empty() && std::filesystem::is_directory(drag.paths.front(), ec);
    m_state.drag = std::move(drag);
}

void FileExplorerWidget::update_drop_target(ui::Point point)
{
    if (!m_state.drag)
        return;
    auto& drag = *m_state.drag;
    // The target is recomputed from scratch on each call; a drag that has left the window keeps
    // none.
    drag.drop_target.reset();
    if (drag.outside)
        return;
    // File-view targets take precedence; the sidebar is tried only when none of them contains the
    // point.
    if (m_drop_targets && m_scroll->bounds().contains(point)) {
        // Targets are published in the file view's scrolled coordinates.
        ui::Point content { point.x, point.y + m_state.presentation.scroll_offset->y };
        for (auto const& target : *m_drop_targets) {
            if (target.rect.contains(content)) {
                drag.drop_target = std::filesystem::path(target.path);
                return;
            }
        }
    }
    if (m_shell->sidebar_rect().contains(point)) {
        auto const& geometry = m_sidebar->geometry();
        if (auto row = geometry.row_at(point)) {
            auto places = favorites::sidebar_places(m_state.environment.favourites, m_state.environment.system_places);
            // A row past the end of the place list gives no target.
            if (*row < places.size())
                drag.drop_target = places[*row].path;
        }
    }
}

void FileExplorerWidget::drop(ui::Point point)
{
    if (!m_state.drag)
        return;
    // Pinning is decided while the session still exists, because drop_would_pin reads it. The
    // session is then reset before any command runs.
    bool const outside = m_state.drag->outside;
    if (!outside)
        update_drop_target(point);
    bool const pin = !outside && drop_would_pin(point);
    auto dragged = std::move(m_state.drag->paths);
    auto target = std::move(m_state.drag->drop_target);
    m_state.drag.reset();
    if (outside) {
        ui::desktop().start_file_drag(dragged);
        return;
    }
    // A folder target wins. drop_would_pin already requires that no target was found, so the two
    // never both apply.
    if (target) {
        (void)run(cmd::DropOnFolder { std::move(dragged), *target });
        return;
    }
    // drop_would_pin requires exactly one path, so front() exists here.
    if (pin)
        (void)run(cmd::AddFavourite { dragged.front() });
}

bool FileExplorerWidget::drop_would_pin(ui::Point point) const
{
    // Pinning needs exactly one dragged folder, no drop target, and a non-empty sidebar that
    // contains the point.
    return m_state.drag && !m_state.drag->drop_target && m_state.drag->paths.size() == 1
        && m_state.drag->first_is_folder && !m_shell->sidebar_rect().is_empty()
        && m_shell->sidebar_rect().contains(point);
}

std::optional<ui::Rect> FileExplorerWidget::drop_target_rect() const
{
    if (!m_state.drag || !m_state.drag->drop_target)
        return std::nullopt;
    auto const target = m_state.drag->drop_target->native();
    // Targets are matched by path and mapped back from content to view coordinates, and only while
    // the cursor is over the view. Otherwise the sidebar row under the cursor is highlighted.
    if (m_drop_targets && m_scroll->bounds().contains(m_state.pointer.last_cursor)) {
        for (auto const& candidate : *m_drop_targets) {
            if (base::same_path(candidate.path, target))
                return candidate.rect.translated(0, -m_state.presentation.scroll_offset->y);
        }
    }
    if (auto row = m_sidebar->geometry().row_at(m_state.pointer.last_cursor))
        return m_sidebar->geometry().rows[*row];
    return std::nullopt;
}

void FileExplorerWidget::draw_drop_feedback(ui::Painter& painter)
{
    auto const& theme = painter.theme();
    if (auto rect = drop_target_rect()) {
        // The folder or place that would receive the files.
        auto clip = m_shell->sidebar_rect().contains(m_state.pointer.last_cursor) ? m_shell->sidebar_rect()
                                                                                  : m_scroll->bounds();
        painter.push_clip(clip);
        painter.fill_rounded_rect(*rect, 8, theme.accent.with_alpha(0.14));
        painter.stroke_rounded_rect(rect->inset(1, 1), 7, theme.accent, 2);
        painter.pop_clip();
    } else if (drop_would_pin(m_state.pointer.last_cursor)) {
        // Dropped here the folder becomes a favourite.
        auto area = m_shell->sidebar_rect().inset(6, 6);
        painter.fill_rounded_rect(area, 10, theme.accent.with_alpha(0.08));
        painter.stroke_rounded_rect(area, 10, theme.accent, 2);
    }
}

void FileExplorerWidget::draw_drag_image(ui::Painter& painter)
{
    // No card is drawn for a drag outside the window or one without paths.
    if (!m_state.drag || m_state.drag->paths.empty() || m_state.drag->outside)
        return;
    draw_drop_feedback(painter);
    auto const& theme = painter.theme();
    auto const& paths = m_state.drag->paths;
    auto const& first = paths.front();
    bool const folder = m_state.drag->first_is_folder;
    // A single path shows its visible display name; several show a translated count.
    std::string label = paths.size() == 1 ? model::visible_name(model::display_name(first.filename().native()))
                                          : i18n::translate_with("files-drag-items", { { "count", paths.size() } });
    // The width is the label plus 56 for the icon and padding, capped at 260. A label 150 wide
    // gives a card of 206, and longer labels are ellipsized in the middle.
    auto width = std::min(260.0, painter.text().measure(label, ui::Font { 13, ui::FontWeight::Medium }).width + 56);
    auto at = m_state.pointer.last_cursor;
    // The card sits 12 to the right of and 8 below the cursor, and is 40 high.
    ui::Rect card { at.x + 12, at.y + 8, at.x + 12 + width, at.y + 8 + 40 };
    painter.panel_shadow(card, 10);
    painter.fill_rounded_rect(card, 10, theme.panel);
    auto icon = folder ? ui::Icon::Folder : ui::icon_for_path(first, ui::PathKind::File);
    painter.draw_icon(icon, { card.left + 10, card.top + 8, card.left + 34, card.top + 32 },
        folder ? theme.folder_icon : theme.file_icon);
    painter.draw_text(label, { card.left + 42, card.top, card.right - 10, card.bottom },
        ui::TextStyle {
            ui::Font { 13, ui::FontWeight::Medium }, theme.primary, ui::TextAlign::Start, ui::Ellipsize::Middle });
}

}
