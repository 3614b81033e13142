/*
 * Tests SelectionModel, which keeps a sorted set of selected indices together with a primary index
 * and an anchor. Clicks either replace the selection, toggle one index, or select a range from the
 * anchor. Keyboard moves replace or extend the selection, and select_all, clamp, clear and assign
 * rebuild it.
 */
#include "ui/selection_model.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using ui::ClickSelect;
using ui::MoveSelect;
using ui::SelectionModel;

namespace {

// One click to replay: the index and the modifier mode.
struct Click {
    std::size_t index;
    ClickSelect mode;
};

// A scripted case: clicks applied in order to a fresh model, then the expected selection in
// ascending order and the expected primary.
struct ClickCase {
    char const* name;
    std::vector<Click> clicks;
    std::vector<std::size_t> selected;
    std::optional<std::size_t> primary;
};

}

TEST(SelectionModel, ClickSemantics)
{
    // Traces: in "second range keeps the anchor", the anchor is 3, a range to 6 gives 3 to 6, and
    // a range to 1 gives 1 to 3, replacing the earlier range. In "range after toggle", toggling 5
    // moves the anchor there, so a range to 7 gives 5 to 7 and drops 0.
    ClickCase const cases[] = {
        { "plain click selects only", { { 3, ClickSelect::Replace } }, { 3 }, 3 },
        { "plain click replaces", { { 1, ClickSelect::Replace }, { 4, ClickSelect::Replace } }, { 4 }, 4 },
        { "toggle adds", { { 1, ClickSelect::Replace }, { 4, ClickSelect::Toggle } }, { 1, 4 }, 4 },
        { "toggle removes and primary falls back",
            { { 1, ClickSelect::Replace }, { 4, ClickSelect::Toggle }, { 4, ClickSelect::Toggle } }, { 1 }, 1 },
        { "toggle last item empties", { { 2, ClickSelect::Replace }, { 2, ClickSelect::Toggle } }, {}, std::nullopt },
        { "range from anchor forward", { { 2, ClickSelect::Replace }, { 5, ClickSelect::Range } }, { 2, 3, 4, 5 }, 5 },
        { "range from anchor backward", { { 5, ClickSelect::Replace }, { 2, ClickSelect::Range } }, { 2, 3, 4, 5 }, 2 },
        { "second range keeps the anchor",
            { { 3, ClickSelect::Replace }, { 6, ClickSelect::Range }, { 1, ClickSelect::Range } }, { 1, 2, 3 }, 1 },
        { "range without anchor selects one", { { 4, ClickSelect::Range } }, { 4 }, 4 },
        { "range after toggle anchors at toggled",
            { { 0, ClickSelect::Replace }, { 5, ClickSelect::Toggle }, { 7, ClickSelect::Range } }, { 5, 6, 7 }, 7 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionModel model;
        for (auto const& click : c.clicks)
            model.apply_click(click.index, click.mode);
        EXPECT_EQ(model.selected(), c.selected);
        EXPECT_EQ(model.primary(), c.primary);
    }
}

TEST(SelectionModel, MoveSelectAllClearAndClamp)
{
    SelectionModel model;
    model.select_only(2);
    model.move_to(4, MoveSelect::Extend);
    EXPECT_EQ(model.selected(), (std::vector<std::size_t> { 2, 3, 4 }));
    model.move_to(1, MoveSelect::Replace);
    EXPECT_EQ(model.selected(), (std::vector<std::size_t> { 1 }));
    EXPECT_TRUE(model.is_selected(1));
    EXPECT_FALSE(model.is_selected(2));

    // select_all(4) selects 0 to 3. The primary stays 1 because 1 is still selected.
    model.select_all(4);
    EXPECT_EQ(model.selected(), (std::vector<std::size_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(model.primary(), 1u);

    // clamp(n) drops indices at or above n. Once nothing is left, the primary is cleared too.
    model.clamp(2);
    EXPECT_EQ(model.selected(), (std::vector<std::size_t> { 0, 1 }));
    model.select_only(1);
    model.clamp(1);
    EXPECT_TRUE(model.selected().empty());
    EXPECT_EQ(model.primary(), std::nullopt);

    model.select_all(0);
    EXPECT_TRUE(model.empty());
    model.select_only(3);
    model.clear();
    EXPECT_TRUE(model.empty());
    // clear() resets the anchor as well as the selection.
    EXPECT_EQ(model.anchor(), std::nullopt);
}

TEST(SelectionModel, AssignDeduplicatesAndKeepsPrimaryOnlyWhenSelected)
{
    SelectionModel model;
    // Duplicates are merged and the indices sorted. The requested primary, 9, is not selected, so
    // the primary falls to 1, the first selected index.
    model.assign({ 5, 1, 5, 3 }, 9);
    EXPECT_EQ(model.selected(), (std::vector<std::size_t> { 1, 3, 5 }));
    EXPECT_EQ(model.primary(), 1u);
    model.assign({ 2, 4 }, 4);
    EXPECT_EQ(model.primary(), 4u);
}
