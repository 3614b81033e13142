#include "ui/tooltip.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ui::Rect;
using ui::Tooltip;
using ui::TooltipTarget;

namespace {

TooltipTarget target(std::string key, Rect anchor = { 10, 10, 46, 42 }) { return { key, "Tip for " + key, anchor }; }

}

TEST(Tooltip, ShowsAfterThePointerRestsAndGoesWhenItMovesOn)
{
    Tooltip tip;
    auto const t0 = ui::Clock::time_point {} + 100s;
    EXPECT_FALSE(tip.next_wake_deadline());

    tip.point_at(target("back"), t0);
    EXPECT_EQ(tip.next_wake_deadline(), t0 + Tooltip::delay);
    EXPECT_FALSE(tip.shown(t0 + 499ms));
    // Frames while the pointer stays do not restart the wait; a new layout
    // may move the anchor.
    tip.point_at(target("back", { 12, 10, 48, 42 }), t0 + 300ms);
    ASSERT_TRUE(tip.shown(t0 + 500ms));
    EXPECT_EQ(tip.shown(t0 + 500ms)->anchor, (Rect { 12, 10, 48, 42 }));

    // Another target starts over; nothing shows nothing.
    tip.point_at(target("up"), t0 + 800ms);
    EXPECT_FALSE(tip.shown(t0 + 1000ms));
    EXPECT_EQ(tip.shown(t0 + 1300ms)->key, "up");
    tip.point_at(std::nullopt, t0 + 1400ms);
    EXPECT_FALSE(tip.shown(t0 + 5s));
    EXPECT_FALSE(tip.next_wake_deadline());

    // Dismissed (a press, a key) it stays hidden over the same target, and
    // comes back only after the pointer went elsewhere and rested again.
    tip.point_at(target("up"), t0 + 6s);
    tip.dismiss();
    tip.point_at(target("up"), t0 + 7s);
    EXPECT_FALSE(tip.shown(t0 + 8s));
    EXPECT_FALSE(tip.next_wake_deadline());
    tip.point_at(target("back"), t0 + 9s);
    EXPECT_FALSE(tip.shown(t0 + 9s + 400ms));
    EXPECT_TRUE(tip.shown(t0 + 9s + 500ms));
}

TEST(Tooltip, IsPlacedBelowItsAnchorAndKeptInsideTheWindow)
{
    Rect const window { 0, 0, 800, 600 };
    ui::Size const size { 120, Tooltip::height };
    struct Case {
        char const* name;
        Rect anchor;
        Rect expected;
    };
    Case const cases[] = {
        { "centred below", { 300, 100, 340, 130 }, Rect::from_xywh(260, 136, 120, 26) },
        { "at the right edge", { 770, 8, 800, 40 }, Rect::from_xywh(800 - 6 - 120, 46, 120, 26) },
        { "at the left edge", { 0, 8, 30, 40 }, Rect::from_xywh(6, 46, 120, 26) },
        { "no room below: above", { 300, 560, 340, 590 }, Rect::from_xywh(260, 560 - 6 - 26, 120, 26) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tooltip::place(size, c.anchor, window), c.expected);
    }
    // Wider than the window: from its left edge.
    EXPECT_EQ(Tooltip::place({ 900, 26 }, { 300, 100, 340, 130 }, window).left, 6);

    ui::TextRenderer text;
    auto const long_name = std::string(400, 'x');
    EXPECT_EQ(Tooltip::size_for(text, long_name, { 0, 0, 2000, 900 }).width, Tooltip::max_width);
    EXPECT_EQ(Tooltip::size_for(text, long_name, window).width, 800 - 2 * Tooltip::gap);
    EXPECT_EQ(Tooltip::size_for(text, long_name, { 0, 0, 300, 200 }).width, 300 - 2 * Tooltip::gap);
    EXPECT_LT(Tooltip::size_for(text, "Back", window).width, 80);
}
