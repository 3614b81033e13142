/*
 * Tests ui::layout_line, which divides a box along one axis among items sized as fixed, flexible
 * by weight, or by content, after inner padding and gaps between items. Each test builds a box, a
 * LineLayout of axis, insets and gap, and a list of Sizing, then compares the returned rectangles,
 * written as left, top, right, bottom.
 */
#include "ui/layout.h"

#include <vector>

#include <gtest/gtest.h>

using ui::Axis;
using ui::LineLayout;
using ui::Rect;
using ui::Sizing;

TEST(Layout, FixedContentAndFlexibleShareAColumn)
{
    std::vector<Sizing> items { Sizing::fixed(48), Sizing::flexible(1), Sizing::content(20) };
    // 400 tall, less the fixed 48 and the content 20, leaves 332 for the flexible item, which runs
    // from 48 to 380.
    auto rects = ui::layout_line({ 0, 0, 300, 400 }, LineLayout { Axis::Vertical, {}, 0 }, items);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (Rect { 0, 0, 300, 48 }));
    EXPECT_EQ(rects[1], (Rect { 0, 48, 300, 380 }));
    EXPECT_EQ(rects[2], (Rect { 0, 380, 300, 400 }));
}

TEST(Layout, PaddingGapAndWeights)
{
    std::vector<Sizing> items { Sizing::flexible(1), Sizing::flexible(3) };
    auto rects = ui::layout_line({ 10, 10, 230, 50 }, LineLayout { Axis::Horizontal, ui::Insets::all(10), 8 }, items);
    // 220 wide, less 20 padding, less 8 gap = 192 shared 1:3.
    EXPECT_EQ(rects[0], (Rect { 20, 20, 68, 40 }));
    // The second item starts at 68 plus the 8 gap, which is 76. It is 144 wide, three quarters of
    // 192, so it ends at 220, the inner right edge.
    EXPECT_EQ(rects[1], (Rect { 76, 20, 220, 40 }));
}

TEST(Layout, ClampedFlexibleGivesExcessToOthers)
{
    std::vector<Sizing> items { Sizing::flexible(1).at_most(50), Sizing::flexible(1),
        Sizing::flexible(1).at_least(120) };
    // Equal weights give each item 100 of the 300. The first is capped at 50, and the 250 left is
    // split 125 and 125 between the others, which still meets the third's minimum of 120.
    auto rects = ui::layout_line({ 0, 0, 300, 10 }, LineLayout { Axis::Horizontal, {}, 0 }, items);
    EXPECT_DOUBLE_EQ(rects[0].width(), 50);
    EXPECT_DOUBLE_EQ(rects[2].width(), 125);
    EXPECT_DOUBLE_EQ(rects[1].width(), 125);
    EXPECT_DOUBLE_EQ(rects[2].right, 300);
}

TEST(Layout, OverflowKeepsFixedSizesAndStarvesFlexible)
{
    std::vector<Sizing> items { Sizing::fixed(80), Sizing::flexible(1), Sizing::fixed(80) };
    // The fixed items need 160 of the 100 available. They keep their sizes, so the flexible item
    // gets 0 and the last item ends at 160, past the box.
    auto rects = ui::layout_line({ 0, 0, 100, 10 }, LineLayout { Axis::Horizontal, {}, 0 }, items);
    EXPECT_DOUBLE_EQ(rects[1].width(), 0);
    EXPECT_DOUBLE_EQ(rects[2].left, 80);
    EXPECT_DOUBLE_EQ(rects[2].right, 160);
}
