#pragma once

// The root widget of Files and the single owner of the explorer's state. The
// toolkit calls it on the interface thread; nothing else changes the state.
// Its children (toolbar, navigation shell with the places sidebar and the
// file view) only report what happened; the explorer applies their messages.

#include "app/command.h"
#include "app/explorer_state.h"
#include "app/menus.h"
#include "app/navigation.h"
#include "ui/button.h"
#include "ui/context_menu.h"
#include "ui/empty_state.h"
#include "ui/spinner.h"
#include "ui/status_bubble.h"
#include "ui/text_input.h"
#include "ui/tooltip.h"
#include "ui/widget.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace services {
class ThumbnailService;
}
namespace ui {
class NavShell;
class Scrollable;
}
namespace files::views {
class FileView;
struct DropTarget;
}
namespace files::toolbar {
class FileToolbar;
}
namespace files::places_sidebar {
class PlacesSidebar;
}

namespace files::app {

// What the explorer is built with: its folders and the workspace roots
// already resolved by the caller. The explorer reads nothing of the process
// environment itself.
struct ExplorerEnvironment {
    std::optional<std::filesystem::path> config_folder;
    std::optional<std::filesystem::path> home_folder;
    // The Trash's files folder; opening it makes it when it is missing.
    std::optional<std::filesystem::path> trash_folder;
    std::optional<std::filesystem::path> templates_folder;
    std::vector<std::filesystem::path> workspace_roots;
    std::filesystem::path start_location { "/" };
    // The trusted identity directory; none holds nobody.
    std::optional<std::filesystem::path> trusted_identities_file;
    // Where the remote file accounts are configured; none offers none.
    std::optional<std::filesystem::path> accounts_root;
    // The socket of the desktop's nearby transfer service; none has no
    // Nearby Send service. Only a live explorer connects to it.
    std::optional<std::filesystem::path> nearby_socket;
    favorites::PlaceContext place_context;
    // False inside screenshot scenes: nothing is created on disk for them.
    bool live { true };
    // Folders are read on a worker while the window keeps drawing; off, they
    // are read at once (tests that check each step, screenshot scenes).
    bool background_listing { false };
};

// The environment of this user: configuration folder, home, Trash and
// templates folders, user folders, workspace roots and the start location.
ExplorerEnvironment desktop_environment();

class FileExplorerWidget final : public ui::Widget {
public:
    explicit FileExplorerWidget(ExplorerEnvironment environment);
    ~FileExplorerWidget() override;

    ExplorerState const& state() const { return m_state; }
    // For callers that arrange a state directly (screenshot scenes, tests).
    ExplorerState& mutable_state() { return m_state; }
    LoadHooks& load_hooks() { return m_state.location.load_hooks; }
    std::shared_ptr<services::ThumbnailService> const& thumbnails() const { return m_thumbnails; }

    // Runs a command as a key or a menu item does: a failure that set no
    // notice shows its text in the status line, and the menu it leads to opens.
    CommandOutcome run(Command const& command);

    void navigate(std::filesystem::path const& path);
    void back();
    void forward();
    void up();
    void reload();
    void set_notice(std::string text);
    // Keeps the status bubble up without fading (screenshot scenes).
    void pin_status(bool pinned);

    // Arrangements for screenshot scenes (explorer_scenes.cpp). Those that
    // point at rows or drop targets need a layout first.
    // Selects the entry at `index` and opens the inline rename over its name.
    void begin_rename_at(std::size_t index);
    // The sidebar row `row` (favourites, then system places) in window
    // coordinates, as last laid out.
    std::optional<ui::Rect> sidebar_row(std::size_t row) const;
    // Starts a drag of the current folder's entry at `path` and holds it with
    // the pointer at `pointer`. False when there is no such entry or the
    // folder refuses drags.
    bool begin_entry_drag_over(std::filesystem::path const& path, ui::Point pointer);
    // Picks up favourite `from` at the middle of its row and holds it over
    // the middle of favourite `over`'s row, without dropping it. False when
    // either is not a favourite.
    bool begin_favourite_reorder(std::size_t from, std::size_t over);
    // Shows a narrow window's sidebar over the content at once, with no slide.
    void snap_sidebar_into_view();
    // End of the arrangements for screenshot scenes.

    // Menus (explorer_menus.cpp). Each is built from the current state and
    // replaces any open menu; the New File submenu opens beside an open menu.
    void open_context_menu(ui::Point position);
    void open_view_menu();
    void open_sort_menu();
    void open_templates_menu(ui::Point position);
    void open_favourite_menu(std::filesystem::path const& favourite, ui::Point position);
    // Nearby Send's device picker at its anchor, and the destinations of the
    // offer whose sheet is open (nearby.h).
    void open_nearby_picker();
    void open_nearby_destinations();
    // The open menu; null when none is open.
    ui::ContextMenu const* open_menu() const { return m_menu.is_open() ? &m_menu : nullptr; }

    // Where keyboard input goes: the toolbar row (one of its controls or the
    // path bar), the places sidebar, or the file view, which has it at start.
    // Tab and Shift+Tab go round these in this order; a click on the sidebar
    // or the file view, or an edit of the path bar, moves it there, and the
    // path bar gives it back to the file view when its edit ends.
    enum class FocusRegion : std::uint8_t {
        Toolbar,
        Sidebar,
        FileView,
    };
    FocusRegion focus_region() const { return m_focus; }

    // The text of the tooltip drawn by the last frame, if one showed.
    std::optional<std::string> shown_tooltip() const;
    void open_properties();

    void sync(ui::FrameContext const& frame) override;
    void build_layout(ui::Rect bounds, ui::LayoutContext& context) override;
    void apply_layout(ui::Rect bounds) override;
    void draw(ui::Painter& painter) override;
    void draw_overlay(ui::Painter& painter) override;
    ui::EventResult handle_event(ui::Event const& event) override;
    ui::AccessNode accessibility() const override;
    bool perform_action(std::string const& node_id, std::string const& action) override;

    std::vector<ui::Resource> resources() const override;
    std::unique_ptr<ui::ResourceWindow> resource_window(std::size_t offset, std::size_t limit) const override;
    ui::InvokeResult invoke(ui::ActionInvocation const& invocation) override;
    ui::StartEffectResult start_effect(ui::ActionInvocation const& invocation, ui::InvocationId const& id) override;
    std::optional<ui::EffectResult> take_effect_result(ui::InvocationId const& id) override;
    std::optional<ui::ControlInvocation> take_control_invocation() override;
    std::vector<std::shared_ptr<ui::SearchProvider const>> search_providers() const override;

    bool needs_idle_sync() const override;
    bool needs_animation_frame() const override;
    std::optional<ui::Clock::time_point> next_wake_deadline() const override;
    std::optional<std::string> observer_snapshot() const override;
    std::optional<std::string> window_title() const override;

private:
    // In explorer_layout.cpp.
    void refresh_children();
    void layout_states(ui::LayoutContext& context);
    // In explorer_draw.cpp.
    void draw_content_state(ui::Painter& painter);
    void draw_empty_placeholder(ui::Painter& painter);
    void draw_status_bubble(ui::Painter& painter);
    void draw_sheet(ui::Painter& painter);
    // In explorer_input.cpp.
    // A primary press or release on the status pill while it names failures.
    bool on_failure_pill(ui::Event const& event) const;
    ui::EventResult handle_sheet_event(ui::Event const& event);
    void confirm_sheet();
    void close_sheet();
    ui::EventResult handle_key(ui::KeyPressed const& key);
    void move_primary(std::ptrdiff_t step, bool extend, bool absolute);
    // How many entries Page Up and Page Down move by (at least one).
    std::size_t page_step() const;
    // Adds a typed character to the type-ahead text and selects the first
    // entry whose name starts with it. False for keys that type nothing.
    bool type_ahead(ui::KeyPressed const& key);
    // In explorer_layout.cpp: scrolls the primary entry into view when the
    // state asks for it.
    void reveal_primary();
    void drain_messages();
    // In explorer_focus.cpp.
    void focus(FocusRegion region, bool from_end = false);
    void move_focus(bool backwards);
    // Offers the event to the navigation shell; a press there takes focus
    // to the part it landed on.
    ui::EventResult offer_to_shell(ui::Event const& event);
    // After an event: an edit of the path bar holds focus while it lasts
    // and hands it to the file view when it ends.
    void follow_path_bar_focus(bool was_editing);
    // Keys that act on the file view's entries; ignored while focus is
    // elsewhere.
    static bool is_file_view_key(ui::KeyPressed const& key);
    // Follows the shell when it moved focus itself: a narrow window's
    // sidebar takes focus as it slides in and gives it back to the entries
    // as it goes.
    void adopt_shell_focus();
    ui::EventResult handle_focus_key(ui::KeyPressed const& key);
    void draw_view_focus(ui::Painter& painter);
    // Clears every focused mark in a subtree: an open menu or the rename
    // editor holds the keyboard, not the part behind it.
    static void clear_focus(ui::AccessNode& node);
    // In explorer_tooltip.cpp.
    void note_event_for_tooltip(ui::Event const& event);
    std::optional<ui::TooltipTarget> tooltip_target() const;
    void draw_tooltip(ui::Painter& painter);
    // In explorer_drag.cpp.
    void begin_drag(std::size_t index, std::string const& path);
    void update_drop_target(ui::Point point);
    void drop(ui::Point point);
    void draw_drag_image(ui::Painter& painter);
    void draw_drop_feedback(ui::Painter& painter);
    // The drop target's row or tile in window coordinates.
    std::optional<ui::Rect> drop_target_rect() const;
    // Dropping at `point` would pin the one dragged folder as a favourite.
    bool drop_would_pin(ui::Point point) const;
    // In explorer_rename.cpp.
    void sync_rename_input();
    void layout_rename_input(ui::LayoutContext& context);
    ui::EventResult handle_rename_event(ui::Event const& event);
    // In explorer_menus.cpp.
    void show_menu(std::vector<MenuEntry> const& entries, ui::Point at, bool submenu);
    MenuContext menu_context() const;
    std::vector<std::filesystem::path> current_templates() const;
    ui::EventResult handle_menu_event(ui::Event const& event);
    void take_menu_choice();
    void open_keyboard_context_menu();
    ui::Point favourite_menu_anchor(std::filesystem::path const& favourite) const;
    // Where a menu of the toolbar button `control_id` (or of the view-menu
    // button when that one is not shown) opens.
    ui::Point below_toolbar_button(char const* control_id) const;

    ExplorerState m_state;
    ui::Clock::time_point m_now {};
    double m_text_scale { 1.0 };

    std::unique_ptr<toolbar::FileToolbar> m_toolbar;
    std::unique_ptr<ui::NavShell> m_shell;
    places_sidebar::PlacesSidebar* m_sidebar { nullptr };
    ui::Scrollable* m_scroll { nullptr };
    views::FileView* m_file_view { nullptr };
    std::shared_ptr<services::ThumbnailService> m_thumbnails;
    std::shared_ptr<std::vector<views::DropTarget>> m_drop_targets;
    std::shared_ptr<std::optional<ui::Rect>> m_editor_cell;
    ui::TextInput m_rename_input;
    ui::Button m_retry;
    ui::Spinner m_spinner;
    ui::EmptyState m_empty_state;
    ui::StatusBubble m_bubble;
    // Where the status pill was last painted; nothing while it is hidden.
    std::optional<ui::Rect> m_status_pill;
    // The pill is pinned because it names failures (not for a still picture).
    bool m_pill_held { false };
    ui::ContextMenu m_menu { "files.menu" };
    // What each item of the open menu runs, by the index the menu reports;
    // the keyboard opened it (its first item is highlighted).
    std::vector<Command> m_menu_commands;
    bool m_menu_from_keyboard { false };
    // The open menu is Nearby Send's device picker, rebuilt as devices arrive.
    bool m_menu_is_picker { false };
    std::string m_shown_status;
    // Type-ahead: the text typed so far and when it lapses. A key only marks
    // the text as fresh; the next frame stamps it with the frame clock, and a
    // frame at or after the lapse starts over.
    std::string m_typed;
    bool m_typed_fresh { false };
    std::optional<ui::Clock::time_point> m_typed_lapses_at;
    bool m_laid_out { false };
    ui::Tooltip m_tooltip;
    bool m_pointer_inside { false };
    FocusRegion m_focus { FocusRegion::FileView };
    // Focus came to the file view by Tab: it shows a ring even when no entry
    // is there to carry one.
    bool m_view_focus_by_keyboard { false };
};

}
