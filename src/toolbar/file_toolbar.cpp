/*
 * Builds, places and draws the toolbar row's controls. The left and right controls are rebuilt
 * only when the compact flag, view mode or archive flag differ from what they were last built for,
 * and a rebuild keeps focus on the path bar or on the control with the same id. build_layout
 * decides compactness from the width, rebuilds, and measures controls with a layout context.
 * apply_layout only re-places them using their current bounds, and requests a new layout when the
 * width crosses the compact threshold. Children are indexed as left controls, then the path bar,
 * then right controls, and the stored focus and capture indices refer to this order.
 */
#include "toolbar/file_toolbar.h"

#include "i18n/translate.h"
#include "toolbar/toolbar_button.h"
#include "ui/layout.h"
#include "ui/painter.h"
#include "ui/theme.h"

#include <algorithm>
#include <utility>

namespace files::toolbar {

namespace {

    // Controls are 32 high and centred vertically in the row. Icon-only buttons are 36 wide and
    // labelled buttons at least 104.
    constexpr double edge_padding = 8;
    constexpr double control_gap = 4;
    constexpr double path_bar_gap = 8;
    constexpr double control_height = 32;
    constexpr double icon_button_width = 36;
    constexpr double text_button_width = 104;

    // Looks up the translated label at each rebuild, so a label always matches the current
    // translation when controls are rebuilt.
    std::unique_ptr<ui::Widget> button(char const* id, char const* label_id, ui::Icon icon, LabelDisplay display)
    {
        return std::make_unique<ToolbarButton>(id, i18n::translate(label_id), icon, display);
    }

    // The width a right or left control takes; the toggle group says its own.
    double control_width(ui::Widget& control, ui::LayoutContext* context)
    {
        // With a context the width is measured afresh. Without one, as in apply_layout, the width
        // from the last layout is reused, so the toggle group needs a build_layout before its
        // width is right.
        if (auto* toggle = dynamic_cast<ui::ToggleGroup*>(&control)) {
            if (context)
                return toggle->measure({ 1e6, control_height }, *context).width;
            return toggle->bounds().width();
        }
        auto* tool = dynamic_cast<ToolbarButton*>(&control);
        // Anything that is neither a toggle group nor a labelled toolbar button takes the
        // icon-only width.
        if (!tool || tool->label_display() == LabelDisplay::IconOnly)
            return icon_button_width;
        // A label longer than the usual width ("Extract archive…", or a
        // longer translation) widens its button rather than being cut.
        if (context)
            return std::max(text_button_width, tool->measure({ 1e6, control_height }, *context).width);
        return std::max(text_button_width, tool->bounds().width());
    }

    // Any other kind of child yields an empty id, which rebuild_controls treats as nothing to
    // refocus.
    std::string control_id_of(ui::Widget const& control)
    {
        if (auto const* button = dynamic_cast<ui::Button const*>(&control))
            return button->control_id();
        if (auto const* toggle = dynamic_cast<ui::ToggleGroup const*>(&control))
            return toggle->control_id();
        return {};
    }

}

FileToolbar::FileToolbar(std::vector<std::filesystem::path> roots, std::optional<std::filesystem::path> home)
    : m_path_bar(std::move(roots), std::move(home))
{
}

// Only forwards the path to the path bar; the toolbar's own layout and controls are unchanged.
void FileToolbar::set_location(std::filesystem::path path) { m_path_bar.set_location(std::move(path)); }

// An unchanged mode returns early, so no layout or redraw is requested. A change marks layout
// because the set of right controls depends on the mode.
void FileToolbar::set_view_mode(ViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    set_needs_layout();
    set_needs_redraw();
}

void FileToolbar::set_inside_archive(bool inside)
{
    if (inside == m_inside_archive)
        return;
    m_inside_archive = inside;
    set_needs_layout();
    set_needs_redraw();
}

// Collects the children's pending reports first, so activations not yet gathered by an event
// handler are included. The outbox is then left empty.
std::vector<ToolbarMessage> FileToolbar::take_messages()
{
    collect_messages();
    return std::exchange(m_messages, {});
}

// The index order here is what m_focused and m_captured refer to. The path bar's index is always
// m_left.size().
std::vector<ui::Widget*> FileToolbar::children()
{
    std::vector<ui::Widget*> all;
    for (auto& control : m_left)
        all.push_back(control.get());
    all.push_back(&m_path_bar);
    for (auto& control : m_right)
        all.push_back(control.get());
    return all;
}

std::vector<ui::Widget const*> FileToolbar::children() const
{
    // Builds the same list through the non-const overload, then converts each pointer to const.
    auto all = const_cast<FileToolbar*>(this)->children();
    return { all.begin(), all.end() };
}

// Searches all children linearly, comparing button and toggle-group ids, and returns the first
// match. An id not present in the current build gives null.
ui::Widget* FileToolbar::control(std::string_view control_id)
{
    for (auto* child : children()) {
        if (auto const* button_child = dynamic_cast<ui::Button const*>(child);
            button_child && button_child->control_id() == control_id)
            return child;
        if (auto const* toggle = dynamic_cast<ui::ToggleGroup const*>(child);
            toggle && toggle->control_id() == control_id)
            return child;
    }
    return nullptr;
}

// Only the enabled states of buttons change, not which controls exist, so a redraw is requested
// but no layout.
void FileToolbar::set_navigation(bool can_go_back, bool can_go_forward, bool can_go_up)
{
    if (can_go_back == m_can_go_back && can_go_forward == m_can_go_forward && can_go_up == m_can_go_up)
        return;
    m_can_go_back = can_go_back;
    m_can_go_forward = can_go_forward;
    m_can_go_up = can_go_up;
    apply_navigation();
    set_needs_redraw();
}

// A control missing from the current build is skipped, such as Forward in compact mode. Its state
// is applied later, when a rebuild creates it and calls this again.
void FileToolbar::apply_navigation()
{
    auto set = [&](char const* id, bool possible) {
        if (auto* found = dynamic_cast<ui::Button*>(control(id)))
            found->set_disabled(!possible);
    };
    set(control_ids::back, m_can_go_back);
    set(control_ids::forward, m_can_go_forward);
    set(control_ids::up, m_can_go_up);
}

void FileToolbar::rebuild_controls()
{
    // Records what the current controls were built for. A matching key skips the rebuild, so
    // repeated layout passes keep the same widgets and their state.
    BuiltFor wanted { m_compact, m_mode, m_inside_archive };
    if (m_built == wanted)
        return;
    // Focus stays on the path bar, or on the control with the same id when
    // it is built again (the view toggle after choosing the other mode).
    bool path_bar_focused = m_focused && children()[*m_focused] == &m_path_bar;
    std::string focused_id;
    if (m_focused && !path_bar_focused)
        focused_id = control_id_of(*children()[*m_focused]);
    // m_view_toggle and m_captured are cleared along with the controls so they never refer to
    // destroyed widgets or stale indices.
    m_left.clear();
    m_right.clear();
    m_view_toggle = nullptr;
    m_captured.reset();

    m_left.push_back(button(control_ids::back, "files-back", ui::Icon::ArrowLeft, LabelDisplay::IconOnly));
    if (!m_compact)
        m_left.push_back(button(control_ids::forward, "files-forward", ui::Icon::ArrowRight, LabelDisplay::IconOnly));
    m_left.push_back(button(control_ids::up, "files-up", ui::Icon::ArrowUp, LabelDisplay::IconOnly));

    if (!m_compact) {
        auto list = i18n::translate("files-view-list");
        auto grid = i18n::translate("files-view-grid");
        // Index 1 selects grid and 0 selects list, matching the option order. collect_messages
        // maps a selection back the same way.
        auto toggle = std::make_unique<ui::ToggleGroup>(control_ids::view_mode, list + " / " + grid,
            std::vector<ui::ToggleOption> { { list, ui::Icon::List, false }, { grid, ui::Icon::Grid, false } },
            m_mode == ViewMode::Grid ? 1 : 0);
        m_view_toggle = toggle.get();
        m_right.push_back(std::move(toggle));
    }
    // The Sort button exists only in non-compact grid mode.
    if (!m_compact && m_mode == ViewMode::Grid)
        m_right.push_back(button(control_ids::sort_menu, "files-sort-by", ui::Icon::Sort, LabelDisplay::IconAndText));
    // Inside an archive, Extract takes the place of the view-options button.
    if (!m_inside_archive)
        m_right.push_back(button(control_ids::view_menu, "files-view-options", ui::Icon::More, LabelDisplay::IconOnly));
    else
        m_right.push_back(button(control_ids::extract, "files-archive-extract", ui::Icon::Extract,
            m_compact ? LabelDisplay::IconOnly : LabelDisplay::IconAndText));

    m_built = wanted;
    // New buttons start enabled, so the stored navigation flags are applied to them again.
    apply_navigation();
    m_focused.reset();
    if (path_bar_focused)
        m_focused = m_left.size();
    auto all = children();
    // Runs only when a control other than the path bar had focus and the toolbar still has focus.
    // If the new build lacks that control, nothing is focused.
    for (std::size_t i = 0; i < all.size() && !focused_id.empty() && has_focus(); ++i) {
        if (control_id_of(*all[i]) == focused_id) {
            m_focused = i;
            all[i]->set_focus(true);
        }
    }
    set_needs_redraw();
}

// Takes all the offered width and the fixed row height.
ui::Size FileToolbar::measure(ui::Size available, ui::LayoutContext&) { return { available.width, height }; }

void FileToolbar::build_layout(ui::Rect bounds, ui::LayoutContext& context)
{
    m_bounds = bounds;
    // Deciding here as well as in apply_layout spares the first frame at a
    // new width from showing the other mode's controls.
    m_compact = bounds.width() < compact_below_width;
    rebuild_controls();
    place_controls(&context);
}

void FileToolbar::apply_layout(ui::Rect bounds)
{
    m_bounds = bounds;
    // Without a layout context the controls cannot be rebuilt here. A change of compactness only
    // requests a new layout pass, and this pass places the current controls.
    bool compact = bounds.width() < compact_below_width;
    if (compact != m_compact) {
        m_compact = compact;
        set_needs_layout();
    }
    place_controls(nullptr);
}

void FileToolbar::place_controls(ui::LayoutContext* context)
{
    double mid = m_bounds.center().y;
    auto slot = [&](double left, double width) {
        return ui::Rect { left, mid - control_height / 2, left + width, mid + control_height / 2 };
    };
    // With a context each control is laid out and then applied; without one it is only applied.
    auto place = [&](ui::Widget& control, ui::Rect rect) {
        if (context)
            control.build_layout(rect, *context);
        control.apply_layout(rect);
    };
    double x = m_bounds.left + edge_padding;
    for (auto& control : m_left) {
        double width = control_width(*control, context);
        place(*control, slot(x, width));
        x += width + control_gap;
    }
    // x already includes a trailing control_gap, which is taken back before adding path_bar_gap.
    // Example: three 36-wide left controls from a left edge of 0 give x = 8 + 3×40 = 128, so the
    // bar starts at 128 − 4 + 8 = 132.
    double path_left = x - control_gap + path_bar_gap;
    double right = m_bounds.right - edge_padding;
    // Right controls are placed from the right edge inward, so the last entry of m_right ends up
    // rightmost.
    for (auto it = m_right.rbegin(); it != m_right.rend(); ++it) {
        double width = control_width(**it, context);
        place(**it, slot(right - width, width));
        right -= width + control_gap;
    }
    // The clamp gives the path bar zero width, rather than a negative one, in a row too narrow for
    // all controls.
    double path_right = std::max(path_left, right + control_gap - path_bar_gap);
    ui::Rect bar { path_left, mid - path_bar::PathBar::height / 2, path_right, mid + path_bar::PathBar::height / 2 };
    place(m_path_bar, bar);
}

// Draws with an empty presence context.
void FileToolbar::draw(ui::Painter& painter) { draw_with_presence(painter, {}); }

void FileToolbar::draw_with_presence(ui::Painter& painter, ui::PresenceContext const& presence)
{
    ui::Theme const& theme = painter.theme();
    painter.fill_rect(m_bounds, theme.surface);
    // The half-unit offset puts the centre of the 1-wide line inside the last row, keeping it
    // within the bounds.
    painter.line({ m_bounds.left, m_bounds.bottom - 0.5 }, { m_bounds.right, m_bounds.bottom - 0.5 }, theme.quiet, 1);
    for (auto* child : children())
        child->draw_with_presence(painter, presence);
}

// Overlays are drawn in children order, after the row's regular drawing.
void FileToolbar::draw_overlay(ui::Painter& painter)
{
    for (auto* child : children())
        child->draw_overlay(painter);
}

}
