// apply(): the archive guard from the command table, then one handler per
// command.

#include "app/availability.h"
#include "app/command.h"
#include "app/command_executor.h"
#include "app/command_table.h"
#include "app/explorer_actions.h"
#include "app/explorer_state.h"
#include "app/history.h"
#include "app/navigation.h"
#include "app/nearby.h"
#include "app/properties.h"
#include "app/record_search.h"
#include "app/remote_accounts.h"
#include "app/sharing.h"
#include "favorites/favourites_file.h"
#include "i18n/translate.h"

namespace files::app {

namespace {

    template<typename... Ts> struct Overloaded : Ts... {
        using Ts::operator()...;
    };
    template<typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

    using Answer = base::Result<void>;

    // Shared tail of adding and removing a favourite. On FavouriteChange::Changed, it writes the
    // list to the config folder, refreshes the places search and sets the translated notice. Any
    // other result does nothing and still succeeds.
    Answer change_favourites(ExplorerState& state, favorites::FavouriteChange change, char const* notice_id)
    {
        if (change != favorites::FavouriteChange::Changed)
            return {};
        // A favourites file that cannot be written leaves the list in memory.
        (void)favorites::save_favourites(state.environment.config_folder, state.environment.favourites);
        refresh_places_search(state);
        set_notice(state, i18n::translate(notice_id));
        return {};
    }

    // The visitor for apply: one operator() per Command alternative, each returning the Answer
    // that becomes outcome.result. It holds the state and outcome by reference, so handlers such
    // as the menu openers can set follow_up directly. Handlers whose action answers nothing use
    // the comma operator to run it and then yield an empty success.
    struct Handlers {
        ExplorerState& state;
        CommandOutcome& outcome;

        // Every navigation passes the location's load hooks, so a folder read started here goes
        // through the same hooks as any other.
        LoadHooks const& hooks() const { return state.location.load_hooks; }

        // For the navigation handlers, result is always success, whatever the navigation itself
        // did.
        Answer operator()(cmd::GoBack const&) const { return go_back(state, hooks()), Answer {}; }
        Answer operator()(cmd::GoForward const&) const { return go_forward(state, hooks()), Answer {}; }
        Answer operator()(cmd::GoUp const&) const { return go_up(state, hooks()), Answer {}; }
        Answer operator()(cmd::Reload const&) const { return reload(state, hooks()), Answer {}; }
        Answer operator()(cmd::OpenFolder const& open) const { return navigate(state, open.path, hooks()), Answer {}; }
        Answer operator()(cmd::OpenEntry const& open) const
        {
            open_path(state, hooks(), open.path, open.is_folder);
            return {};
        }
        Answer operator()(cmd::OpenPrimary const&) const
        {
            auto primary = state.selection.primary();
            if (primary && *primary < state.location.entries.size())
                open_entry(state, hooks(), state.location.entries[*primary]);
            return {};
        }

        Answer operator()(cmd::SetViewMode const& set) const
        {
            state.view.view_mode = set.mode;
            return {};
        }
        Answer operator()(cmd::SetSortKey const& set) const { return set_sort_key(state, set.key), Answer {}; }
        Answer operator()(cmd::SetSortOrder const& set) const
        {
            return set_sort_descending(state, set.descending), Answer {};
        }
        // The zoom change is relative: level 2 with step -3 asks set_zoom for level -1. Any
        // limiting of the range is left to set_zoom.
        Answer operator()(cmd::ZoomBy const& zoom) const
        {
            return set_zoom(state, state.view.zoom_level + zoom.step), Answer {};
        }
        Answer operator()(cmd::ResetZoom const&) const { return set_zoom(state, 0), Answer {}; }
        Answer operator()(cmd::ToggleHidden const&) const { return toggle_hidden(state, hooks()), Answer {}; }
        Answer operator()(cmd::ShowShortcuts const&) const
        {
            state.sheet = keyboard_shortcuts_sheet();
            return {};
        }
        // With no recorded failures, nothing opens and the command still succeeds.
        Answer operator()(cmd::ShowFailureDetails const&) const
        {
            if (!state.presentation.failures.empty())
                state.sheet = failure_details_sheet(state.presentation.failures);
            return {};
        }
        // The menu is not opened here; follow_up tells the caller which menu to show next to the
        // one the command came from.
        Answer operator()(cmd::OpenSortMenu const&) const
        {
            outcome.follow_up = FollowUp::SortMenu;
            return {};
        }
        Answer operator()(cmd::OpenNewFileMenu const&) const
        {
            outcome.follow_up = FollowUp::NewFileMenu;
            return {};
        }
        // The picker menu follows only when open_nearby_picker answers true.
        Answer operator()(cmd::OpenNearbyPicker const&) const
        {
            if (open_nearby_picker(state))
                outcome.follow_up = FollowUp::NearbyPicker;
            return {};
        }
        // The Nearby handlers, unlike most, return their operation's own result.
        Answer operator()(cmd::NearbySend const& send) const { return nearby_send_item(state, send.item, send.device); }
        Answer operator()(cmd::NearbyDecide const& decision) const { return nearby_decide_offer(state, decision); }
        Answer operator()(cmd::NearbyRetry const& retry) const { return nearby_retry_transfer(state, retry.transfer); }
        Answer operator()(cmd::NearbyCancel const& cancel) const
        {
            return nearby_cancel_transfer(state, cancel.transfer);
        }

        Answer operator()(cmd::SelectAll const&) const
        {
            state.selection.select_all(state.location.entries.size());
            return {};
        }
        Answer operator()(cmd::ClearSelection const&) const
        {
            state.selection.clear();
            return {};
        }
        // Out-of-range indices are ignored rather than treated as failures.
        Answer operator()(cmd::ClickEntry const& click) const
        {
            if (click.index < state.location.entries.size())
                state.selection.apply_click(click.index, click.mode);
            return {};
        }
        // reveal_primary asks the view to bring the newly selected entry into view.
        Answer operator()(cmd::SelectOnly const& select) const
        {
            if (select.index < state.location.entries.size()) {
                state.selection.select_only(select.index);
                state.presentation.reveal_primary = true;
            }
            return {};
        }

        // Copy and Cut always succeed here; Paste and MoveToTrash return their operations'
        // results.
        Answer operator()(cmd::Copy const&) const { return copy_selection(state), Answer {}; }
        Answer operator()(cmd::Cut const&) const { return cut_selection(state), Answer {}; }
        Answer operator()(cmd::Paste const&) const { return paste_clipboard_here(state); }
        Answer operator()(cmd::MoveToTrash const&) const { return trash_selection(state); }
        Answer operator()(cmd::DeletePermanently const&) const { return request_permanent_delete(state), Answer {}; }
        Answer operator()(cmd::Restore const&) const { return restore_selection(state), Answer {}; }
        Answer operator()(cmd::UndoTrash const&) const { return undo_trash(state), Answer {}; }
        Answer operator()(cmd::RequestEmptyTrash const&) const { return request_empty_trash(state), Answer {}; }
        Answer operator()(cmd::NewFolder const& create) const
        {
            // A missing name takes the translated default name. A given name, blank or not, is
            // passed on unchanged, so new_folder_here decides what a blank name means.
            return new_folder_here(state, create.name.value_or(i18n::translate("files-new-folder-default-name")));
        }
        Answer operator()(cmd::NewFromTemplate const& create) const
        {
            return new_file_from_template_here(state, create.template_path);
        }
        Answer operator()(cmd::BeginRename const&) const { return begin_rename(state), Answer {}; }
        // Whatever commit_rename does, the command answers success; RenameEntry below returns its
        // rename's result instead.
        Answer operator()(cmd::CommitRename const& commit) const
        {
            return commit_rename(state, commit.text), Answer {};
        }
        Answer operator()(cmd::CancelRename const&) const { return cancel_rename(state), Answer {}; }
        Answer operator()(cmd::RenameEntry const& rename) const
        {
            return rename_entry(state, rename.path, rename.text);
        }
        Answer operator()(cmd::ExtractSelected const&) const { return extract_selected(state), Answer {}; }
        Answer operator()(cmd::ExtractBrowsed const&) const { return extract_browsed(state), Answer {}; }
        Answer operator()(cmd::Compress const&) const { return compress_selected(state), Answer {}; }
        Answer operator()(cmd::Properties const&) const { return open_properties(state), Answer {}; }
        Answer operator()(cmd::OpenTerminal const&) const { return open_terminal_here(state); }
        Answer operator()(cmd::ShowHistory const& show) const { return open_history(state, show.version), Answer {}; }
        Answer operator()(cmd::ResolveConflict const& resolve) const { return resolve_conflict(state, resolve); }
        Answer operator()(cmd::ReviewMerge const& review) const { return open_merge_review(state, review.conflict_id); }
        // Always succeeds; for a drag start, any refusal comes from apply's archive guard before
        // this handler runs.
        Answer operator()(cmd::StartDrag const&) const { return {}; }
        Answer operator()(cmd::DropOnFolder const& drop) const
        {
            return drop_on_folder(state, drop.paths, drop.target), Answer {};
        }

        // Each of the four availability commands maps onto one BatchCommand and returns that
        // batch's result.
        Answer operator()(cmd::KeepOffline const&) const
        {
            return run_availability_command(state, availability::BatchCommand::KeepOffline);
        }
        Answer operator()(cmd::UseAutomaticStorage const&) const
        {
            return run_availability_command(state, availability::BatchCommand::UseAutomaticStorage);
        }
        Answer operator()(cmd::RetryTransfers const&) const
        {
            return run_availability_command(state, availability::BatchCommand::RetryTransfer);
        }
        Answer operator()(cmd::FreeLocalSpace const&) const
        {
            return run_availability_command(state, availability::BatchCommand::FreeLocalSpace);
        }
        Answer operator()(cmd::ShowAvailability const&) const { return open_availability_sheet(state), Answer {}; }
        Answer operator()(cmd::Share const& share) const { return start_share(state, share.change); }
        Answer operator()(cmd::OpenSharingSheet const&) const { return open_sharing_sheet(state), Answer {}; }

        // add_favourite also receives the place context.
        Answer operator()(cmd::AddFavourite const& add) const
        {
            return change_favourites(state,
                favorites::add_favourite(state.environment.favourites, add.path, state.environment.place_context),
                "files-added-favourite");
        }
        Answer operator()(cmd::RemoveFavourite const& remove) const
        {
            return change_favourites(state, favorites::remove_favourite(state.environment.favourites, remove.path),
                "files-removed-favourite");
        }
        // Unlike adding and removing, a reorder does not refresh the places search. Its save
        // result is ignored.
        Answer operator()(cmd::MoveFavourite const& move) const
        {
            // Reordering is visible in the sidebar itself and says nothing.
            if (favorites::move_favourite(state.environment.favourites, move.from, move.to)
                == favorites::FavouriteChange::Changed)
                (void)favorites::save_favourites(state.environment.config_folder, state.environment.favourites);
            return {};
        }
        Answer operator()(cmd::ShowRemoteAccount const& show) const { return show_remote_account(state, show.parts); }
        Answer operator()(cmd::StartRemoteOperation const& start) const
        {
            return start_remote_operation(state, start.arguments, start.invocation);
        }
    };

}

// Runs one command and derives the rest of the outcome by comparing counters before and after.
// notice_serial shows whether a notice was set, and location.reads shows whether the folder was
// read again. Handlers therefore need not report either themselves.
CommandOutcome apply(ExplorerState& state, Command const& command)
{
    CommandOutcome outcome;
    auto const notices_before = state.presentation.notice_serial;
    auto const reads_before = state.location.reads;
    // An operation starts afresh: what the previous one could not do is
    // no longer what the status line speaks of.
    if (row_of(command).kind == ui::InvocationKind::Effect)
        state.presentation.failures.clear();
    // While an archive is browsed, commands the table marks as refused fail before their handler
    // runs. The notice and the failure carry the same translated text.
    if (row_of(command).refused_in_archive && is_archive_location(state)) {
        auto text = i18n::translate("files-archive-read-only");
        set_notice(state, text);
        outcome.result = base::fail(std::move(text));
    } else {
        // outcome is passed by reference, so handlers can set follow_up while the visit's return
        // value becomes result.
        outcome.result = std::visit(Handlers { state, outcome }, command);
    }
    // Only a notice set during this command is reported; an older notice on the status line is
    // not.
    if (state.presentation.notice_serial != notices_before)
        outcome.notice = state.presentation.notice;
    // Any folder read during the command counts, including one done by navigation.
    outcome.reloaded = state.location.reads != reads_before;
    // Every command asks for a redraw, including a refused one.
    state.presentation.redraw = true;
    return outcome;
}

}
