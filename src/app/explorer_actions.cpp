/*
 * Decodes invocations from outside into commands and runs them. invoke_action routes the two
 * generic ids, folder-command and entry-command, by the command name in their payload through the
 * command table. Every other id goes through kind_accepted and then run_own_action, which finds
 * the Action row, checks kind and availability, and decodes the payload into a command with its
 * arguments. run_row checks the row's availability with refusal and then applies the command,
 * turning a failed outcome into a failed answer. open_path and open_entry carry the double-click
 * behaviour.
 */
#include "app/explorer_actions.h"

#include "app/command.h"
#include "app/command_executor.h"
#include "app/command_table.h"
#include "app/explorer_resources.h"
#include "app/properties.h"
#include "app/record_search.h"
#include "app/sharing.h"
#include "base/path_compare.h"
#include "command/action_ids.h"
#include "command/payload.h"
#include "command/resource_address.h"
#include "favorites/favourites_file.h"
#include "fileops/archive.h"
#include "fileops/create_rename_templates.h"
#include "fileops/trash_ops_commands.h"
#include "i18n/translate.h"
#include "places_sidebar/place_resources.h"
#include "ui/desktop.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace files::app {

namespace {

    using ui::ActionSpec;
    using ui::InvocationKind;
    using ui::InvokeResult;

    // Shared by mismatched kinds and by the InTrash availability check.
    constexpr char const* invalid_kind_text = "file command has an invalid operation kind";

    // Entries are matched by their published address; the first match wins.
    std::optional<std::size_t> find_entry(ExplorerState const& state, std::string const& address)
    {
        for (std::size_t i = 0; i < state.location.entries.size(); ++i) {
            if (entry_address(state.location.entries[i]) == address)
                return i;
        }
        return std::nullopt;
    }

    // Searches the same combined list of favourites and system places that the sidebar shows, by
    // place address.
    std::optional<favorites::Place> find_place(ExplorerState const& state, std::string const& address)
    {
        for (auto const& place :
            favorites::sidebar_places(state.environment.favourites, state.environment.system_places)) {
            if (command::place_address(place.path) == address)
                return place;
        }
        return std::nullopt;
    }

    // How strict the check is depends on the id's rule. Any accepts even a value that does not
    // decode. PerCommand only needs a valid kind and leaves the exact comparison to the row.
    // Effect and Navigation demand that one kind, and a rule outside the four cases rejects.
    bool kind_accepted(std::string const& action_id, int kind)
    {
        auto decoded = ui::invocation_kind_from_value(kind);
        switch (command::kind_rule(action_id)) {
        case command::KindRule::Any:
            return true;
        case command::KindRule::PerCommand:
            return decoded.has_value();
        case command::KindRule::Effect:
            return decoded == InvocationKind::Effect;
        case command::KindRule::Navigation:
            return decoded == InvocationKind::Navigation;
        }
        return false;
    }

}

void open_path(ExplorerState& state, LoadHooks const& hooks, std::filesystem::path const& path, bool is_folder)
{
    if (auto location = fileops::archive_location(path)) {
        // An empty inner path means the archive file itself, which is browsed like a folder.
        // Folders inside the archive are navigated to as well, but a file inside it only gets the
        // notice.
        bool const archive_file_itself = location->inner_path.empty();
        if (archive_file_itself || is_folder) {
            navigate(state, path, hooks);
            return;
        }
        set_notice(state, i18n::translate("files-archive-open-after-extract"));
        return;
    }
    if (is_folder) {
        navigate(state, path, hooks);
        return;
    }
    // Only a failed open changes the state, by setting its error text as the notice.
    if (auto opened = ui::desktop().open_file(path); !opened)
        set_notice(state, opened.error().text());
}

void open_entry(ExplorerState& state, LoadHooks const& hooks, model::Entry const& entry)
{
    // A copy: navigating replaces the entries the reference points into.
    auto const path = entry.path;
    open_path(state, hooks, path, entry.opens_as_folder());
}

namespace {

    // Only the success of the result counts; nothing else in the outcome reaches the answer.
    InvokeResult answer(CommandOutcome const& outcome)
    {
        if (!outcome.result)
            return InvokeResult::failed(outcome.result.error().text());
        return InvokeResult::handled();
    }

    // The refusal of a command that is not available here, when it is not.
    std::optional<InvokeResult> refusal(ExplorerState const& state, CommandRow const& row)
    {
        // Each availability has its own refusal. TrashEntry, ArchiveEntry and AvailabilityEntry
        // answer not handled rather than failed, as if no command of that name applied here.
        // InTrash reuses the invalid-kind text.
        switch (row.availability) {
        case Availability::Always:
            return std::nullopt;
        case Availability::CurrentFolder:
            if (current_folder_exists(state))
                return std::nullopt;
            return InvokeResult::failed("the current location cannot be a favourite");
        case Availability::InTrash:
            if (is_trash_location(state))
                return std::nullopt;
            return InvokeResult::failed(invalid_kind_text);
        case Availability::TrashEntry:
            if (is_trash_location(state))
                return std::nullopt;
            return InvokeResult::not_handled();
        case Availability::OutsideTrash:
            if (!is_trash_location(state))
                return std::nullopt;
            return InvokeResult::failed(std::string(fileops::already_in_trash_text));
        case Availability::ClipboardFilled:
            if (!state.clipboard.items.empty())
                return std::nullopt;
            return InvokeResult::failed(std::string(fileops::clipboard_empty_text));
        case Availability::FailuresRemembered:
            if (!state.presentation.failures.empty())
                return std::nullopt;
            return InvokeResult::failed("no failures to show");
        case Availability::ArchiveEntry: {
            // The primary index is checked against the listing before it is read; no selection, or
            // one out of range, answers not handled.
            auto primary = state.selection.primary();
            if (primary && *primary < state.location.entries.size()
                && fileops::is_supported_archive(state.location.entries[*primary].path))
                return std::nullopt;
            return InvokeResult::not_handled();
        }
        case Availability::AvailabilityEntry: {
            auto primary = state.selection.primary();
            if (primary && *primary < state.location.entries.size()
                && state.location.entries[*primary].workspace().availability)
                return std::nullopt;
            return InvokeResult::not_handled();
        }
        }
        return InvokeResult::not_handled();
    }

    // Availability is checked before applying, so a refused command never reaches apply.
    InvokeResult run_row(ExplorerState& state, CommandRow const& row, Command const& command)
    {
        if (auto refused = refusal(state, row))
            return *refused;
        return answer(apply(state, command));
    }

    InvokeResult run_folder_command(ExplorerState& state, std::string const& name, int kind)
    {
        auto const* row = find_command(Surface::FolderCommand, name);
        // An unknown name and a kind different from the row's fail with the same text, and so does
        // a kind value that does not decode.
        if (!row || ui::invocation_kind_from_value(kind) != row->kind)
            return InvokeResult::failed(invalid_kind_text);
        // make leaves arguments empty, so the favourite commands get the current path here; other
        // folder commands run as made.
        auto command = row->make();
        // The favourite commands act on the current folder.
        if (auto* add = std::get_if<cmd::AddFavourite>(&command))
            add->path = state.location.current_path;
        if (auto* remove = std::get_if<cmd::RemoveFavourite>(&command))
            remove->path = state.location.current_path;
        return run_row(state, *row, command);
    }

    InvokeResult run_entry_command(ExplorerState& state, std::vector<std::string> const& parts, int kind)
    {
        // The parts are the command name and then the entry address; further elements are ignored.
        if (parts.empty())
            return InvokeResult::failed("missing file command");
        if (parts.size() < 2)
            return InvokeResult::failed("missing file resource");
        auto const* row = find_command(Surface::EntryCommand, parts[0]);
        // A name without a row may still be a planned command. Its kind is checked so that a wrong
        // kind fails, but it never runs. A name that is neither known nor planned is not handled.
        auto declared = row ? std::optional(row->kind) : planned_entry_command_kind(parts[0]);
        if (!declared)
            return InvokeResult::not_handled();
        if (ui::invocation_kind_from_value(kind) != declared)
            return InvokeResult::failed(invalid_kind_text);
        auto index = find_entry(state, parts[1]);
        if (!index)
            return InvokeResult::failed("file entry is no longer visible");
        // The entry becomes the only selection before running. For a planned name the selection
        // changes even though the answer is not handled.
        state.selection.select_only(*index);
        if (!row)
            return InvokeResult::not_handled();
        return run_row(state, *row, row->make());
    }

    std::optional<InvokeResult> run_own_action(ExplorerState& state, ui::ActionInvocation const& invocation)
    {
        auto const& id = invocation.action_id;
        auto const* row = find_command(Surface::Action, id);
        // Answering nothing rather than failing lets invoke_action fall through to the remaining
        // ids.
        if (!row || ui::invocation_kind_from_value(invocation.kind) != row->kind)
            return std::nullopt;
        // Availability is checked before any payload is decoded, so a refused action fails without
        // reading its payload.
        if (auto refused = refusal(state, *row))
            return *refused;
        // These two take no payload and run as their row makes them.
        if (id == "files.refresh" || id == "files.paste")
            return run_row(state, *row, row->make());
        if (id == "files.open") {
            auto address = command::decode_string(invocation.payload_json);
            if (!address)
                return InvokeResult::failed(address.error().text());
            // The address is tried as a listed entry first, then as a sidebar place. An entry
            // opens as a folder when the entry itself says so.
            if (auto index = find_entry(state, *address)) {
                auto const& entry = state.location.entries[*index];
                return run_row(state, *row, cmd::OpenEntry { entry.path, entry.opens_as_folder() });
            }
            if (auto place = find_place(state, *address))
                return run_row(state, *row, cmd::OpenFolder { place->path });
            return InvokeResult::failed("file location is no longer available");
        }
        if (id == "files.new-folder") {
            auto name = command::decode_string(invocation.payload_json);
            // A NUL byte cannot even be read as JSON text; say why in words.
            if (!name && invocation.payload_json.find('\0') != std::string::npos)
                return InvokeResult::failed(i18n::translate("files-name-nul"));
            if (!name)
                return InvokeResult::failed(name.error().text());
            // A name carried in the invocation's args is preferred; the decoded payload name is
            // the fallback.
            return run_row(state, *row, cmd::NewFolder { invocation.args.value().value_or(*name) });
        }
        if (id == "files.rename") {
            // The payload is the entry address followed by the new name; the old path comes from
            // the listing, not the payload.
            auto parts = command::decode_string_array(invocation.payload_json);
            if (!parts)
                return InvokeResult::failed(parts.error().text());
            if (parts->size() < 2)
                return InvokeResult::failed("missing new file name");
            auto index = find_entry(state, (*parts)[0]);
            if (!index)
                return InvokeResult::failed("file entry is no longer visible");
            return run_row(state, *row, cmd::RenameEntry { state.location.entries[*index].path, (*parts)[1] });
        }
        if (id == "files.share-link") {
            auto address = command::decode_string(invocation.payload_json);
            if (!address)
                return InvokeResult::failed(address.error().text());
            auto index = find_entry(state, *address);
            if (!index)
                return InvokeResult::failed("file entry is no longer visible");
            // Sharing is checked for that entry, which is then selected because Share acts on the
            // selection.
            if (!sharing_offered(state, state.location.entries[*index]))
                return InvokeResult::failed("sharing is unavailable for this file");
            state.selection.select_only(*index);
            return run_row(state, *row, cmd::Share { sharing::OneTimeLink {} });
        }
        if (id == "files.remote-account") {
            auto parts = command::decode_string_array(invocation.payload_json);
            if (!parts)
                return InvokeResult::failed(parts.error().text());
            // The decoded array is passed on as it is, whatever its length.
            return run_row(state, *row, cmd::ShowRemoteAccount { *parts });
        }
        if (id == "files.nearby-send") {
            auto send = command::decode_nearby_send(invocation.payload_json);
            if (!send)
                return InvokeResult::failed(send.error().text());
            auto index = find_entry(state, send->address);
            if (!index)
                return InvokeResult::failed("file entry is no longer visible");
            // Only the address is resolved against the listing; the device is passed on as
            // decoded.
            return run_row(state, *row, cmd::NearbySend { state.location.entries[*index].path, send->device });
        }
        if (id == "files.nearby-decide") {
            auto decision = command::decode_nearby_decide(invocation.payload_json);
            if (!decision)
                return InvokeResult::failed(decision.error().text());
            return run_row(
                state, *row, cmd::NearbyDecide { decision->transfer, decision->destination, decision->remember });
        }
        // Both decode the same transfer payload and differ only in the command they make.
        if (id == "files.nearby-retry" || id == "files.nearby-cancel") {
            auto transfer = command::decode_id16(invocation.payload_json);
            if (!transfer)
                return InvokeResult::failed(transfer.error().text());
            if (id == "files.nearby-retry")
                return run_row(state, *row, cmd::NearbyRetry { *transfer });
            return run_row(state, *row, cmd::NearbyCancel { *transfer });
        }
        if (id == "files.new-from-template") {
            auto template_path = command::decode_string(invocation.payload_json);
            if (!template_path)
                return InvokeResult::failed(template_path.error().text());
            if (!state.environment.templates_folder)
                return InvokeResult::failed("the Templates directory is unavailable");
            // The template must be one the Templates folder lists right now, compared as a path. A
            // removed template, or a path the folder does not list, fails.
            auto templates = fileops::list_templates(*state.environment.templates_folder);
            if (std::ranges::find(templates, std::filesystem::path(*template_path)) == templates.end())
                return InvokeResult::failed("the template is no longer available");
            return run_row(state, *row, cmd::NewFromTemplate { *template_path });
        }
        // An Action row whose id has no branch above also ends here.
        return std::nullopt;
    }

}

InvokeResult invoke_action(ExplorerState& state, ui::ActionInvocation const& invocation)
{
    auto const& id = invocation.action_id;
    // The control invoke id counts as handled, but it belongs to the widget's controls, so it is
    // answered not handled here.
    if (!command::is_handled_action(id) || id == ui::control_invoke_action)
        return InvokeResult::not_handled();

    if (id == "files.folder-command") {
        auto name = command::decode_string(invocation.payload_json);
        if (!name)
            return InvokeResult::failed(name.error().text());
        return run_folder_command(state, *name, invocation.kind);
    }
    if (id == "files.entry-command") {
        auto parts = command::decode_string_array(invocation.payload_json);
        if (!parts)
            return InvokeResult::failed(parts.error().text());
        return run_entry_command(state, *parts, invocation.kind);
    }
    // A kind the id's rule rejects answers not handled rather than failed.
    if (!kind_accepted(id, invocation.kind))
        return InvokeResult::not_handled();
    if (auto result = run_own_action(state, invocation))
        return *result;
    // Reached only when no own action claimed the id.
    if (id == collaboration::reveal_record_action)
        return reveal_record(state, invocation.payload_json);
    // The explorer runs nothing for the remaining ids.
    return InvokeResult::not_handled();
}

}
