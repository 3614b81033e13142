// Composing the window: the toolbar over the navigation shell, whose content
// is the scroll container around the file view.

#include "app/command_executor.h"
#include "app/file_explorer_widget.h"
#include "app/window_geometry.h"
#include "i18n/translate.h"
#include "places_sidebar/places_sidebar.h"
#include "toolbar/file_toolbar.h"
#include "ui/nav_shell.h"
#include "ui/scrollable.h"
#include "views/file_view.h"

namespace files::app {

// Copies the current state into the toolbar, sidebar, file view and shell. build_layout calls this
// first, so each child is laid out with values from this state.
void FileExplorerWidget::refresh_children()
{
    m_toolbar->set_location(m_state.location.current_path);
    m_toolbar->set_view_mode(m_state.view.view_mode);
    m_toolbar->set_inside_archive(is_archive_location(m_state));
    // Up is enabled only when the path has a relative part and its parent differs from it. For /
    // there is no relative part, so Up is off. For /home the parent / differs, so Up is on.
    m_toolbar->set_navigation(!m_state.location.back_list.empty(), !m_state.location.forward_list.empty(),
        m_state.location.current_path.has_relative_path()
            && m_state.location.current_path.parent_path() != m_state.location.current_path);
    m_sidebar->set_current_location(m_state.location.current_path);
    m_file_view->set_view_mode(m_state.view.view_mode);
    m_file_view->set_sort(m_state.view.sort_key, m_state.view.sort_descending);
    m_file_view->set_column_set(is_trash_location(m_state) ? views::ColumnSet::Trash : views::ColumnSet::Folder);
    m_file_view->set_scale({ item_scale(m_state.view.zoom_level), 1.0 });
    // The status pill floats over the bottom right corner, where the last
    // row's date is; scrolled to the end, that row stays above it.
    m_file_view->set_bottom_inset(m_bubble.pill_size("", 1.0).height + 2 * ui::StatusBubble::margin);
    m_shell->set_narrow_threshold(narrow_layout_threshold(m_text_scale));
}

// Records the bounds, refreshes the children and places the toolbar above the shell. It then
// scrolls to the primary entry if asked, records the viewport rects, and lays the state overlay
// and the rename editor over the result.
void FileExplorerWidget::build_layout(ui::Rect bounds, ui::LayoutContext& context)
{
    m_bounds = bounds;
    m_state.presentation.root_rect = bounds;
    refresh_children();

    double const toolbar_height = toolbar::FileToolbar::height;
    // The toolbar is clamped to the window. With a top of 0, a bottom of 30 and a toolbar height
    // of 48, the toolbar gets 0 to 30 and the shell gets an empty rect at 30.
    ui::Rect toolbar_rect { bounds.left, bounds.top, bounds.right,
        std::min(bounds.bottom, bounds.top + toolbar_height) };
    ui::Rect shell_rect { bounds.left, toolbar_rect.bottom, bounds.right, bounds.bottom };
    m_toolbar->build_layout(toolbar_rect, context);
    m_toolbar->apply_layout(toolbar_rect);
    m_shell->set_needs_layout(false);
    m_shell->build_layout(shell_rect, context);
    m_shell->apply_layout(shell_rect);
    // This must follow the shell's layout because it reads the scroll container's bounds and the
    // item rects that layout just set.
    reveal_primary();

    // While loading or after an error, the viewport and content rects are cleared. Code such as
    // the keyboard context menu checks viewport_rect before using the file view's geometry.
    bool const showing_listing = !m_state.location.loading && !m_state.location.load_error;
    m_state.presentation.viewport_rect = showing_listing ? std::optional(m_scroll->bounds()) : std::nullopt;
    m_state.presentation.content_rect = showing_listing ? std::optional(m_file_view->bounds()) : std::nullopt;
    layout_states(context);
    layout_rename_input(context);
    m_laid_out = true;
    set_needs_layout(false);
}

// The request flag is consumed by std::exchange before any check. A request made while nothing can
// be revealed is therefore dropped, not retried.
void FileExplorerWidget::reveal_primary()
{
    if (!std::exchange(m_state.presentation.reveal_primary, false))
        return;
    auto const primary = m_state.selection.primary();
    if (!primary || *primary >= m_state.location.entries.size() || m_state.location.loading
        || m_state.location.load_error)
        return;
    auto const viewport = m_scroll->bounds();
    auto const item = m_file_view->item_rect(*primary);
    auto const scale = m_file_view->scale();
    // The list's header stays on top of the rows; the grid keeps its margin
    // above the first row of tiles in view.
    double const above
        = m_state.view.view_mode == ViewMode::List ? views::list_header_height(scale) : views::grid_margin(scale);
    double const below = m_state.view.view_mode == ViewMode::List ? 0 : views::grid_margin(scale);
    double const offset = m_scroll->offset();
    // Content coordinates start at the viewport's top edge.
    double const top = item.top - viewport.top - above;
    double const bottom = item.bottom - viewport.top + below - viewport.height();
    if (top < offset)
        m_scroll->scroll_to(top);
    else if (bottom > offset)
        m_scroll->scroll_to(bottom);
}

// Only records the bounds. The children are placed during build_layout.
void FileExplorerWidget::apply_layout(ui::Rect bounds)
{
    m_bounds = bounds;
    m_state.presentation.root_rect = bounds;
}

// A load error takes precedence over loading. When neither applies, it returns before touching the
// empty state, the retry button or the spinner.
void FileExplorerWidget::layout_states(ui::LayoutContext& context)
{
    auto content = m_shell->content_rect();
    if (m_state.location.load_error) {
        m_empty_state.set_content({ ui::Icon::Warning, i18n::translate("files-load-error-title"),
            i18n::translate_with("files-load-error-detail",
                { { "path", folder_name(m_state.location.current_path) },
                    { "error",
                        m_state.location.load_error_reason.value_or(
                            load_error_detail(*m_state.location.load_error)) } }),
            i18n::translate("files-try-again") });
    } else if (m_state.location.loading) {
        m_empty_state.set_content({ std::nullopt, i18n::translate("files-loading-title"),
            i18n::translate_with(
                "files-loading-detail", { { "path", shorten_path(m_state.location.current_path.string(), 36) } }),
            std::nullopt });
    } else {
        return;
    }
    m_empty_state.build_layout(content, context);
    m_empty_state.apply_layout(content);
    if (auto action = m_empty_state.action_rect()) {
        // The retry button is at least four button heights wide and centred on the action's
        // centre. For example, an 80 px action with a 32 px base height gives a 128 px button.
        auto width = std::max(action->width(), 4 * ui::Button::base_height);
        auto center = action->center().x;
        ui::Rect button { center - width / 2, action->top, center + width / 2, action->bottom };
        // The button is laid out again only when its rect has changed.
        if (button != m_retry.bounds()) {
            m_retry.build_layout(button, context);
            m_retry.apply_layout(button);
        }
    }
    auto center = content.center();
    // A 28 px square centred 62 px above the content's centre. For a centre of (400, 300) that is
    // 386, 224, 414, 252.
    ui::Rect spinner { center.x - 14, center.y - 62 - 14, center.x + 14, center.y - 62 + 14 };
    m_spinner.build_layout(spinner, context);
    m_spinner.set_active(m_state.location.loading);
}

}
