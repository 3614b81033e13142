/*
 * Wraps one child widget in a vertically scrolling viewport with a scrollbar drawn over its right
 * edge. build_layout measures the child at unbounded height, or uses a fixed content height, and
 * lays it out at that full height from the viewport top; draw and draw_overlay then translate by
 * the offset. Events go first to the scrollbar, then to the child with pointer positions moved
 * into content space, and a wheel the child ignores scrolls the view. The offset lives in a shared
 * ScrollOffset cell that an owner may supply. After forwarding, gather_flags raises the child's
 * layout and redraw requests here.
 */
#include "ui/scrollable.h"

#include "ui/painter.h"
#include "ui/theme.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include <cairo.h>

namespace ui {

namespace {

    // Logical pixels: the resting thumb width, its inset from the viewport edges, and the shortest
    // thumb when the track has room for it.
    constexpr double bar_width = 6;
    constexpr double bar_margin = 3;
    constexpr double min_thumb = 24;
    // The strip that takes scrollbar presses is wider than the thumb drawn at
    // rest, so it is easy to hit; under the pointer the thumb grows to it.
    constexpr double track_width = 14;
    // The thumb width under the pointer or while dragged, and the share of the viewport height one
    // page press scrolls.
    constexpr double active_bar_width = 10;
    constexpr double page_fraction = 0.9;

    // Moves every bound of an accessibility subtree by `dy`.
    void shift_bounds(AccessNode& node, double dy)
    {
        node.bounds = node.bounds.translated(0, dy);
        for (auto& child : node.children)
            shift_bounds(child, dy);
    }

    // The child sees pointer positions in content coordinates.
    Event to_content(Event event, double offset)
    {
        // Only event kinds with a `position` member change: with offset 200, a pointer at viewport
        // y 50 reaches the child at content y 250.
        std::visit(
            [offset](auto& e) {
                if constexpr (requires { e.position; })
                    e.position.y += offset;
            },
            event);
        return event;
    }

}

Scrollable::Scrollable(std::unique_ptr<Widget> child)
    : m_child(std::move(child))
    , m_offset(std::make_shared<ScrollOffset>())
{
    assert(m_child && "Scrollable needs a child");
}

Scrollable& Scrollable::with_persisted_offset(std::shared_ptr<ScrollOffset> cell)
{
    // A null cell is ignored, so the widget keeps the offset it has.
    if (cell)
        m_offset = std::move(cell);
    return *this;
}

Scrollable& Scrollable::with_content_height(double height)
{
    // A fixed height replaces measuring the child in build_layout; negative values become 0.
    m_fixed_content_height = std::max(0.0, height);
    set_needs_layout();
    return *this;
}

double Scrollable::max_offset() const { return std::max(0.0, m_content_height - m_bounds.height()); }

void Scrollable::scroll_to(double y)
{
    double clamped = std::clamp(y, 0.0, max_offset());
    // Skipping an unchanged offset means a wheel held at either end requests no redraw.
    if (clamped == m_offset->y)
        return;
    m_offset->y = clamped;
    set_needs_redraw();
}

Rect Scrollable::content_rect() const
{
    // The content starts at the viewport top; the offset is applied only by translating the
    // drawing.
    return { m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.top + m_content_height };
}

Rect Scrollable::visible_content() const
{
    return Rect::from_xywh(m_bounds.left, m_bounds.top + m_offset->y, m_bounds.width(), m_bounds.height())
        .intersected(content_rect());
}

Rect Scrollable::scrollbar_thumb() const
{
    double viewport = m_bounds.height();
    if (m_content_height <= viewport || viewport <= 0)
        return {};
    double track = viewport - 2 * bar_margin;
    // Viewport 400, content 1600: track 394, thumb 98.5; at offset 600 of 1200 its top is 3 +
    // 295.5 × 0.5 = 150.75 below the viewport top. max_offset is positive here because content
    // exceeds the viewport.
    double thumb = std::clamp(track * viewport / m_content_height, std::min(min_thumb, track), track);
    double top = m_bounds.top + bar_margin + (track - thumb) * (m_offset->y / max_offset());
    double right = m_bounds.right - bar_margin;
    return { right - bar_width, top, right, top + thumb };
}

Rect Scrollable::scrollbar_track() const
{
    if (m_content_height <= m_bounds.height() || m_bounds.height() <= 0)
        return {};
    // The strip is narrower than track_width only when the viewport itself is narrower.
    return { std::max(m_bounds.left, m_bounds.right - track_width), m_bounds.top, m_bounds.right, m_bounds.bottom };
}

double Scrollable::page_step() const { return page_fraction * m_bounds.height(); }

double Scrollable::offset_for_thumb_top(double top) const
{
    Rect thumb = scrollbar_thumb();
    double track = m_bounds.height() - 2 * bar_margin;
    double travel = track - thumb.height();
    if (thumb.is_empty() || travel <= 0)
        return m_offset->y;
    // The inverse of scrollbar_thumb's position rule; when the thumb cannot travel, the offset
    // stays put.
    double fraction = (top - (m_bounds.top + bar_margin)) / travel;
    return std::clamp(fraction, 0.0, 1.0) * max_offset();
}

void Scrollable::gather_flags()
{
    if (m_child->needs_layout())
        set_needs_layout();
    if (m_child->needs_redraw())
        set_needs_redraw();
}

void Scrollable::sync(FrameContext const& frame)
{
    m_child->sync(frame);
    gather_flags();
}

// Takes all the space offered; content taller than that is scrolled, not measured.
Size Scrollable::measure(Size available, LayoutContext&) { return available; }

void Scrollable::build_layout(Rect bounds, LayoutContext& context)
{
    m_bounds = bounds;
    m_content_height = m_fixed_content_height.value_or(
        m_child->measure({ bounds.width(), std::numeric_limits<double>::infinity() }, context).height);
    // The cell may hold an offset from a longer listing; keep it in range.
    m_offset->y = std::clamp(m_offset->y, 0.0, max_offset());
    m_offset->x = 0;
    // Clearing the child's flag before building lets a request raised during its build_layout
    // survive into gather_flags.
    m_child->set_needs_layout(false);
    m_child->build_layout(content_rect(), context);
    gather_flags();
}

void Scrollable::apply_layout(Rect bounds)
{
    m_bounds = bounds;
    // Bounds may shrink without a new build_layout, so the offset is clamped again.
    m_offset->y = std::clamp(m_offset->y, 0.0, max_offset());
    m_child->apply_layout(content_rect());
}

void Scrollable::draw(Painter& painter)
{
    painter.push_clip(m_bounds);
    cairo_t* cr = painter.cairo();
    cairo_save(cr);
    cairo_translate(cr, 0, -m_offset->y);
    // Cleared before drawing so a redraw the child asks for while drawing reaches gather_flags.
    m_child->set_needs_redraw(false);
    m_child->draw(painter);
    cairo_restore(cr);
    painter.pop_clip();

    Rect thumb = scrollbar_thumb();
    if (!thumb.is_empty()) {
        bool const active = m_bar_hovered || m_thumb_grab;
        // Opacity rises from resting, to the widget hovered, to the scrollbar hovered, to
        // dragging.
        double alpha = m_thumb_grab ? 0.55 : (m_bar_hovered ? 0.45 : (m_hovered ? 0.38 : 0.22));
        // The grown thumb keeps its right edge and widens leftward.
        if (active)
            thumb.left = thumb.right - active_bar_width;
        painter.fill_rounded_rect(thumb, thumb.width() / 2, painter.theme().primary.with_alpha(alpha));
    }
    gather_flags();
}

void Scrollable::draw_overlay(Painter& painter)
{
    cairo_t* cr = painter.cairo();
    cairo_save(cr);
    cairo_translate(cr, 0, -m_offset->y);
    m_child->draw_overlay(painter);
    cairo_restore(cr);
}

EventResult Scrollable::handle_scrollbar(Event const& event)
{
    if (m_thumb_grab) {
        // The drag holds the pointer until its release, inside or not.
        if (auto const* moved = std::get_if<PointerMoved>(&event)) {
            // m_thumb_grab is the press's distance below the thumb top, so the thumb keeps the
            // same point under the pointer.
            scroll_to(offset_for_thumb_top(moved->position.y - *m_thumb_grab));
            return EventResult::Handled;
        }
        if (auto const* released = std::get_if<PointerReleased>(&event)) {
            // Other buttons released mid-drag are swallowed and leave the drag running.
            if (released->button != PointerButton::Primary)
                return EventResult::Handled;
            m_thumb_grab.reset();
            // Moves during the drag did not update hover, so it is taken from the release
            // position.
            m_bar_hovered = scrollbar_track().contains(released->position);
            set_needs_redraw();
            return EventResult::Handled;
        }
        if (std::holds_alternative<PointerPressed>(event))
            return EventResult::Handled;
        // Other events, such as wheel scrolls, go on to normal handling during a drag.
        return EventResult::Ignored;
    }
    Rect track = scrollbar_track();
    if (auto const* moved = std::get_if<PointerMoved>(&event)) {
        bool over = track.contains(moved->position);
        if (over != m_bar_hovered) {
            m_bar_hovered = over;
            set_needs_redraw();
        }
        // Ignored so the move also reaches hover handling and the child.
        return EventResult::Ignored;
    }
    if (std::holds_alternative<PointerLeft>(event) && m_bar_hovered) {
        m_bar_hovered = false;
        set_needs_redraw();
        return EventResult::Ignored;
    }
    auto const* press = std::get_if<PointerPressed>(&event);
    if (!press || !track.contains(press->position))
        return EventResult::Ignored;
    // Other buttons on the scrollbar do nothing, and reach nothing below it.
    if (press->button != PointerButton::Primary)
        return EventResult::Handled;
    Rect thumb = scrollbar_thumb();
    // A press on the thumb starts a drag; a press elsewhere on the strip pages toward it.
    if (press->position.y >= thumb.top && press->position.y < thumb.bottom)
        m_thumb_grab = press->position.y - thumb.top;
    else
        scroll_to(m_offset->y + (press->position.y < thumb.top ? -page_step() : page_step()));
    set_needs_redraw();
    return EventResult::Handled;
}

EventResult Scrollable::handle_event(Event const& event)
{
    if (handle_scrollbar(event) == EventResult::Handled)
        return EventResult::Handled;
    if (auto const* scroll = std::get_if<Scrolled>(&event)) {
        if (!m_bounds.contains(scroll->position))
            return EventResult::Ignored;
        // The child sees the wheel first, so scroll areas nested inside it take it before this
        // one.
        if (m_child->handle_event(to_content(event, m_offset->y)) == EventResult::Handled) {
            gather_flags();
            return EventResult::Handled;
        }
        double before = m_offset->y;
        scroll_to(before + scroll->dy);
        // At either end the wheel is Ignored, leaving it to an outer widget.
        return m_offset->y != before ? EventResult::Handled : EventResult::Ignored;
    }
    if (auto const* moved = std::get_if<PointerMoved>(&event)) {
        bool hovered = m_bounds.contains(moved->position);
        if (hovered != m_hovered) {
            m_hovered = hovered;
            set_needs_redraw();
        }
    }
    if (std::holds_alternative<PointerLeft>(event) && m_hovered) {
        m_hovered = false;
        set_needs_redraw();
    }
    // Every other event reaches the child, pointer events outside the viewport included.
    EventResult result = m_child->handle_event(to_content(event, m_offset->y));
    gather_flags();
    return result;
}

AccessNode Scrollable::accessibility() const
{
    AccessNode node({}, AccessRole::ScrollArea);
    node.bounds = m_bounds;
    AccessNode inner = m_child->accessibility();
    // Child bounds are moved back from content into viewport coordinates, the reverse of
    // to_content.
    shift_bounds(inner, -m_offset->y);
    node.children.push_back(std::move(inner));
    return node;
}

bool Scrollable::perform_action(std::string const& node_id, std::string const& action)
{
    bool handled = m_child->perform_action(node_id, action);
    gather_flags();
    return handled;
}

std::vector<Resource> Scrollable::resources() const { return m_child->resources(); }

InvokeResult Scrollable::invoke(ActionInvocation const& invocation)
{
    InvokeResult result = m_child->invoke(invocation);
    gather_flags();
    return result;
}

StartEffectResult Scrollable::start_effect(ActionInvocation const& invocation, InvocationId const& id)
{
    // Effects pass straight through without gathering flags.
    return m_child->start_effect(invocation, id);
}

std::optional<EffectResult> Scrollable::take_effect_result(InvocationId const& id)
{
    return m_child->take_effect_result(id);
}

std::optional<ControlInvocation> Scrollable::take_control_invocation() { return m_child->take_control_invocation(); }

void Scrollable::set_focus(bool focused)
{
    Widget::set_focus(focused);
    // The child gets the same focus state as the scroll area.
    m_child->set_focus(focused);
}

}
