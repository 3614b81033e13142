#pragma once

// A tooltip: the short text shown beside what the pointer rests on. The
// owner says, on every frame, what the pointer is over; the tip appears once
// the pointer has rested on the same target for `delay`, and goes when the
// pointer moves to something else. A press, a key or a scroll dismisses it
// until the pointer moves to another target. The tip is drawn as an overlay
// placed below its anchor (above when there is no room) and kept inside the
// window. Time comes from the frame clock; the tip asks to be woken when its
// delay ends instead of animating.

#include "ui/geometry.h"
#include "ui/text_renderer.h"
#include "ui/widget.h"

#include <optional>
#include <string>

namespace ui {

class Painter;

struct TooltipTarget {
    // Names what is pointed at (a control id, an entry's path); another key
    // starts the wait again.
    std::string key;
    std::string text;
    // What the tip belongs to, in window coordinates.
    Rect anchor;
    bool operator==(TooltipTarget const&) const = default;
};

class Tooltip {
public:
    static constexpr auto delay = std::chrono::milliseconds(500);
    static constexpr Font font { 12, FontWeight::Regular, false };
    static constexpr double padding_x = 8;
    static constexpr double height = 26;
    // Distance between the anchor and the tip, and between the tip and the
    // window's edges.
    static constexpr double gap = 6;
    static constexpr double max_width = 880;

    // What the pointer is over at `now` (a frame's time); nothing when it is
    // over nothing with a tip.
    void point_at(std::optional<TooltipTarget> target, Clock::time_point now);
    // Hides the tip until the pointer moves to another target.
    void dismiss();

    // The target whose tip shows at `now`, if any.
    std::optional<TooltipTarget> shown(Clock::time_point now) const;
    // When the wait for the current target ends; nothing when no tip is
    // waiting to appear.
    std::optional<Clock::time_point> next_wake_deadline() const;

    // Where a tip of `size` goes for `anchor` inside `window`: centred under
    // the anchor, above it when it does not fit below, then shifted inside.
    static Rect place(Size size, Rect anchor, Rect window);
    // The tip's size for `text`, at most max_width and the window's width.
    static Size size_for(TextRenderer& text, std::string const& label, Rect window);

    // Draws the tip shown at `now` inside `window`; remembers that it shows.
    void draw(Painter& painter, Rect window, Clock::time_point now);

private:
    std::optional<TooltipTarget> m_target;
    Clock::time_point m_since {};
    bool m_dismissed { false };
    bool m_drawn { false };
};

}
