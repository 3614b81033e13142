/*
 * Turns pointer and key input into hover state, pending drags and messages for the explorer. The
 * view never changes selection or sort itself: clicks, header presses, context menus, drags and
 * grid arrow keys become FileViewMessage values queued in m_messages, which the owner drains with
 * take_messages(). An unmodified primary press on an entry records a pending press; a later move
 * farther than drag_threshold turns it into BeginDrag, and a release discards it.
 */
#include "views/file_view.h"

#include <cmath>

namespace files::views {

ui::ClickSelect click_select(ui::Modifiers const& modifiers)
{
    // Shift is checked first, so shift together with the primary modifier selects a range rather
    // than toggling.
    if (modifiers.shift)
        return ui::ClickSelect::Range;
    if (modifiers.primary())
        return ui::ClickSelect::Toggle;
    return ui::ClickSelect::Replace;
}

namespace {

    std::optional<std::size_t> entry_index(Hit const& hit)
    {
        // Only entry hits give an index; headers and empty space give none.
        if (auto const* entry = std::get_if<HitEntry>(&hit))
            return entry->index;
        return std::nullopt;
    }

    double distance(ui::Point a, ui::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}

ui::EventResult FileView::handle_event(ui::Event const& event)
{
    if (auto const* moved = std::get_if<ui::PointerMoved>(&event))
        return handle_move(*moved);
    if (auto const* pressed = std::get_if<ui::PointerPressed>(&event))
        return handle_press(*pressed);
    if (std::holds_alternative<ui::PointerReleased>(event)) {
        // A release only ends a pending press and is still reported as ignored.
        m_pending.reset();
        return ui::EventResult::Ignored;
    }
    if (std::holds_alternative<ui::PointerLeft>(event)) {
        // Redraw and message happen only when something was hovered, so repeated leave events do
        // nothing.
        if (m_hover) {
            m_hover.reset();
            set_needs_redraw();
            m_messages.emplace_back(RedrawNeeded {});
        }
        return ui::EventResult::Ignored;
    }
    if (auto const* key = std::get_if<ui::KeyPressed>(&event))
        return handle_key(*key);
    return ui::EventResult::Ignored;
}

ui::EventResult FileView::handle_move(ui::PointerMoved const& moved)
{
    m_pointer = moved.position;
    std::optional<std::size_t> hover = entry_index(hit(moved.position));
    // A hover change asks for a redraw and tells the owner, because the hover highlight is drawn
    // by this view.
    if (hover != m_hover) {
        m_hover = hover;
        set_needs_redraw();
        m_messages.emplace_back(RedrawNeeded {});
    }
    // Straight-line distance against the press point: a move of (5, 4) is about 6.4 and starts a
    // drag, (4, 4) about 5.7 does not. BeginDrag carries the press position, not the current one.
    if (m_pending && distance(moved.position, m_pending->position) > drag_threshold) {
        m_messages.emplace_back(BeginDrag { m_pending->index, m_pending->path, m_pending->position });
        m_pending.reset();
        return ui::EventResult::Handled;
    }
    return ui::EventResult::Ignored;
}

ui::EventResult FileView::handle_press(ui::PointerPressed const& pressed)
{
    m_pointer = pressed.position;
    // A press outside the bounds is ignored, though its position is still recorded.
    if (!m_bounds.contains(pressed.position))
        return ui::EventResult::Ignored;
    Hit target = hit(pressed.position);
    std::optional<std::size_t> index = entry_index(target);
    switch (pressed.button) {
    case ui::PointerButton::Secondary:
        // A secondary press on empty space sends an empty index.
        m_messages.emplace_back(ContextMenuRequested { pressed.position, index });
        return ui::EventResult::Handled;
    case ui::PointerButton::Middle:
        return ui::EventResult::Ignored;
    case ui::PointerButton::Primary:
        break;
    }
    if (auto const* header = std::get_if<HitHeader>(&target)) {
        // A header press without a column is still handled, with no message.
        if (header->column)
            m_messages.emplace_back(HeaderSortClicked { *header->column });
        return ui::EventResult::Handled;
    }
    // Every other primary press is reported, with an empty index on empty space.
    m_messages.emplace_back(EntryClicked { index, pressed.modifiers, pressed.click_count });
    m_pending.reset();
    // Only an unmodified press on an entry can become a drag; any earlier pending press is dropped
    // first.
    if (index && pressed.modifiers.none())
        m_pending = PendingPress { *index, m_entries[*index].path, pressed.position };
    set_needs_redraw();
    return ui::EventResult::Handled;
}

ui::EventResult FileView::handle_key(ui::KeyPressed const& key)
{
    // Arrow navigation applies only in grid mode, with focus, no modifiers, no composition in
    // progress and at least one entry.
    if (m_mode != ViewMode::Grid || !has_focus() || !key.modifiers.none() || key.composing || m_entries.empty()
        || !key.key)
        return ui::EventResult::Ignored;
    // Without a primary, navigation starts from index 0.
    std::size_t primary = m_selection.primary().value_or(0);
    std::size_t columns = m_grid.columns;
    std::size_t target = primary;
    // Right and Down may step past the end and are clamped below; Left and Up stop at 0. With 4
    // columns, Up from 2 selects 0, and Down from 9 of 11 entries gives 13, clamped to 10.
    if (key.is(ui::Key::Right))
        target = primary + 1;
    else if (key.is(ui::Key::Left))
        target = primary == 0 ? 0 : primary - 1;
    else if (key.is(ui::Key::Down))
        target = primary + columns;
    else if (key.is(ui::Key::Up))
        target = primary < columns ? 0 : primary - columns;
    else
        return ui::EventResult::Ignored;
    target = std::min(target, m_entries.size() - 1);
    // The new selection is requested from the owner, not applied here.
    m_messages.emplace_back(SelectIndex { target });
    return ui::EventResult::Handled;
}

}
