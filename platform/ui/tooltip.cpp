/*
 * Tracks when a tooltip's text should appear and draws it. point_at restarts the wait only when
 * the target changes, and shown and next_wake_deadline compare the resulting state with a frame's
 * time. draw records whether it painted a tip, so the wake deadline stops once the tip is visible.
 * place and size_for fit the measured label into the window.
 */
#include "ui/tooltip.h"

#include "ui/painter.h"
#include "ui/theme.h"

#include <algorithm>

namespace ui {

void Tooltip::point_at(std::optional<TooltipTarget> target, Clock::time_point now)
{
    // A nullopt on either side always counts as a change, so moving over nothing also restarts the
    // wait.
    bool const same = target && m_target && target->key == m_target->key && target->text == m_target->text;
    if (same) {
        // The same thing may have moved (a scroll, a new layout).
        m_target->anchor = target->anchor;
        return;
    }
    m_target = std::move(target);
    m_since = now;
    m_dismissed = false;
    m_drawn = false;
}

void Tooltip::dismiss()
{
    m_dismissed = true;
    m_drawn = false;
}

std::optional<TooltipTarget> Tooltip::shown(Clock::time_point now) const
{
    if (!m_target || m_dismissed || now - m_since < delay)
        return std::nullopt;
    return m_target;
}

std::optional<Clock::time_point> Tooltip::next_wake_deadline() const
{
    if (!m_target || m_dismissed || m_drawn)
        return std::nullopt;
    return m_since + delay;
}

Rect Tooltip::place(Size size, Rect anchor, Rect window)
{
    double left = anchor.center().x - size.width / 2;
    double top = anchor.bottom + gap;
    if (top + size.height > window.bottom - gap)
        top = anchor.top - gap - size.height;
    // The max keeps the low bound at or below the high bound when the tip is wider than the
    // window, which std::clamp requires; the tip then pins to the left gap.
    left = std::clamp(left, window.left + gap, std::max(window.left + gap, window.right - gap - size.width));
    top = std::clamp(top, window.top + gap, std::max(window.top + gap, window.bottom - gap - size.height));
    return Rect::from_xywh(left, top, size.width, size.height);
}

Size Tooltip::size_for(TextRenderer& text, std::string const& label, Rect window)
{
    // Zero when the window is narrower than two gaps, so the width never goes negative.
    double const widest = std::max(0.0, std::min(max_width, window.width() - 2 * gap));
    double const natural = text.measure(label, font).width + 2 * padding_x;
    return { std::min(natural, widest), height };
}

void Tooltip::draw(Painter& painter, Rect window, Clock::time_point now)
{
    auto target = shown(now);
    m_drawn = target.has_value();
    if (!target)
        return;
    Theme const& theme = painter.theme();
    Rect rect = place(size_for(painter.text(), target->text, window), target->anchor, window);
    double const radius = 6;
    painter.panel_shadow(rect, radius);
    painter.fill_rounded_rect(rect, radius, theme.primary.mixed(theme.panel, 0.08));
    painter.draw_text(
        target->text, rect.inset(padding_x, 0), { font, theme.panel, TextAlign::Center, Ellipsize::Middle });
}

}
