// Painting what the children do not paint: the content-area states, the
// empty-folder placeholder, the status bubble and the sheet.

#include "app/command_executor.h"
#include "app/file_explorer_widget.h"
#include "app/sharing.h"
#include "app/status_text.h"
#include "app/window_geometry.h"
#include "i18n/translate.h"
#include "model/entry.h"
#include "toolbar/file_toolbar.h"
#include "ui/nav_shell.h"
#include "ui/painter.h"
#include "ui/scrollable.h"
#include "views/file_view.h"

namespace files::app {

// Paints one frame back to front: the window fill, the content surface, then either the loading or
// error state or the shell with its view focus ring, the narrow-window scrim, the toolbar, the
// empty placeholder and the rename editor. Overlays are painted later by draw_overlay.
void FileExplorerWidget::draw(ui::Painter& painter)
{
    // A finished job or effect shows in the frame that follows it.
    (void)poll_share_job(m_state);
    (void)poll_effect(m_state);
    auto const& theme = painter.theme();
    painter.fill_rect(m_bounds, theme.window);
    if (!m_bounds.is_empty() && !m_laid_out)
        m_state.presentation.redraw = true;

    painter.fill_rect(m_shell->content_rect(), theme.surface);
    // Loading and load error share one branch. When either holds, the shell skips its content
    // column and the content state takes its place.
    bool const state_shown = m_state.location.loading || m_state.location.load_error;
    if (state_shown) {
        // The loading or error state takes the content column; the shell
        // paints the rest (the sidebar, a narrow window's toggle).
        draw_content_state(painter);
        m_shell->draw_without_content(painter);
    } else {
        m_shell->draw(painter);
        draw_view_focus(painter);
    }
    // The scrim dims the content only while a narrow window shows the sidebar over it. It is
    // painted after the shell so it covers the entries, and before the toolbar so the toolbar
    // stays undimmed.
    if (m_shell->is_narrow() && m_shell->is_sidebar_over_content())
        painter.fill_rect(m_shell->scrim_rect(), m_shell->scrim_color());
    m_toolbar->draw(painter);
    // The placeholder returns early unless the folder is empty and neither loading nor failed, so
    // it is called on every frame.
    draw_empty_placeholder(painter);
    // The rename input is painted only while a rename is active and the editor cell tests true.
    if (m_state.rename && *m_editor_cell)
        m_rename_input.draw(painter);
    // Clearing the flag marks the frame as drawn; handlers set it again when state changes.
    m_state.presentation.redraw = false;
}

// Paints the content column for the loading and error states: a surface fill and the empty-state
// panel, then a spinner while loading and the retry control on error. If both flags hold, both the
// spinner and the retry control are drawn.
void FileExplorerWidget::draw_content_state(ui::Painter& painter)
{
    auto content = m_shell->content_rect();
    // A content rect one unit or less in either dimension gets nothing painted.
    if (content.width() <= 1 || content.height() <= 1)
        return;
    // This repeats the branch condition in draw, so a call in any other state paints nothing.
    if (!m_state.location.loading && !m_state.location.load_error)
        return;
    painter.fill_rect(content, painter.theme().surface);
    m_empty_state.draw(painter);
    if (m_state.location.loading)
        m_spinner.draw(painter);
    if (m_state.location.load_error)
        m_retry.draw(painter);
}

// Shows a muted icon with a one-line message centred in the content area when the listing is
// empty. The trash location gets the trash icon and wording.
void FileExplorerWidget::draw_empty_placeholder(ui::Painter& painter)
{
    auto content = m_shell->content_rect();
    if (!m_state.location.entries.empty() || m_state.location.load_error || m_state.location.loading
        || content.width() <= 1 || content.height() <= 1)
        return;
    auto const& theme = painter.theme();
    auto center = content.center();
    // The icon edge is 60 units (40 times 1.5). With a centre y of 300 the icon spans y 250 to
    // 310, and the text band below it runs from 322 to 350.
    double const size = 40 * 1.5;
    ui::Rect icon { center.x - size / 2, center.y - 50, center.x + size / 2, center.y - 50 + size };
    painter.draw_icon(is_trash_location(m_state) ? ui::Icon::Trash : ui::Icon::Folder, icon, theme.muted);
    auto text = i18n::translate(is_trash_location(m_state) ? "files-empty-trash" : "files-empty-folder");
    // The text band spans the content width less 16 on each side, and the text is centred within
    // it.
    painter.draw_text(text, { content.left + 16, icon.bottom + 12, content.right - 16, icon.bottom + 40 },
        ui::TextStyle { ui::Font { 15, ui::FontWeight::Medium }, theme.muted, ui::TextAlign::Center });
}

// Overlays paint after draw in this order, so each covers the ones before it. The tooltip ends on
// top, above the drag image, menu, sheet and status bubble, which sit above the toolbar and shell
// overlays.
void FileExplorerWidget::draw_overlay(ui::Painter& painter)
{
    m_toolbar->draw_overlay(painter);
    m_shell->draw_overlay(painter);
    draw_status_bubble(painter);
    draw_sheet(painter);
    m_menu.draw_overlay(painter);
    draw_drag_image(painter);
    draw_tooltip(painter);
}

// Places and paints the status pill at the bottom-right corner and records its rect in
// m_status_pill, which on_failure_pill uses for hit testing. The rect is reset first, so a pill
// that is skipped or invisible this frame cannot be clicked.
void FileExplorerWidget::draw_status_bubble(ui::Painter& painter)
{
    m_status_pill.reset();
    if (m_shell->is_narrow() && m_shell->is_sidebar_over_content())
        return;
    // Over the loading and error states an item count says nothing; a notice
    // still shows.
    if ((m_state.location.loading || m_state.location.load_error) && !m_state.presentation.notice)
        return;
    // A default-constructed m_now means no fixed time was set, so the real clock is read;
    // otherwise the stored time is used.
    auto now = m_now == ui::Clock::time_point {} ? ui::Clock::now() : m_now;
    auto text = status_text(m_state);
    // Only a change of text pokes the bubble, so an unchanged status on every frame does not
    // restart its appearance.
    if (text != m_shown_status) {
        m_shown_status = text;
        m_bubble.poke(now);
    }
    // While it names failures the pill is what opens their list, so it
    // stays in place instead of fading or ducking away from the pointer.
    bool const hold = !m_state.presentation.failures.empty();
    // The pin changes only when the hold changes, and only if this code set the pin or nothing
    // pins the bubble yet. A pin set elsewhere is therefore never released here.
    if (hold != m_pill_held && (m_pill_held || !m_bubble.is_pinned())) {
        m_bubble.set_pinned(hold);
        m_pill_held = hold;
    }
    auto size = m_bubble.pill_size(text, 1.0);
    double const margin = ui::StatusBubble::margin;
    // The pill's right and bottom edges sit one margin inside the window's corner, so a longer
    // text grows it leftward.
    ui::Rect pill { m_bounds.right - margin - size.width, m_bounds.bottom - margin - size.height,
        m_bounds.right - margin, m_bounds.bottom - margin };
    // Hover ducking is skipped while the bubble is pinned and in archive locations.
    if (!m_bubble.is_pinned() && !is_archive_location(m_state)) {
        auto cursor = m_state.pointer.last_cursor;
        // The hover zone reaches 40 units left of and 24 above the pill, so the bubble reacts as
        // the pointer approaches, not only on contact.
        bool over = cursor.x >= pill.left - 40 && cursor.x <= pill.right && cursor.y >= pill.top - 24
            && cursor.y <= pill.bottom;
        m_bubble.set_hover(over, now);
    }
    // The pill is painted when the bubble has any opacity or, under reduced motion, whenever it
    // counts as visible.
    bool const paint = m_bubble.alpha(now) > 0 || (m_bubble.reduced_motion() && m_bubble.is_visible(now));
    if (!paint)
        return;
    // The hit rect is stored only when the pill is actually painted.
    m_status_pill = pill;
    // Negative insets grow the clip past the pill, 12 units across and 14 down, leaving room for
    // what draw_pill paints around it.
    painter.push_clip(pill.inset(-12, -14));
    m_bubble.draw_pill(painter, pill, text, 1.0, now);
    painter.pop_clip();
}

// Paints the modal sheet. It dims the whole window, then draws a rounded panel holding the title,
// summary, detail lines, an optional confirm button and a close icon. The panel's rect comes from
// sheet_rect with the line count and button presence; handle_sheet_event and accessibility pass
// the same arguments, so hit areas match what is painted.
void FileExplorerWidget::draw_sheet(ui::Painter& painter)
{
    if (!m_state.sheet)
        return;
    auto const& sheet = *m_state.sheet;
    auto const& theme = painter.theme();
    auto rect = sheet_rect(m_bounds, sheet.detail_lines.size(), sheet.confirm.has_value());
    painter.fill_rect(m_bounds, ui::Color::rgb(0x000000).with_alpha(0.18));
    painter.panel_shadow(rect, 14);
    painter.fill_rounded_rect(rect, 14, theme.panel);
    painter.stroke_rounded_rect(rect, 14, theme.quiet);

    ui::TextStyle title { ui::Font { 17, ui::FontWeight::Semibold }, theme.primary };
    ui::TextStyle summary { ui::Font { 13 }, theme.muted };
    ui::TextStyle line { ui::Font { 13 }, theme.primary };
    // The title band runs from top+13 to top+37 and stops 56 from the right, leaving room for the
    // close icon.
    painter.draw_text(sheet.title, { rect.left + 24, rect.top + 23 - 10, rect.right - 56, rect.top + 23 + 14 }, title);
    painter.draw_text(
        sheet.summary, { rect.left + 24, rect.top + 53 - 10, rect.right - 24, rect.top + 53 + 12 }, summary);
    // Detail lines must end above bottom-58 when a confirm button is present, and above bottom-8
    // otherwise.
    double const lines_bottom = sheet.confirm ? rect.bottom - 58 : rect.bottom - 8;
    for (std::size_t i = 0; i < sheet.detail_lines.size(); ++i) {
        double top = rect.top + 88 + 27.0 * static_cast<double>(i) - 10;
        // The first line that would cross the limit ends the loop, so it and every later line are
        // dropped.
        if (top + 22 > lines_bottom)
            break;
        painter.draw_text(sheet.detail_lines[i], { rect.left + 24, top, rect.right - 24, top + 22 }, line);
    }
    if (sheet.confirm) {
        auto button = sheet_confirm_rect(rect);
        auto const kind = confirm_kind(*sheet.confirm);
        // Destructive confirmations use the theme's destructive colour; all others use the accent.
        auto fill = is_destructive(kind) ? theme.destructive : theme.accent;
        painter.fill_rounded_rect(button, 8, fill);
        painter.draw_text(i18n::translate(confirm_label_id(kind)), button,
            ui::TextStyle {
                ui::Font { 13, ui::FontWeight::Semibold }, ui::Color::rgb(0xFFFFFF), ui::TextAlign::Center });
    }
    auto close = sheet_close_zone(rect);
    auto c = close.center();
    // The close icon is 20 wide and centred across the close zone, but it sits vertically at
    // top+16 to top+36 whatever the zone's height.
    painter.draw_icon(ui::Icon::Close, { c.x - 10, rect.top + 16, c.x + 10, rect.top + 36 }, theme.muted);
}

}
