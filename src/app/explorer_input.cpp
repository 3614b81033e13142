// Input: the modal sheet first, then the error state, the children, and the
// explorer's own keyboard map; afterwards every child's messages are applied.

#include "app/command_executor.h"
#include "app/explorer_actions.h"
#include "app/file_explorer_widget.h"
#include "app/history.h"
#include "app/key_map.h"
#include "app/nearby.h"
#include "app/sharing.h"
#include "app/status_text.h"
#include "app/window_geometry.h"
#include "favorites/favourites_file.h"
#include "favorites/typed_path.h"
#include "i18n/translate.h"
#include "model/name_match.h"
#include "places_sidebar/places_sidebar.h"
#include "toolbar/file_toolbar.h"
#include "ui/desktop.h"
#include "ui/nav_shell.h"
#include "ui/scrollable.h"
#include "views/file_view.h"

#include <cmath>

namespace files::app {

namespace {

    // Lets std::visit take a set of lambdas, one per message type. The deduction guide builds the
    // type from the lambdas given.
    template<typename... Ts> struct Overloaded : Ts... {
        using Ts::operator()...;
    };
    template<typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

    // True only for a release of the primary button.
    bool is_primary_release(ui::Event const& event)
    {
        auto const* released = std::get_if<ui::PointerReleased>(&event);
        return released && released->button == ui::PointerButton::Primary;
    }

    // Lists the keys that move the selection; handle_key uses it to stop Alt with these keys from
    // moving it.
    bool moves_selection(ui::KeyPressed const& key)
    {
        for (auto k : { ui::Key::Up, ui::Key::Down, ui::Key::Left, ui::Key::Right, ui::Key::Home, ui::Key::End,
                 ui::Key::PageUp, ui::Key::PageDown }) {
            if (key.is(k))
                return true;
        }
        return false;
    }

    // Compares single-character key text with a lowercase ASCII letter and its uppercase form. The
    // lower argument must lie in 'a'..'z'.
    bool text_is(ui::KeyPressed const& key, char lower)
    {
        return key.text.size() == 1 && (key.text[0] == lower || key.text[0] == lower - 'a' + 'A');
    }

}

// Routes one event down a chain where the first taker wins: menu release, sheet, rename, drag,
// open menu, retry control, pointer moves to all children, failure pill, toolbar then shell,
// background menu, then the explorer's own keys. Whatever took it, the retry activation, child
// messages and focus follow-ups are applied afterwards, and layout and redraw are requested when
// the event was handled or a redraw was flagged.
ui::EventResult FileExplorerWidget::handle_event(ui::Event const& event)
{
    (void)poll_share_job(m_state);
    // The cursor is stored before routing, so hit tests and the bubble's hover use the newest
    // position.
    if (auto position = ui::event_position(event))
        m_state.pointer.last_cursor = *position;
    note_event_for_tooltip(event);

    auto result = ui::EventResult::Ignored;
    // Drag tracking runs before routing, so the drop target follows the pointer even though the
    // move is swallowed below.
    if (m_state.drag) {
        if (std::holds_alternative<ui::PointerLeft>(event))
            m_state.drag->outside = true;
        if (auto const* moved = std::get_if<ui::PointerMoved>(&event)) {
            m_state.drag->outside = !m_bounds.contains(moved->position);
            update_drop_target(moved->position);
            m_state.presentation.redraw = true;
        }
    }
    // Both values are captured before routing, to detect a menu this event closed and a path edit
    // it started.
    bool const menu_was_open = m_menu.is_open();
    bool const was_editing_path = m_toolbar->path_bar().is_editing();
    // Only releases reach the menu here; other events reach it in the later branch, after the
    // sheet, rename and drag cases.
    if (std::holds_alternative<ui::PointerReleased>(event) && handle_menu_event(event) == ui::EventResult::Handled) {
        // The release of the click that chose a menu item is the menu's, also
        // when the item opened a sheet. The children still learn that the
        // button is up: the secondary press that opened the menu went to one
        // of them, and a part still holding that press would take the next
        // click in place of the part clicked.
        m_toolbar->handle_event(event);
        m_shell->handle_event(event);
        result = ui::EventResult::Handled;
    } else if (m_state.sheet) {
        result = handle_sheet_event(event);
    } else if (m_state.rename && std::holds_alternative<ui::KeyPressed>(event)) {
        result = handle_rename_event(event);
    } else if (m_state.rename && std::holds_alternative<ui::PointerPressed>(event)
        && m_rename_input.bounds().contains(*ui::event_position(event))) {
        result = handle_rename_event(event);
    } else if (m_state.drag && is_primary_release(event)) {
        drop(std::get<ui::PointerReleased>(event).position);
        result = ui::EventResult::Handled;
    } else if (m_state.drag && std::holds_alternative<ui::PointerMoved>(event)) {
        result = ui::EventResult::Handled;
    } else if (m_menu.is_open() && handle_menu_event(event) == ui::EventResult::Handled) {
        // An open menu is modal; a secondary press outside it closes it and
        // goes on below, where it may open a new menu.
        result = ui::EventResult::Handled;
    } else if (m_state.location.load_error && m_retry.handle_event(event) == ui::EventResult::Handled) {
        result = ui::EventResult::Handled;
    } else if (std::holds_alternative<ui::PointerMoved>(event) || std::holds_alternative<ui::PointerLeft>(event)) {
        // Every child follows the pointer (hover, presses in progress), so
        // one that reacts must not hide the move from the others.
        bool const toolbar = m_toolbar->handle_event(event) == ui::EventResult::Handled;
        bool const shell = offer_to_shell(event) == ui::EventResult::Handled;
        if (toolbar || shell)
            result = ui::EventResult::Handled;
    } else if (on_failure_pill(event)) {
        // The status line names what failed; clicking it lists every failure.
        // The click is taken where it ends, as the sheet takes its own.
        if (is_primary_release(event))
            (void)run(cmd::ShowFailureDetails {});
        result = ui::EventResult::Handled;
    } else if (m_toolbar->handle_event(event) == ui::EventResult::Handled
        || offer_to_shell(event) == ui::EventResult::Handled) {
        result = ui::EventResult::Handled;
    } else if (auto const* press = std::get_if<ui::PointerPressed>(&event); press
               && press->button == ui::PointerButton::Secondary && m_state.presentation.viewport_rect
               && m_state.presentation.viewport_rect->contains(press->position)) {
        // The folder background below the last entry.
        open_context_menu(press->position);
        result = ui::EventResult::Handled;
    } else if (auto const* key = std::get_if<ui::KeyPressed>(&event); key && !key->composing) {
        result = handle_key(*key);
    }
    // Replays the current position as a synthetic move so the children refresh their hover state
    // after the menu closes.
    if (menu_was_open && !m_menu.is_open()) {
        // The children saw no pointer moves while the menu was up.
        m_toolbar->handle_event(ui::PointerMoved { m_state.pointer.last_cursor, {} });
        m_shell->handle_event(ui::PointerMoved { m_state.pointer.last_cursor, {} });
    }
    // This is checked on every event, so a retry activated by any route reloads.
    if (m_retry.take_control_invocation())
        (void)run(cmd::Reload {});
    // A menu asked for with the keyboard starts with its first item highlighted.
    m_menu_from_keyboard = std::holds_alternative<ui::KeyPressed>(event);
    drain_messages();
    m_menu_from_keyboard = false;
    // Focus follow-ups run after the messages, because a message may have opened or closed the
    // path edit or moved shell focus.
    follow_path_bar_focus(was_editing_path);
    adopt_shell_focus();
    // A redraw flagged during the event also triggers layout, even when the event was not handled.
    if (result == ui::EventResult::Handled || m_state.presentation.redraw) {
        set_needs_layout();
        set_needs_redraw();
    }
    return result;
}

// Tells whether a primary press or release lands on the status pill while failures are listed.
// m_status_pill is set only when the pill was painted, so an unpainted pill never matches.
bool FileExplorerWidget::on_failure_pill(ui::Event const& event) const
{
    if (m_state.presentation.failures.empty() || !m_status_pill)
        return false;
    auto const* pressed = std::get_if<ui::PointerPressed>(&event);
    auto const* released = std::get_if<ui::PointerReleased>(&event);
    if (pressed && pressed->button == ui::PointerButton::Primary)
        return m_status_pill->contains(pressed->position);
    return released && released->button == ui::PointerButton::Primary && m_status_pill->contains(released->position);
}

void FileExplorerWidget::confirm_sheet()
{
    // An incoming offer is answered from the menu of its destinations.
    if (offer_on_sheet(m_state))
        open_nearby_destinations();
    else
        app::confirm_sheet(m_state);
}

// nearby_sheet_closed runs before the reset, while the sheet is still in m_state.
void FileExplorerWidget::close_sheet()
{
    nearby_sheet_closed(m_state);
    m_state.sheet.reset();
}

// Takes every event while a sheet is shown and always reports Handled. Clicks act on release: the
// confirm button confirms, and the close zone or any point outside the panel closes. Escape
// closes, and Enter confirms only when there is a button. All other input is swallowed.
ui::EventResult FileExplorerWidget::handle_sheet_event(ui::Event const& event)
{
    // Uses the same sheet_rect arguments as draw_sheet, so hit areas match the painted sheet.
    auto rect = sheet_rect(m_bounds, m_state.sheet->detail_lines.size(), m_state.sheet->confirm.has_value());
    if (is_primary_release(event)) {
        auto point = std::get<ui::PointerReleased>(event).position;
        if (m_state.sheet->confirm && sheet_confirm_rect(rect).contains(point))
            confirm_sheet();
        else if (sheet_close_zone(rect).contains(point) || !rect.contains(point))
            close_sheet();
    } else if (auto const* key = std::get_if<ui::KeyPressed>(&event)) {
        if (key->is(ui::Key::Escape))
            close_sheet();
        else if (key->is(ui::Key::Enter) && m_state.sheet->confirm)
            confirm_sheet();
    }
    // A redraw is flagged for every event, including ones that changed nothing.
    m_state.presentation.redraw = true;
    return ui::EventResult::Handled;
}

// The explorer's own key map, reached only when no earlier handler took the key. Checks run in
// order: reload on error, focus keys, type-ahead, mapped commands, then selection movement and the
// path bar.
ui::EventResult FileExplorerWidget::handle_key(ui::KeyPressed const& key)
{
    // On a load error, Enter and Space reload whatever the focus region.
    if (m_state.location.load_error && !key.composing && (key.is(ui::Key::Enter) || key.is(ui::Key::Space))) {
        (void)run(cmd::Reload {});
        return ui::EventResult::Handled;
    }
    if (handle_focus_key(key) == ui::EventResult::Handled) {
        m_state.presentation.redraw = true;
        return ui::EventResult::Handled;
    }
    bool const primary = key.modifiers.primary();
    bool const shift = key.modifiers.shift;
    // Type-ahead runs before key_command, so unmodified printable text never reaches the command
    // map, and Space reaches it only when no word is being typed.
    if (type_ahead(key)) {
        m_state.presentation.redraw = true;
        return ui::EventResult::Handled;
    }
    // Any other key ends the word being typed.
    m_typed.clear();
    m_typed_lapses_at.reset();
    m_typed_fresh = false;
    if (auto command = key_command(key)) {
        // Delete takes the key also without a selection; Escape only clears one.
        bool const nothing_selected = m_state.selection.empty();
        // Escape with nothing selected is reported Ignored, so the caller treats it as unhandled.
        if (std::holds_alternative<cmd::ClearSelection>(*command) && nothing_selected)
            return ui::EventResult::Ignored;
        // Trash with nothing selected is taken but does nothing.
        if (!(std::holds_alternative<cmd::MoveToTrash>(*command) && nothing_selected))
            (void)run(*command);
    } else if (key.modifiers.alt && moves_selection(key))
        // Alt with an arrow is a navigation chord; it never moves the selection.
        return ui::EventResult::Ignored;
    else if (key.is(ui::Key::Menu) || (shift && key.is(ui::Key::F10)))
        open_keyboard_context_menu();
    else if (key.is(ui::Key::Down))
        move_primary(1, shift, false);
    else if (key.is(ui::Key::Up))
        move_primary(-1, shift, false);
    else if (key.is(ui::Key::Home))
        move_primary(0, shift, true);
    else if (key.is(ui::Key::End))
        move_primary(-1, shift, true);
    else if (key.is(ui::Key::PageDown))
        move_primary(static_cast<std::ptrdiff_t>(page_step()), shift, false);
    else if (key.is(ui::Key::PageUp))
        move_primary(-static_cast<std::ptrdiff_t>(page_step()), shift, false);
    else if (primary && text_is(key, 'l'))
        m_toolbar->path_bar().begin_edit();
    else
        return ui::EventResult::Ignored;
    m_state.presentation.redraw = true;
    return ui::EventResult::Handled;
}

// Moves the primary selection by step, clamped to the listing. With absolute, a negative step
// means the last entry and any other step means the first. Without a primary, a relative move goes
// to entry 0. Example: with 10 entries, primary 8 and step +5, clamp(13, 0, 9) gives 9.
void FileExplorerWidget::move_primary(std::ptrdiff_t step, bool extend, bool absolute)
{
    auto const count = static_cast<std::ptrdiff_t>(m_state.location.entries.size());
    // An empty listing has no target, and count-1 would be -1.
    if (count == 0)
        return;
    std::ptrdiff_t target = 0;
    if (absolute)
        target = step < 0 ? count - 1 : 0;
    else if (auto primary = m_state.selection.primary())
        target = std::clamp(static_cast<std::ptrdiff_t>(*primary) + step, std::ptrdiff_t { 0 }, count - 1);
    m_state.selection.move_to(
        static_cast<std::size_t>(target), extend ? ui::MoveSelect::Extend : ui::MoveSelect::Replace);
    // Asks for the new primary to be scrolled into view.
    m_state.presentation.reveal_primary = true;
}

std::size_t FileExplorerWidget::page_step() const
{
    // The rows the viewport shows in full, less one: a page ends on the
    // last whole row, and the next page starts with the row it ended on.
    if (!m_state.presentation.viewport_rect)
        return 1;
    auto const scale = m_file_view->scale();
    double const height = m_state.presentation.viewport_rect->height();
    switch (m_state.view.view_mode) {
    case ViewMode::List: {
        // Example: height 500, header 30 and row 24 give floor(470/24) = 19 rows, so the step is
        // 18.
        double const rows = std::floor((height - views::list_header_height(scale)) / views::list_row_height(scale));
        // The step is at least one row, even when fewer than two rows fit.
        return static_cast<std::size_t>(std::max(rows - 1, 1.0));
    }
    case ViewMode::Grid: {
        // The grid keeps its margin above the first and below the last row.
        auto const grid = m_file_view->grid();
        // Adding one gap counts n rows with n-1 gaps. Example: height 600, margin 16, gap 8 and
        // cell 120 give floor(576/128) = 4 rows; the step is 3 rows, or 15 entries with 5 columns.
        double const rows = std::floor((height - 2 * views::grid_margin(scale) + grid.gap) / (grid.height + grid.gap));
        // Zero columns count as one, so the step is never zero.
        return static_cast<std::size_t>(std::max(rows - 1, 1.0)) * std::max<std::size_t>(grid.columns, 1);
    }
    }
    return 1;
}

// Extends the type-ahead word with each printable key and selects the first entry whose name
// starts with it. It returns true whenever the key is taken, even when nothing matches.
bool FileExplorerWidget::type_ahead(ui::KeyPressed const& key)
{
    if (key.modifiers.primary() || key.modifiers.alt || key.composing)
        return false;
    std::string typed;
    if (key.is(ui::Key::Space)) {
        // A space continues a name ("Budget copy") but starts nothing.
        if (m_typed.empty())
            return false;
        typed = " ";
    } else if (!key.key && !key.text.empty() && key.text != "?" && static_cast<unsigned char>(key.text.front()) >= 0x20
        && key.text.front() != 0x7F) {
        typed = key.text;
    } else {
        return false;
    }
    // Once the stored lapse time has passed, a new word starts. Each typed key then clears the
    // deadline, and m_typed_fresh records that a key arrived.
    if (m_typed_lapses_at && m_now >= *m_typed_lapses_at)
        m_typed.clear();
    m_typed += typed;
    m_typed_fresh = true;
    m_typed_lapses_at.reset();
    // When nothing matches, the selection stays as it was.
    if (auto found = model::find_by_prefix(m_state.location.entries, m_typed)) {
        m_state.selection.select_only(*found);
        m_state.presentation.reveal_primary = true;
    }
    return true;
}

// Applies every queued message from the toolbar, sidebar and file view, in that order, turning
// each into a command or a menu. Each message flags a redraw.
void FileExplorerWidget::drain_messages()
{
    for (auto const& message : m_toolbar->take_messages()) {
        std::visit(Overloaded {
                       [&](toolbar::GoBack const&) { (void)run(cmd::GoBack {}); },
                       [&](toolbar::GoForward const&) { (void)run(cmd::GoForward {}); },
                       [&](toolbar::GoUp const&) { (void)run(cmd::GoUp {}); },
                       [&](toolbar::SetViewMode const& set) { (void)run(cmd::SetViewMode { set.mode }); },
                       [&](toolbar::OpenSortMenu const&) { (void)run(cmd::OpenSortMenu {}); },
                       [&](toolbar::OpenViewMenu const&) { open_view_menu(); },
                       [&](toolbar::ExtractArchive const&) { (void)run(cmd::ExtractBrowsed {}); },
                       [&](path_bar::NavigateToPath const& go) { (void)run(cmd::OpenFolder { go.path }); },
                       [&](path_bar::NavigateToText const& go) {
                           (void)run(cmd::OpenFolder { favorites::resolve_typed_path(
                               m_state.location.current_path, go.text, m_state.environment.home_folder) });
                       },
                   },
            message);
        m_state.presentation.redraw = true;
    }
    for (auto const& message : m_sidebar->take_messages()) {
        std::visit(Overloaded {
                       [&](places_sidebar::NavigateToPlace const& go) { (void)run(cmd::OpenFolder { go.path }); },
                       [&](places_sidebar::MoveFavourite const& move) {
                           (void)run(cmd::MoveFavourite { move.from, move.to });
                       },
                       [&](places_sidebar::FavouriteContextMenu const& menu) {
                           // The menu is anchored at the favourite's place in the sidebar, not at
                           // the pointer.
                           open_favourite_menu(menu.path, favourite_menu_anchor(menu.path));
                       },
                   },
            message);
        m_state.presentation.redraw = true;
    }
    for (auto const& message : m_file_view->take_messages()) {
        std::visit(Overloaded {
                       [&](views::EntryClicked const& click) {
                           // A click on no entry clears the selection and forgets the last click,
                           // so it cannot pair into a double click.
                           if (!click.index) {
                               (void)run(cmd::ClearSelection {});
                               m_state.pointer.last_click.reset();
                               return;
                           }
                           (void)run(cmd::ClickEntry { *click.index, views::click_select(click.modifiers) });
                           auto now = ui::Clock::now();
                           auto interval = ui::desktop().double_click_interval();
                           // A double click needs the same index as the previous click within the
                           // desktop's interval. For example, clicks on entry 3 at 0 ms and 300 ms
                           // open it when the interval is 400 ms. The pair is then forgotten, so a
                           // third click starts over.
                           if (m_state.pointer.last_click && m_state.pointer.last_click->first == *click.index
                               && now - m_state.pointer.last_click->second < interval) {
                               m_state.pointer.last_click.reset();
                               // The index is checked against the listing before the entry is
                               // read.
                               if (*click.index < m_state.location.entries.size()) {
                                   auto const& entry = m_state.location.entries[*click.index];
                                   (void)run(cmd::OpenEntry { entry.path, entry.opens_as_folder() });
                               }
                               return;
                           }
                           // A single click is recorded so it can pair with the next one.
                           m_state.pointer.last_click = { *click.index, now };
                       },
                       [&](views::SelectIndex const& select) { (void)run(cmd::SelectOnly { select.index }); },
                       [&](views::HeaderSortClicked const& sort) {
                           // Clicking the current sort column flips the order; clicking another
                           // column changes the key.
                           if (sort.key == m_state.view.sort_key)
                               (void)run(cmd::SetSortOrder { !m_state.view.sort_descending });
                           else
                               (void)run(cmd::SetSortKey { sort.key });
                       },
                       [&](views::ContextMenuRequested const& menu) {
                           // Right-clicking an unselected entry first selects only that entry;
                           // right-clicking inside the selection keeps the whole selection for the
                           // menu.
                           if (menu.index && !m_state.selection.is_selected(*menu.index))
                               m_state.selection.select_only(*menu.index);
                           open_context_menu(menu.position);
                       },
                       [&](views::BeginDrag const& drag) { begin_drag(drag.index, drag.path); },
                       [&](views::RedrawNeeded const&) {},
                   },
            message);
        m_state.presentation.redraw = true;
    }
}

// Builds the accessibility tree. With a sheet open, only the sheet is exposed, as a dialog holding
// its title, summary, lines and confirm button. Otherwise a window root holds the toolbar and
// shell, then any rename input, menu, and loading or error state.
ui::AccessNode FileExplorerWidget::accessibility() const
{
    if (m_state.sheet) {
        auto const& sheet = *m_state.sheet;
        ui::AccessNode dialog("files-sheet", ui::AccessRole::Dialog, sheet.title);
        dialog.description = i18n::translate_with("files-a11y-dialog-close", { { "summary", sheet.summary } });
        std::string joined;
        for (auto const& line : sheet.detail_lines)
            joined += (joined.empty() ? "" : ". ") + line;
        dialog.value = joined;
        dialog.focused = sheet.wants_focus;
        dialog.bounds = sheet_rect(m_bounds, sheet.detail_lines.size(), sheet.confirm.has_value());
        dialog.children.emplace_back("files-sheet-title", ui::AccessRole::Text, sheet.title);
        dialog.children.emplace_back("files-sheet-summary", ui::AccessRole::Text, sheet.summary);
        for (std::size_t i = 0; i < sheet.detail_lines.size(); ++i)
            dialog.children.emplace_back(
                "files-sheet-line:" + std::to_string(i), ui::AccessRole::Text, sheet.detail_lines[i]);
        if (sheet.confirm) {
            auto const kind = confirm_kind(*sheet.confirm);
            ui::AccessNode button(
                "files-sheet-confirm", ui::AccessRole::Button, i18n::translate(confirm_label_id(kind)));
            button.description = i18n::translate(confirm_description_id(kind));
            dialog.children.push_back(std::move(button));
        }
        // A menu the sheet opened (the destinations of an offer) is on top of
        // it and holds the keyboard.
        if (m_menu.is_open()) {
            // Focus is cleared in the dialog, so only the menu appended next reports it.
            clear_focus(dialog);
            dialog.children.push_back(m_menu.accessibility());
        }
        return dialog;
    }

    ui::AccessNode root("files-root", ui::AccessRole::Window, i18n::translate("files-a11y-activity"));
    root.bounds = m_bounds;
    root.description
        = i18n::translate_with("files-a11y-current-folder", { { "path", m_state.location.current_path.string() } });
    // The value takes the first state that holds: error, then loading, then empty, then the status
    // line.
    if (m_state.location.load_error)
        root.value = i18n::translate_with("files-a11y-load-error", { { "error", *m_state.location.load_error } });
    else if (m_state.location.loading)
        root.value
            = i18n::translate_with("files-loading-folder", { { "path", m_state.location.current_path.string() } });
    else if (m_state.location.entries.empty())
        root.value = i18n::translate(is_trash_location(m_state) ? "files-empty-trash" : "files-empty-folder");
    else
        root.value = status_text(m_state);
    root.children.push_back(m_toolbar->accessibility());
    root.children.push_back(m_shell->accessibility());
    // While a menu or the rename input is up, the children lose their focus flags, so the node
    // appended afterwards holds focus alone.
    if (m_menu.is_open() || (m_state.rename && *m_editor_cell)) {
        for (auto& child : root.children)
            clear_focus(child);
    }
    if (m_state.rename && *m_editor_cell)
        root.children.push_back(m_rename_input.accessibility());
    if (m_menu.is_open())
        root.children.push_back(m_menu.accessibility());
    if (m_state.location.load_error || m_state.location.loading) {
        auto state = m_empty_state.accessibility();
        if (m_state.location.load_error) {
            ui::AccessNode retry("files-retry-folder", ui::AccessRole::Button, i18n::translate("files-try-again"));
            // The control id and "activate" action match what perform_action handles for
            // "files-retry-folder".
            retry.control_id = "files.retry";
            retry.actions = { "activate" };
            retry.bounds = m_retry.bounds();
            state.children.push_back(std::move(retry));
        }
        root.children.push_back(std::move(state));
    }
    return root;
}

// Runs an accessibility action on a node id and returns true when some part took it. Handlers are
// tried in order: the retry button, history version nodes, an open menu, then the toolbar and the
// shell.
bool FileExplorerWidget::perform_action(std::string const& node_id, std::string const& action)
{
    if (node_id == "files-retry-folder" && action == "activate") {
        (void)run(cmd::Reload {});
        set_needs_layout();
        return true;
    }
    if (auto const version = history_version_node(node_id); version && action == "activate") {
        (void)run(cmd::ShowHistory { *version });
        set_needs_layout();
        return true;
    }
    if (m_menu.is_open() && m_menu.perform_action(node_id, action)) {
        // The pick is applied first, and the stored menu commands are dropped once the menu has
        // closed.
        take_menu_choice();
        if (!m_menu.is_open())
            m_menu_commands.clear();
        set_needs_layout();
        set_needs_redraw();
        return true;
    }
    bool const was_editing_path = m_toolbar->path_bar().is_editing();
    // The shell is tried only if the toolbar declined.
    bool handled = m_toolbar->perform_action(node_id, action) || m_shell->perform_action(node_id, action);
    if (handled) {
        // These are the same follow-ups handle_event runs, so an action on a child changes state
        // just as input would.
        drain_messages();
        follow_path_bar_focus(was_editing_path);
        adopt_shell_focus();
        set_needs_layout();
    }
    return handled;
}

}
