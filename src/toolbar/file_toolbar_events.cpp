// Input, invocations and accessibility of the toolbar: everything reaches the
// children, and what they report becomes the toolbar's messages.

#include "i18n/translate.h"
#include "toolbar/file_toolbar.h"
#include "ui/button.h"

#include <string_view>

namespace files::toolbar {

namespace {

    // The message of a control's activation; the toggle group reports its own.
    void append_message(std::vector<ToolbarMessage>& out, std::string_view control_id)
    {
        // An id not listed here adds no message. The view toggle is handled separately in
        // collect_messages.
        if (control_id == control_ids::back)
            out.emplace_back(GoBack {});
        else if (control_id == control_ids::forward)
            out.emplace_back(GoForward {});
        else if (control_id == control_ids::up)
            out.emplace_back(GoUp {});
        else if (control_id == control_ids::sort_menu)
            out.emplace_back(OpenSortMenu {});
        else if (control_id == control_ids::view_menu)
            out.emplace_back(OpenViewMenu {});
        else if (control_id == control_ids::extract)
            out.emplace_back(ExtractArchive {});
    }
}

// Drains each child in children order. Path-bar messages are rewrapped into the toolbar's variant,
// the view toggle's selection change becomes SetViewMode, and other controls' invocations become
// messages by id. Redraw requests from any child are then passed up to the toolbar.
void FileToolbar::collect_messages()
{
    for (auto* child : children()) {
        if (child == &m_path_bar) {
            for (auto& message : m_path_bar.take_messages())
                std::visit([&](auto& m) { m_messages.push_back(std::move(m)); }, message);
            continue;
        }
        if (child == m_view_toggle) {
            if (auto chosen = m_view_toggle->take_selection_change())
                m_messages.push_back(SetViewMode { *chosen == 1 ? ViewMode::Grid : ViewMode::List });
            continue;
        }
        // Loops until no invocation is left, so two activations queued before one collection give
        // two messages, in order.
        while (auto invocation = child->take_control_invocation())
            append_message(m_messages, invocation->control_id);
    }
    for (auto* child : children()) {
        if (child->needs_redraw())
            set_needs_redraw();
    }
}

// Unfocuses the old child before focusing the new one. An index past the current child count is
// skipped, which happens when a rebuild has shrunk the list.
void FileToolbar::focus_child(std::optional<std::size_t> index)
{
    auto all = children();
    if (m_focused == index)
        return;
    if (m_focused && *m_focused < all.size())
        all[*m_focused]->set_focus(false);
    m_focused = index;
    if (index && *index < all.size())
        all[*index]->set_focus(true);
    set_needs_redraw();
}

std::optional<std::size_t> FileToolbar::focusable_from(std::optional<std::size_t> from, bool backwards)
{
    auto all = children();
    std::size_t const count = all.size();
    // Without a start, the search begins outside the row at the end it enters.
    std::ptrdiff_t i
        = from ? static_cast<std::ptrdiff_t>(*from) : (backwards ? static_cast<std::ptrdiff_t>(count) : -1);
    for (i += backwards ? -1 : 1; i >= 0 && i < static_cast<std::ptrdiff_t>(count); i += backwards ? -1 : 1) {
        auto const* button = dynamic_cast<ui::Button const*>(all[static_cast<std::size_t>(i)]);
        // Only a disabled button is passed over; any child that is not a button can always take
        // focus.
        if (!button || !button->is_disabled())
            return static_cast<std::size_t>(i);
    }
    return std::nullopt;
}

ui::EventResult FileToolbar::move_focus(bool backwards)
{
    auto next = focusable_from(m_focused, backwards);
    if (!next) {
        // Leaving the row: the owner moves focus on to the next region.
        focus_child(std::nullopt);
        return ui::EventResult::Ignored;
    }
    focus_child(next);
    return ui::EventResult::Handled;
}

void FileToolbar::take_focus(FocusEntry entry)
{
    // Sets the base widget's focus flag directly, so the override's default landing on the path
    // bar does not run before the chosen entry.
    Widget::set_focus(true);
    switch (entry) {
    case FocusEntry::First:
        focus_child(focusable_from(std::nullopt, false));
        break;
    case FocusEntry::Last:
        focus_child(focusable_from(std::nullopt, true));
        break;
    case FocusEntry::PathBar:
        // m_left.size() is the path bar's index in children.
        focus_child(m_left.size());
        break;
    }
    set_needs_redraw();
}

ui::Widget const* FileToolbar::focused_child() const
{
    auto all = children();
    // Returns null when the toolbar itself lacks focus, even if an index is still stored.
    if (!has_focus() || !m_focused || *m_focused >= all.size())
        return nullptr;
    return all[*m_focused];
}

ui::EventResult FileToolbar::deliver_key(ui::Event const& event, ui::KeyPressed const& key)
{
    auto all = children();
    // An open location editor holds the keyboard however it was opened: by a
    // click, or by the owner (primary+L) while the row itself has no focus.
    ui::Widget* target = m_path_bar.is_editing() ? &m_path_bar : nullptr;
    // Otherwise the focused child gets the key first, and only a key it leaves unhandled goes on
    // to Tab handling.
    if (!target && m_focused && *m_focused < all.size())
        target = all[*m_focused];
    if (target && target->handle_event(event) == ui::EventResult::Handled)
        return ui::EventResult::Handled;
    // Tab moves within the row only while the toolbar has focus and no input-method composition is
    // in progress. Tab with primary or Alt is left to the owner.
    if (!has_focus() || key.composing || !key.is(ui::Key::Tab))
        return ui::EventResult::Ignored;
    if (key.modifiers.primary() || key.modifiers.alt)
        return ui::EventResult::Ignored;
    // Shift+Tab moves backwards.
    return move_focus(key.modifiers.shift);
}

ui::EventResult FileToolbar::deliver_pointer(ui::Event const& event)
{
    auto all = children();
    // A press keeps the pointer until its release, wherever the release is.
    if (m_captured && *m_captured < all.size()) {
        // The capturing child sees every event first, and a release ends the capture after
        // delivery. A move is also delivered to the other children below, skipping the captured
        // one, while any other event stops here.
        auto result = all[*m_captured]->handle_event(event);
        if (std::holds_alternative<ui::PointerReleased>(event))
            m_captured.reset();
        if (!std::holds_alternative<ui::PointerMoved>(event))
            return result;
    }
    ui::EventResult result = ui::EventResult::Ignored;
    // Children are tried in order. For a press, the first child that handles it takes the capture,
    // and keyboard focus too if the row has focus, and no later child sees the press. Other
    // handled events still reach later children.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (m_captured == i)
            continue;
        if (all[i]->handle_event(event) != ui::EventResult::Handled)
            continue;
        result = ui::EventResult::Handled;
        if (std::holds_alternative<ui::PointerPressed>(event)) {
            m_captured = i;
            if (has_focus())
                focus_child(i);
            break;
        }
    }
    return result;
}

ui::EventResult FileToolbar::handle_event(ui::Event const& event)
{
    ui::EventResult result = ui::EventResult::Ignored;
    if (auto const* key = std::get_if<ui::KeyPressed>(&event))
        result = deliver_key(event, *key);
    else
        result = deliver_pointer(event);
    // Collecting after every event queues activations immediately and passes the children's redraw
    // requests up in the same call.
    collect_messages();
    return result;
}

// Losing focus clears the child focus. Gaining it keeps a stored child index if there is one.
void FileToolbar::set_focus(bool focused)
{
    if (focused == has_focus())
        return;
    Widget::set_focus(focused);
    if (!focused) {
        focus_child(std::nullopt);
        return;
    }
    // The path bar is where keyboard focus lands first.
    if (!m_focused)
        focus_child(m_left.size());
}

// Child nodes follow children order: left controls, path bar, right controls.
ui::AccessNode FileToolbar::accessibility() const
{
    ui::AccessNode node(identifier, ui::AccessRole::Toolbar);
    node.bounds = m_bounds;
    for (auto const* child : children())
        node.children.push_back(child->accessibility());
    return node;
}

// Stops at the first child that accepts the action, then collects messages, so an activation
// through accessibility is queued like a click.
bool FileToolbar::perform_action(std::string const& node_id, std::string const& action)
{
    bool handled = false;
    for (auto* child : children()) {
        if (child->perform_action(node_id, action)) {
            handled = true;
            break;
        }
    }
    collect_messages();
    return handled;
}

// Concatenates the children's resources in children order.
std::vector<ui::Resource> FileToolbar::resources() const
{
    std::vector<ui::Resource> all;
    for (auto const* child : children()) {
        for (auto& resource : child->resources())
            all.push_back(std::move(resource));
    }
    return all;
}

// Returns the first result that is not not-handled. If every child declines, the last child's
// not-handled result is returned, or the initial one when there are no children.
ui::InvokeResult FileToolbar::invoke(ui::ActionInvocation const& invocation)
{
    auto result = ui::InvokeResult::not_handled();
    for (auto* child : children()) {
        result = child->invoke(invocation);
        if (!result.is_not_handled())
            break;
    }
    collect_messages();
    return result;
}

}
