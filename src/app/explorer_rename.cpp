// The inline rename editor: a text input laid over the entry's name where the
// file view places it; Enter commits, Escape cancels.

#include "app/command_executor.h"
#include "app/file_explorer_widget.h"
#include "base/path_compare.h"
#include "views/file_view.h"

namespace files::app {

void FileExplorerWidget::sync_rename_input()
{
    if (!m_state.rename)
        return;
    if (auto& pending = m_state.rename->pending_text) {
        m_rename_input.set_text(*pending);
        m_rename_input.set_focus(true);
        // The stem is selected from the start, so typing replaces it and
        // keeps the extension; Shift+End takes the extension in as well.
        m_rename_input.set_caret(0);
        m_rename_input.set_caret(m_state.rename->pending_selection, ui::CaretMove::Extend);
        pending.reset();
        set_needs_layout();
    }
}

void FileExplorerWidget::layout_rename_input(ui::LayoutContext& context)
{
    std::optional<std::size_t> target;
    if (m_state.rename) {
        for (std::size_t i = 0; i < m_state.location.entries.size(); ++i) {
            if (base::same_path(m_state.location.entries[i].path, m_state.rename->target.native()))
                target = i;
        }
    }
    m_file_view->set_rename_target(target);
    if (!m_state.rename || !*m_editor_cell)
        return;
    // The cell is in the file view's scrolled coordinates.
    auto cell = (*m_editor_cell)->translated(0, -m_state.presentation.scroll_offset->y);
    m_rename_input.build_layout(cell, context);
    m_rename_input.apply_layout(cell);
}

ui::EventResult FileExplorerWidget::handle_rename_event(ui::Event const& event)
{
    // Keys typed right after the rename began, before a frame put the name
    // into the editor, edit that name rather than being replaced by it.
    sync_rename_input();
    auto result = m_rename_input.handle_event(event);
    for (auto const& message : m_rename_input.take_messages()) {
        if (auto const* submitted = std::get_if<ui::TextSubmitted>(&message))
            (void)run(cmd::CommitRename { submitted->text });
        else
            (void)run(cmd::CancelRename {});
    }
    if (!m_state.rename)
        m_rename_input.set_focus(false);
    m_state.presentation.redraw = true;
    return std::holds_alternative<ui::KeyPressed>(event) ? ui::EventResult::Handled : result;
}

}
