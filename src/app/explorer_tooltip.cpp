// Tooltips: the names of the toolbar's icon-only buttons, and the whole name
// of an entry whose label is shortened, once the pointer rests on them.

#include "app/file_explorer_widget.h"
#include "toolbar/file_toolbar.h"
#include "toolbar/toolbar_button.h"
#include "ui/painter.h"
#include "ui/scrollable.h"
#include "views/file_view.h"

namespace files::app {

// A press counts twice: it marks the pointer as inside and also dismisses the tip. A move only
// marks it inside, and leaving marks it outside.
void FileExplorerWidget::note_event_for_tooltip(ui::Event const& event)
{
    if (std::holds_alternative<ui::PointerLeft>(event))
        m_pointer_inside = false;
    else if (std::holds_alternative<ui::PointerMoved>(event) || std::holds_alternative<ui::PointerPressed>(event))
        m_pointer_inside = true;
    // Pressing, typing or scrolling means the user is past needing the tip.
    if (std::holds_alternative<ui::PointerPressed>(event) || std::holds_alternative<ui::KeyPressed>(event)
        || std::holds_alternative<ui::Scrolled>(event))
        m_tooltip.dismiss();
}

std::optional<ui::TooltipTarget> FileExplorerWidget::tooltip_target() const
{
    // No tip is offered once the pointer has left, or while a sheet, menu, drag or rename is open.
    // Toolbar buttons are tried before the file view, and only icon-only ones get a tip, since the
    // others already show their label.
    if (!m_pointer_inside || m_state.sheet || m_menu.is_open() || m_state.drag || m_state.rename)
        return std::nullopt;
    auto const cursor = m_state.pointer.last_cursor;
    for (auto const* child : std::as_const(*m_toolbar).children()) {
        auto const* button = dynamic_cast<toolbar::ToolbarButton const*>(child);
        if (button && button->label_display() == toolbar::LabelDisplay::IconOnly && button->bounds().contains(cursor))
            return ui::TooltipTarget { button->control_id(), button->label(), button->bounds() };
    }
    if (!m_state.presentation.viewport_rect || !m_state.presentation.viewport_rect->contains(cursor))
        return std::nullopt;
    auto const& cut = m_file_view->hovered_cut_label();
    if (!cut)
        return std::nullopt;
    // The cut label's rect is shifted up by the vertical scroll offset into the viewport's space,
    // then clipped to the viewport. For example, a label at y 500 with the view scrolled by 320 is
    // anchored at y 180.
    auto const label = cut->rect.translated(0, -m_state.presentation.scroll_offset->y)
                           .intersected(*m_state.presentation.viewport_rect);
    // The id is "entry:" followed by the path, a different form from the toolbar's control ids.
    return ui::TooltipTarget { "entry:" + cut->path, cut->name, label };
}

void FileExplorerWidget::draw_tooltip(ui::Painter& painter)
{
    // m_now stays at the zero time point until sync stores a frame's clock, so the real clock
    // stands in until then. Pointing the tooltip at its target happens here, at draw time.
    auto now = m_now == ui::Clock::time_point {} ? ui::Clock::now() : m_now;
    m_tooltip.point_at(tooltip_target(), now);
    m_tooltip.draw(painter, m_bounds, now);
}

std::optional<std::string> FileExplorerWidget::shown_tooltip() const
{
    // Uses the same clock rule as draw_tooltip and only reads the tooltip, without pointing it at
    // a new target.
    auto now = m_now == ui::Clock::time_point {} ? ui::Clock::now() : m_now;
    if (auto target = m_tooltip.shown(now))
        return target->text;
    return std::nullopt;
}

}
