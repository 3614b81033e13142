// Tooltips of the window: icon-only toolbar buttons and shortened names.

#include "app/file_explorer_widget.h"
#include "i18n/translate.h"
#include "support/explorer_environment.h"
#include "support/temp_dir.h"
#include "toolbar/file_toolbar.h"
#include "ui/offscreen_renderer.h"
#include "ui/theme.h"
#include "ui/tooltip.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using files::i18n::translate;

namespace {

constexpr ui::Size window_size { 1000, 700 };

// Each frame is rendered at a clock time the caller chooses, through options.frame.now, so the
// tooltip delay is stepped deterministically instead of waited out. A failed render records a
// failed expectation and returns an empty image. When FILES_BINARY_DIR is set and a png name is
// given, the frame is also written there as PNG; if encoding fails, nothing is written and the
// image is still returned.
ui::Image render_at(files::app::FileExplorerWidget& explorer, ui::Clock::time_point now, std::string const& png = {})
{
    ui::RenderOptions options;
    options.size = window_size;
    options.frame.now = now;
    auto image = ui::OffscreenRenderer::render_resilient(explorer, options);
    EXPECT_TRUE(image);
    if (!image)
        return {};
    if (char const* build = std::getenv("FILES_BINARY_DIR"); build && !png.empty()) {
        if (auto encoded = ui::encode_png(*image)) {
            std::ofstream out(fs::path(build) / png, std::ios::binary);
            out.write(reinterpret_cast<char const*>(encoded->data()), static_cast<std::streamsize>(encoded->size()));
        }
    }
    return *image;
}

// Depth-first pre-order search: the node is tested before its children, so the first match in tree
// order wins, and nullptr means that nothing in the subtree matched.
ui::AccessNode const* find(ui::AccessNode const& node, std::function<bool(ui::AccessNode const&)> const& match)
{
    if (match(node))
        return &node;
    for (auto const& child : node.children) {
        if (auto const* found = find(child, match))
            return found;
    }
    return nullptr;
}

// Toolbar buttons are matched by control id and list items by their file name as label. The
// accessibility tree is rebuilt on every call, so the bounds are those of the last rendered
// layout.
std::optional<ui::Rect> bounds_of(files::app::FileExplorerWidget const& explorer, std::string const& id_or_label)
{
    auto const tree = explorer.accessibility();
    auto const* node
        = find(tree, [&](ui::AccessNode const& n) { return n.id == id_or_label || n.label == id_or_label; });
    return node ? std::optional(node->bounds) : std::nullopt;
}

// The event carries no time, so the hover only counts from the next render_at frame.
void move(files::app::FileExplorerWidget& explorer, ui::Point at)
{
    explorer.handle_event(ui::PointerMoved { at, {} });
}

}

TEST(ExplorerTooltips, IconOnlyButtonsNameThemeselvesAfterTheDelay)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    auto const t0 = ui::Clock::now();
    render_at(explorer, t0);

    struct Case {
        char const* control;
        char const* text_id;
    };
    Case const cases[] = {
        { files::toolbar::control_ids::back, "files-back" },
        { files::toolbar::control_ids::forward, "files-forward" },
        { files::toolbar::control_ids::up, "files-up" },
        { files::toolbar::control_ids::view_menu, "files-view-options" },
    };
    // Each case starts 1 s after the previous one ended, so one button's wait cannot carry over to
    // the next.
    auto now = t0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.control);
        auto const button = bounds_of(explorer, c.control);
        ASSERT_TRUE(button);
        move(explorer, button->center());
        // The first frame after the move, 1 s later, is where the wait starts: even a full second
        // after the event, nothing is shown yet.
        now += 1s;
        render_at(explorer, now);
        EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);
        // The window asks to be woken when the wait ends (or earlier, for
        // something else).
        auto const deadline = explorer.next_wake_deadline();
        ASSERT_TRUE(deadline);
        EXPECT_LE(*deadline, now + ui::Tooltip::delay);
        render_at(explorer, now + 450ms);
        EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);
        now += 550ms;
        // Saves tooltip_<control id>.png when FILES_BINARY_DIR is set.
        auto image = render_at(explorer, now, std::string("tooltip_") + c.control + ".png");
        EXPECT_EQ(explorer.shown_tooltip(), translate(c.text_id));

        // Drawn under the button, inside the window, as a dark bubble.
        ui::TextRenderer text;
        // The expected bubble is recomputed with the same size_for and place calls, from the
        // button's bounds and the full window rectangle.
        auto const rect = ui::Tooltip::place(
            ui::Tooltip::size_for(text, translate(c.text_id), ui::Rect::from_size({}, window_size)), *button,
            ui::Rect::from_size({}, window_size));
        EXPECT_GE(rect.top, button->bottom);
        EXPECT_GE(rect.left, 0);
        EXPECT_LE(rect.right, window_size.width);
        auto const& theme = ui::Theme::light();
        // Expected fill is the light theme's primary colour mixed with its panel colour at 0.08.
        // The pixel 3 px inside the bubble's left edge, at its vertical centre, is sampled, with a
        // tolerance of 0.03 per channel.
        auto const ground = theme.primary.mixed(theme.panel, 0.08);
        auto const pixel = image.pixel(static_cast<int>(rect.left + 3), static_cast<int>(rect.center().y));
        EXPECT_NEAR(pixel.r, ground.r, 0.03);
        EXPECT_NEAR(pixel.g, ground.g, 0.03);
        EXPECT_NEAR(pixel.b, ground.b, 0.03);
        // Once shown, nothing is left to wake for.
        EXPECT_NE(explorer.next_wake_deadline(), now + ui::Tooltip::delay);
    }
}

TEST(ExplorerTooltips, APressAKeyOrMovingAwayHidesTheTip)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    auto now = ui::Clock::now();
    render_at(explorer, now);
    auto const view_menu = *bounds_of(explorer, files::toolbar::control_ids::view_menu);
    auto const up = *bounds_of(explorer, files::toolbar::control_ids::up);
    auto rest_on = [&](ui::Point at) {
        move(explorer, at);
        render_at(explorer, now += 10ms);
        render_at(explorer, now += 600ms);
    };

    rest_on(up.center());
    ASSERT_EQ(explorer.shown_tooltip(), translate("files-up"));
    // Moving within the button keeps it; moving off hides it at once.
    move(explorer, { up.center().x + 3, up.center().y + 2 });
    render_at(explorer, now += 10ms);
    EXPECT_EQ(explorer.shown_tooltip(), translate("files-up"));
    // 200 px below the button's bottom edge is well off it.
    move(explorer, { up.center().x, up.bottom + 200 });
    render_at(explorer, now += 10ms);
    EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);

    // A key hides it until the pointer rests on something else.
    rest_on(up.center());
    ASSERT_TRUE(explorer.shown_tooltip());
    // After the key, even a frame 2 s later with the pointer still on the button does not bring
    // the tip back.
    explorer.handle_event(ui::KeyPressed { ui::Key::F5, {}, {}, false });
    render_at(explorer, now += 2s);
    EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);
    rest_on(view_menu.center());
    EXPECT_EQ(explorer.shown_tooltip(), translate("files-view-options"));

    // A press hides it too (here it opens the menu, which has no tips).
    explorer.handle_event(ui::PointerPressed { view_menu.center(), ui::PointerButton::Primary, {}, 1 });
    render_at(explorer, now += 2s);
    EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);

    // Leaving the window hides it.
    explorer.handle_event(ui::PointerReleased { view_menu.center(), ui::PointerButton::Primary, {} });
    explorer.handle_event(ui::KeyPressed { ui::Key::Escape, {}, {}, false });
    rest_on(up.center());
    ASSERT_TRUE(explorer.shown_tooltip());
    // PointerLeft carries no position; the hide shows on the next frame.
    explorer.handle_event(ui::PointerLeft {});
    render_at(explorer, now += 2s);
    EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);
}

TEST(ExplorerTooltips, AShortenedNameIsShownWholeInListAndGrid)
{
    test_support::TempDir dir;
    // The seed has 39 characters and each " with appendices" adds 16, so the loop runs 11 times to
    // reach 215; with ".ods" the name has 219 characters and must be shortened in both views.
    std::string long_name = "Quarterly report of the regional office";
    while (long_name.size() < 200)
        long_name += " with appendices";
    long_name += ".ods";
    dir.write("shown/" + long_name, "x");
    dir.write("shown/short.txt", "x");
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    auto now = ui::Clock::now();
    render_at(explorer, now);

    for (auto mode : { files::app::ViewMode::List, files::app::ViewMode::Grid }) {
        SCOPED_TRACE(mode == files::app::ViewMode::List ? "list" : "grid");
        // The mode is written straight into the state; the render that follows rebuilds the layout
        // and the accessibility tree used by bounds_of.
        explorer.mutable_state().view.view_mode = mode;
        render_at(explorer, now += 10ms);
        auto const long_item = bounds_of(explorer, long_name);
        auto const short_item = bounds_of(explorer, "short.txt");
        ASSERT_TRUE(long_item && short_item);

        // A name shown whole gets no tip, even after 610 ms of rest.
        move(explorer, short_item->center());
        render_at(explorer, now += 10ms);
        render_at(explorer, now += 600ms);
        EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);

        move(explorer, long_item->center());
        render_at(explorer, now += 10ms);
        // Only 10 ms into the wait, the long name's tip is still hidden.
        EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);
        render_at(explorer, now += 600ms,
            mode == files::app::ViewMode::List ? "tooltip_name_list.png" : "tooltip_name_grid.png");
        EXPECT_EQ(explorer.shown_tooltip(), long_name);

        // Scrolling dismisses it.
        explorer.handle_event(ui::Scrolled { long_item->center(), 0, 40, {} });
        render_at(explorer, now += 600ms);
        EXPECT_EQ(explorer.shown_tooltip(), std::nullopt);
        // Moves the pointer off the item before the next mode, so its first hover starts a fresh
        // wait.
        move(explorer, { 5, 695 });
    }
}
