/*
 * Builds the explorer widget from the desktop's environment and drives it frame by frame. The
 * constructor moves the environment into the state record, starts the first listing, and assembles
 * toolbar, places sidebar, file view and scroll container inside a navigation shell. Commands pass
 * through run, which applies them to the state and opens any menu a command asks for. sync, called
 * each frame, polls background work, times the type-ahead reset and the periodic re-read, then
 * syncs the children. The remaining methods answer the desktop: resources, invoked actions,
 * effects, wake deadlines, the window title and an observer snapshot.
 */
#include "app/file_explorer_widget.h"

#include "app/archive_browsing.h"
#include "app/command_executor.h"
#include "app/effects.h"
#include "app/explorer_actions.h"
#include "app/explorer_resources.h"
#include "app/history.h"
#include "app/identities.h"
#include "app/nearby.h"
#include "app/record_search.h"
#include "app/remote_accounts.h"
#include "app/sharing.h"
#include "app/status_text.h"
#include "app/zoom_file.h"
#include "favorites/favourites_file.h"
#include "favorites/locations.h"
#include "favorites/workspace_roots.h"
#include "fileops/create_rename_templates.h"
#include "i18n/translate.h"
#include "model/reread.h"
#include "native_observer/observer_snapshot.h"
#include "places_sidebar/place_resources.h"
#include "places_sidebar/places_sidebar.h"
#include "services/accounts/config_root.h"
#include "services/request_channel/request_channel.h"
#include "services/thumbnails/cache_folder.h"
#include "services/trash/trash.h"
#include "toolbar/file_toolbar.h"
#include "ui/desktop.h"
#include "ui/nav_shell.h"
#include "ui/scrollable.h"
#include "views/file_view.h"

#include <cstdlib>

namespace files::app {

ExplorerEnvironment desktop_environment()
{
    ExplorerEnvironment environment;
    environment.config_folder = favorites::config_folder();
    environment.home_folder = favorites::home_folder();
    // The order matters: the workspace roots need the home folder, and the start location needs
    // both.
    environment.workspace_roots = favorites::workspace_roots(environment.home_folder);
    environment.start_location = favorites::start_location(environment.workspace_roots, environment.home_folder);
    environment.place_context = { environment.home_folder, services::UserDirs::for_current_user() };
    environment.trash_folder = services::trash::home_trash_files_folder();
    // Passes the raw value of XDG_TEMPLATES_DIR, which std::getenv gives as null when it is unset.
    environment.templates_folder = fileops::templates_folder(std::getenv("XDG_TEMPLATES_DIR"));
    environment.trusted_identities_file = collaboration::trusted_identities_location();
    // With no accounts configuration root, accounts_root keeps its default.
    if (auto root = services::accounts::config_root())
        environment.accounts_root = *root;
    environment.nearby_socket = services::desktop_service_socket("KESU_NEARBY_SOCKET", "nearby-transfer");
    // Set true so folders here are read on a worker; the constructor installs the wake hook only
    // when this is set.
    environment.background_listing = true;
    return environment;
}

FileExplorerWidget::FileExplorerWidget(ExplorerEnvironment environment)
    : m_rename_input("files.rename_input", i18n::translate("files-new-name-placeholder"))
    , m_retry("files.retry", i18n::translate("files-try-again"), ui::ButtonStyle::Emphasised)
    , m_spinner(i18n::translate("files-loading"))
{
    // The environment is taken by value, so its members are moved into the state rather than
    // copied.
    m_state.environment.config_folder = std::move(environment.config_folder);
    m_state.environment.home_folder = std::move(environment.home_folder);
    m_state.environment.workspace_roots = std::move(environment.workspace_roots);
    m_state.environment.place_context = std::move(environment.place_context);
    m_state.environment.trash_folder = std::move(environment.trash_folder);
    m_state.environment.templates_folder = std::move(environment.templates_folder);
    m_state.environment.trusted_identities_file = std::move(environment.trusted_identities_file);
    m_state.features.remote.config_root = std::move(environment.accounts_root);
    m_state.is_live = environment.live;
    m_state.location.current_path = environment.start_location;
    // Loaded after config_folder and place_context are in the state, since it reads them from
    // there.
    m_state.environment.favourites
        = favorites::load_favourites(m_state.environment.config_folder, m_state.environment.place_context);
    m_state.environment.system_places = favorites::system_places(m_state.environment.trash_folder);
    m_state.location.load_hooks.list_archive = list_archive_location;
    if (environment.background_listing)
        m_state.location.load_hooks.wake = [] { ui::desktop().wake(); };
    m_state.view.zoom_level = read_zoom_level(m_state.environment.config_folder);
    // Only a live explorer connects to the nearby service, so screenshot scenes never open the
    // socket.
    if (environment.live)
        connect_nearby(m_state, environment.nearby_socket, [] { ui::desktop().wake(); });
    (void)refresh_identities(m_state);
    start_record_search(m_state);
    refresh_places_search(m_state);

    // The first read shows what it can; a failure leaves the folder empty
    // without an error state, as the start location may simply be missing.
    m_state.location.loading = true;
    // A maximal deadline keeps the periodic re-read in sync from firing until something sets an
    // earlier one.
    m_state.location.next_refresh_at = ui::Clock::time_point::max();
    (void)start_listing(m_state, listing_request(m_state, ListingKind::Load), { {}, true });

    m_toolbar
        = std::make_unique<toolbar::FileToolbar>(m_state.environment.workspace_roots, m_state.environment.home_folder);
    auto sidebar = std::make_unique<places_sidebar::PlacesSidebar>(
        m_state.environment.favourites, m_state.environment.system_places);
    // m_sidebar, m_file_view and m_scroll are raw pointers to children whose ownership moves into
    // m_shell below. They stay valid as long as the shell keeps those children.
    m_sidebar = sidebar.get();
    auto file_view = std::make_unique<views::FileView>(m_state.location.entries, m_state.selection);
    // The drop targets, thumbnail service and editor cell are shared pointers handed to the file
    // view, so it and the widget hold the same objects.
    m_drop_targets = std::make_shared<std::vector<views::DropTarget>>();
    m_thumbnails
        = services::ThumbnailService::create(services::thumbnail_cache_folder(m_state.environment.config_folder));
    file_view->set_thumbnails(m_thumbnails);
    m_editor_cell = std::make_shared<std::optional<ui::Rect>>();
    file_view->set_editor_cell(m_editor_cell);
    file_view->set_drop_targets(m_drop_targets);
    m_file_view = file_view.get();
    auto scroll = std::make_unique<ui::Scrollable>(std::move(file_view));
    scroll->with_persisted_offset(m_state.presentation.scroll_offset);
    m_scroll = scroll.get();
    m_shell = ui::NavShell::sidebar_over_content(std::move(sidebar), std::move(scroll), 640);
    focus(FocusRegion::FileView);
}

FileExplorerWidget::~FileExplorerWidget()
{
    // The listing is cancelled first, then the destructor waits for the listing workers before the
    // state they report into is destroyed.
    cancel_listing(m_state);
    wait_for_listing_workers();
}

// These wrappers discard the outcome; a failure still shows, because run turns it into a notice.
void FileExplorerWidget::navigate(std::filesystem::path const& path) { (void)run(cmd::OpenFolder { path }); }
void FileExplorerWidget::back() { (void)run(cmd::GoBack {}); }
void FileExplorerWidget::forward() { (void)run(cmd::GoForward {}); }
void FileExplorerWidget::up() { (void)run(cmd::GoUp {}); }
void FileExplorerWidget::reload() { (void)run(cmd::Reload {}); }
void FileExplorerWidget::set_notice(std::string text) { app::set_notice(m_state, std::move(text)); }
void FileExplorerWidget::pin_status(bool pinned) { m_bubble.set_pinned(pinned); }

// A failed command that set no notice of its own gets its error text as the notice, so a failure
// always leaves one. The follow-up then opens the menu the command asked for, which apply cannot
// do on the state alone.
CommandOutcome FileExplorerWidget::run(Command const& command)
{
    auto outcome = apply(m_state, command);
    if (!outcome.result && !outcome.notice)
        set_notice(outcome.result.error().text());
    switch (outcome.follow_up) {
    case FollowUp::None:
        break;
    case FollowUp::SortMenu:
        open_sort_menu();
        break;
    case FollowUp::NewFileMenu:
        open_templates_menu(m_state.pointer.last_cursor);
        break;
    case FollowUp::NearbyPicker:
        open_nearby_picker();
        break;
    }
    return outcome;
}

void FileExplorerWidget::sync(ui::FrameContext const& frame)
{
    // Each poll that changed state asks for a layout.
    if (poll_share_job(m_state))
        set_needs_layout();
    if (poll_nearby(m_state, frame.now)) {
        // The picker shows the devices as they are now.
        if (m_menu_is_picker && m_menu.is_open())
            open_nearby_picker();
        set_needs_layout();
    }
    if (poll_effect(m_state))
        set_needs_layout();
    if (poll_listing(m_state))
        set_needs_layout();
    if (poll_history(m_state))
        set_needs_layout();
    update_history_target(m_state);
    m_now = frame.now;
    m_text_scale = frame.text_scale;
    m_bubble.set_reduced_motion(frame.reduced_motion);
    if (m_typed_fresh) {
        // The first frame after a typed key runs right after it, so its
        // clock stands for the key's time.
        m_typed_fresh = false;
        m_typed_lapses_at = frame.now + type_ahead_pause;
    } else if (m_typed_lapses_at && frame.now >= *m_typed_lapses_at) {
        m_typed.clear();
        m_typed_lapses_at.reset();
    }
    if (frame.now >= m_state.location.next_refresh_at) {
        // The deadline is moved before the checks below, so a re-read skipped now waits a whole
        // interval. The interval depends on how many entries are listed.
        m_state.location.next_refresh_at = frame.now + model::refresh_interval(m_state.location.entries.size());
        watch_record_search(m_state);
        if (refresh_identities(m_state))
            set_needs_redraw();
        // One read at a time: a load or re-read still running is not doubled.
        if (!m_state.rename && !m_state.drag && !m_state.location.listing && !m_state.location.loading) {
            // A rename or drag in progress also defers the re-read to the next interval.
            if (start_listing(m_state, listing_request(m_state, ListingKind::Reread)))
                set_needs_redraw();
        }
    }
    // Results grow a page a pass until every indexed root is read.
    if (record_search_has_work(m_state)) {
        step_record_search(m_state);
        set_needs_redraw();
    }
    sync_rename_input();
    m_retry.sync(frame);
    m_spinner.sync(frame);
    m_toolbar->sync(frame);
    m_shell->sync(frame);
    m_menu.sync(frame);
    // A child that found its content changed (the file view after a sort or
    // a re-read replaced the listing) gets a layout before the next draw.
    if (m_shell->needs_layout())
        set_needs_layout();
}

// The open menu's items, like every control, are published from the
// accessibility tree as control resources.
std::vector<ui::Resource> FileExplorerWidget::resources() const { return explorer_resources(m_state); }

std::unique_ptr<ui::ResourceWindow> FileExplorerWidget::resource_window(std::size_t offset, std::size_t limit) const
{
    return explorer_resource_window(m_state, offset, limit);
}

std::vector<std::shared_ptr<ui::SearchProvider const>> FileExplorerWidget::search_providers() const
{
    // Places come first, then the collaborative records.
    return { m_state.features.places_search, m_state.features.records.provider };
}

ui::InvokeResult FileExplorerWidget::invoke(ui::ActionInvocation const& invocation)
{
    ui::InvokeResult result = ui::InvokeResult::not_handled();
    // A control invocation is offered to the menu, Try Again, the toolbar and the shell, in that
    // order, each only while none before has handled it. Any other action goes to invoke_action on
    // the state.
    if (invocation.action_id == ui::control_invoke_action) {
        result = m_menu.invoke(invocation);
        if (!result.is_not_handled())
            take_menu_choice();
        if (result.is_not_handled())
            result = m_retry.invoke(invocation);
        // Try Again acts at once, as a click on it does.
        if (m_retry.take_control_invocation())
            reload();
        if (result.is_not_handled())
            result = m_toolbar->invoke(invocation);
        if (result.is_not_handled())
            result = m_shell->invoke(invocation);
    } else {
        result = invoke_action(m_state, invocation);
        // The desktop asked for the device picker ("send-nearby").
        if (m_state.features.nearby.show_picker)
            open_nearby_picker();
    }
    // Any handled invocation drains messages, takes the shell's focus, and asks for both layout
    // and redraw.
    if (!result.is_not_handled()) {
        drain_messages();
        adopt_shell_focus();
        m_state.presentation.redraw = true;
        set_needs_layout();
        set_needs_redraw();
    }
    return result;
}

ui::StartEffectResult FileExplorerWidget::start_effect(
    ui::ActionInvocation const& invocation, ui::InvocationId const& id)
{
    // A share link and a remote operation run in the background and finish
    // the effect; every other action answers at once. All are refused while
    // an effect is in flight.
    if (m_state.effect)
        return ui::StartEffectResult::failed(std::string(effect_busy_text));
    // A remote operation carries the invocation id into the state, where its later finish
    // completes the effect. It reports started without passing through invoke.
    if (invocation.action_id == "files.remote-dav") {
        auto arguments = remote_dav_arguments(invocation);
        if (!arguments)
            return ui::StartEffectResult::failed(arguments.error().text());
        auto started = apply(m_state, cmd::StartRemoteOperation { std::move(*arguments), id });
        if (!started.result)
            return ui::StartEffectResult::failed(started.result.error().text());
        set_needs_redraw();
        return ui::StartEffectResult::started();
    }
    // Everything else runs through invoke. A share link or a nearby send counts as started only
    // when the state adopts the id; otherwise the result is reported at once.
    auto result = invoke(invocation);
    if (result.is_not_handled())
        return ui::StartEffectResult::not_handled();
    if (invocation.action_id == "files.share-link" && result.is_handled() && adopt_share_effect(m_state, id))
        return ui::StartEffectResult::started();
    // A send ends when the service has answered it.
    if (result.is_handled() && invocation.action_id == "files.nearby-send" && hold_nearby_send_effect(m_state, id))
        return ui::StartEffectResult::started();
    return ui::StartEffectResult::immediately(result);
}

std::optional<ui::EffectResult> FileExplorerWidget::take_effect_result(ui::InvocationId const& id)
{
    // Polling here lets a finished share job's result be taken without waiting for the next
    // frame's sync.
    if (poll_share_job(m_state))
        set_needs_layout();
    return app::take_effect_result(m_state, id);
}

std::optional<ui::ControlInvocation> FileExplorerWidget::take_control_invocation()
{
    // Try Again, then the toolbar, then the shell; at most one invocation is returned per call.
    if (auto invocation = m_retry.take_control_invocation())
        return invocation;
    if (auto invocation = m_toolbar->take_control_invocation())
        return invocation;
    return m_shell->take_control_invocation();
}

bool FileExplorerWidget::needs_idle_sync() const
{
    return record_search_has_work(m_state) || history_busy(m_state) || m_shell->needs_idle_sync();
}

bool FileExplorerWidget::needs_animation_frame() const
{
    // Frames keep coming while a load runs or a re-read started by a command is in flight.
    bool const command_reading = m_state.location.listing && m_state.location.listing->after_command;
    return m_state.location.loading || command_reading || m_shell->needs_animation_frame()
        || m_bubble.needs_animation_frame(ui::Clock::now());
}

std::optional<ui::Clock::time_point> FileExplorerWidget::next_wake_deadline() const
{
    // The earliest of the periodic re-read, the shell, the type-ahead lapse, the tooltip, the
    // nearby client and the status bubble.
    auto deadline = ui::earliest(m_state.location.next_refresh_at, m_shell->next_wake_deadline());
    deadline = ui::earliest(deadline, m_typed_lapses_at);
    deadline = ui::earliest(deadline, m_tooltip.next_wake_deadline());
    deadline = ui::earliest(deadline, nearby_wake_deadline(m_state));
    return ui::earliest(deadline, m_bubble.next_wake_deadline(ui::Clock::now()));
}

std::optional<std::string> FileExplorerWidget::window_title() const { return app::window_title(m_state); }

std::optional<std::string> FileExplorerWidget::observer_snapshot() const
{
    native_observer::SnapshotInput input { m_state.location.current_path, m_state.location.entries, m_state.selection };
    input.loading = m_state.location.loading;
    // thumbnail_pending is left empty when there is no thumbnail service.
    input.thumbnail_pending = m_thumbnails ? std::optional(m_thumbnails->pending()) : std::nullopt;
    input.has_error = m_state.location.load_error.has_value();
    input.offset = { m_state.presentation.scroll_offset->x, m_state.presentation.scroll_offset->y };
    input.last_cursor = m_state.pointer.last_cursor;
    input.root_rect = m_state.presentation.root_rect;
    input.viewport_rect = m_state.presentation.viewport_rect;
    input.content_rect = m_state.presentation.content_rect;
    input.view_mode = m_state.view.view_mode;
    input.sort_key = m_state.view.sort_key;
    input.sort_descending = m_state.view.sort_descending;
    return native_observer::observer_snapshot(input);
}

}
