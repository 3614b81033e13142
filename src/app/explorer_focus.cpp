// Keyboard focus across the window: which part takes keys, how Tab moves
// between the parts, and the ring that shows where focus is.

#include "app/file_explorer_widget.h"
#include "toolbar/file_toolbar.h"
#include "ui/nav_shell.h"
#include "ui/painter.h"
#include "ui/scrollable.h"
#include "ui/theme.h"
#include "views/file_view.h"

#include <algorithm>

namespace files::app {

// Moves keyboard focus to a region. The toolbar takes focus through take_focus, entering at its
// first or last stop as from_end says. The sidebar and file view are shell parts, so focusing
// either clears toolbar and path bar focus and tells the shell which part holds it. Every call
// requests a redraw.
void FileExplorerWidget::focus(FocusRegion region, bool from_end)
{
    m_focus = region;
    if (region == FocusRegion::Toolbar) {
        m_shell->set_focus(false);
        m_toolbar->take_focus(
            from_end ? toolbar::FileToolbar::FocusEntry::Last : toolbar::FileToolbar::FocusEntry::First);
    } else {
        m_toolbar->set_focus(false);
        m_toolbar->path_bar().set_focus(false);
        m_shell->set_focused_part(
            region == FocusRegion::Sidebar ? ui::NavShellPart::Sidebar : ui::NavShellPart::Content);
        m_shell->set_focus(true);
    }
    // The keyboard-ring flag is dropped whenever focus leaves the file view. Keyboard callers set
    // it again after this call, as move_focus does.
    if (region != FocusRegion::FileView)
        m_view_focus_by_keyboard = false;
    m_state.presentation.redraw = true;
}

// Cycles focus through Toolbar, Sidebar when it is reachable, and FileView, wrapping at both ends.
void FileExplorerWidget::move_focus(bool backwards)
{
    std::vector<FocusRegion> order { FocusRegion::Toolbar };
    // A narrow window's hidden sidebar is not a stop.
    if (!m_shell->is_narrow() || m_shell->is_sidebar_over_content())
        order.push_back(FocusRegion::Sidebar);
    order.push_back(FocusRegion::FileView);
    auto here = std::ranges::find(order, m_focus);
    // An m_focus missing from the list, such as Sidebar once a narrow window hides it, counts as
    // the last stop. Tab then goes to the toolbar and Shift+Tab to the stop before the file view.
    std::size_t index = here == order.end() ? order.size() - 1 : static_cast<std::size_t>(here - order.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero. With
    // three stops, index 0 going backwards gives (0+3-1)%3 = 2.
    std::size_t next = backwards ? (index + order.size() - 1) % order.size() : (index + 1) % order.size();
    // Passing backwards as from_end makes Shift+Tab enter the toolbar at its last control.
    focus(order[next], backwards);
    // This is set after focus(), which clears it, so the ring shows only when Tab lands on the
    // file view.
    m_view_focus_by_keyboard = order[next] == FocusRegion::FileView;
}

// Hands the event to the shell. On any pointer press, focus follows the part the shell reports it
// hit, and the keyboard-ring flag is dropped even when neither part was hit.
ui::EventResult FileExplorerWidget::offer_to_shell(ui::Event const& event)
{
    auto result = m_shell->handle_event(event);
    if (std::holds_alternative<ui::PointerPressed>(event)) {
        auto part = m_shell->last_event_part();
        if (part == ui::NavShellPart::Sidebar)
            focus(FocusRegion::Sidebar);
        else if (part == ui::NavShellPart::Content)
            focus(FocusRegion::FileView);
        m_view_focus_by_keyboard = false;
    }
    return result;
}

// Keeps m_focus in step with the path bar's edit mode, given whether it was editing before the
// event. Callers run it after messages are drained.
void FileExplorerWidget::follow_path_bar_focus(bool was_editing)
{
    auto& bar = m_toolbar->path_bar();
    if (bar.is_editing() && !was_editing) {
        // Opened by a click, primary+L or Enter on the current folder.
        m_focus = FocusRegion::Toolbar;
        m_shell->set_focus(false);
        m_toolbar->take_focus(toolbar::FileToolbar::FocusEntry::PathBar);
        m_view_focus_by_keyboard = false;
    } else if (bar.is_editing() && m_toolbar->focused_child() != &bar) {
        // Focus went elsewhere (Tab, a click): the edit ends unused.
        bar.close_edit();
    } else if (!bar.is_editing() && was_editing && m_focus == FocusRegion::Toolbar) {
        // Submitted or cancelled: back to the entries.
        focus(FocusRegion::FileView);
    }
}

// Copies the shell's focused part into m_focus unless the toolbar holds focus. Parts that cannot
// hold focus (none, the scrim and the toggle) send focus to the file view through focus(), which
// also updates the shell.
void FileExplorerWidget::adopt_shell_focus()
{
    if (m_focus == FocusRegion::Toolbar)
        return;
    switch (m_shell->focused_part()) {
    case ui::NavShellPart::Sidebar:
        m_focus = FocusRegion::Sidebar;
        break;
    case ui::NavShellPart::Content:
        m_focus = FocusRegion::FileView;
        break;
    case ui::NavShellPart::None:
    case ui::NavShellPart::Scrim:
    case ui::NavShellPart::Toggle:
        focus(FocusRegion::FileView);
        break;
    }
}

// Tells whether a key belongs to the file view, so handle_focus_key can hold it back while focus
// is elsewhere. Named keys are listed case by case, and F10 counts only with Shift.
bool FileExplorerWidget::is_file_view_key(ui::KeyPressed const& key)
{
    if (key.key) {
        switch (*key.key) {
        case ui::Key::Enter:
        case ui::Key::Space:
        case ui::Key::Up:
        case ui::Key::Down:
        case ui::Key::Left:
        case ui::Key::Right:
        case ui::Key::Home:
        case ui::Key::End:
        case ui::Key::PageUp:
        case ui::Key::PageDown:
        case ui::Key::Delete:
        case ui::Key::Escape:
        case ui::Key::Menu:
        case ui::Key::F2:
            return true;
        case ui::Key::F10:
            return key.modifiers.shift;
        case ui::Key::Tab:
        case ui::Key::Backspace:
        case ui::Key::Insert:
        case ui::Key::F1:
        case ui::Key::F3:
        case ui::Key::F4:
        case ui::Key::F5:
        case ui::Key::F6:
        case ui::Key::F7:
        case ui::Key::F8:
        case ui::Key::F9:
        case ui::Key::F11:
        case ui::Key::F12:
            return false;
        }
        // Reached for a named key the switch does not list.
        return false;
    }
    // Empty text and "?" are never the view's.
    if (key.text.empty() || key.text == "?")
        return false;
    if (key.modifiers.primary()) {
        // Select all, copy and cut act on the entries; the rest are the window's.
        char const c = key.text.size() == 1 ? static_cast<char>(key.text[0] | 0x20) : 0;
        return c == 'a' || c == 'c' || c == 'x';
    }
    // Typing letters finds entries.
    return !key.modifiers.alt;
}

// Handles Tab navigation and holds back the file view's keys while focus is elsewhere. Ignored
// lets handle_key go on to its own map.
ui::EventResult FileExplorerWidget::handle_focus_key(ui::KeyPressed const& key)
{
    if (key.composing)
        return ui::EventResult::Ignored;
    // Tab with primary or Alt is left to other handlers.
    if (key.is(ui::Key::Tab) && !key.modifiers.primary() && !key.modifiers.alt) {
        move_focus(key.modifiers.shift);
        return ui::EventResult::Handled;
    }
    // When focus is on the file view, or the key is not the view's, nothing happens here.
    if (m_focus == FocusRegion::FileView || !is_file_view_key(key))
        return ui::EventResult::Ignored;
    // Escape from the toolbar or the sidebar goes back to the entries; other
    // keys for the entries wait until focus is there.
    if (key.is(ui::Key::Escape))
        focus(FocusRegion::FileView);
    return ui::EventResult::Handled;
}

// Draws a ring inside the viewport when keyboard navigation reached the file view and the primary
// entry is absent or scrolled out of sight, so focus is always visible somewhere.
void FileExplorerWidget::draw_view_focus(ui::Painter& painter)
{
    if (m_focus != FocusRegion::FileView || !m_view_focus_by_keyboard || !m_state.presentation.viewport_rect)
        return;
    // The view rings its primary entry itself when that one is in sight.
    if (auto primary = m_state.selection.primary(); primary && *primary < m_state.location.entries.size()) {
        // The item rect is shifted up by the scroll offset before it is tested against the
        // viewport.
        auto item = m_file_view->item_rect(*primary).translated(0, -m_state.presentation.scroll_offset->y);
        if (item.intersects(*m_state.presentation.viewport_rect))
            return;
    }
    // The ring is inset 3 from the viewport, with radius 8 and width 2.
    painter.stroke_rounded_rect(m_state.presentation.viewport_rect->inset(3), 8, painter.theme().focus, 2);
}

// Clears the focused flag through a whole accessibility subtree, so only a node appended
// afterwards reports focus.
void FileExplorerWidget::clear_focus(ui::AccessNode& node)
{
    node.focused = false;
    for (auto& child : node.children)
        clear_focus(child);
}

}
