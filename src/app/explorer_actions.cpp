#include "app/explorer_actions.h"

#include "app/command.h"
#include "app/command_executor.h"
#include "app/command_table.h"
#include "app/properties.h"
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

    constexpr char const* invalid_kind_text = "file command has an invalid operation kind";

    std::string json_string(std::string const& text) { return nlohmann::json(text).dump(); }

    std::string json_strings(std::vector<std::string> const& texts)
    {
        // Commands and addresses are plain ASCII; they are joined here, and
        // anything else goes through the library.
        std::string out = "[";
        for (auto const& text : texts) {
            bool plain = std::all_of(text.begin(), text.end(), [](char c) {
                auto byte = static_cast<unsigned char>(c);
                return byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\';
            });
            if (!plain)
                return nlohmann::json(texts).dump();
            if (out.size() > 1)
                out += ',';
            out += '"';
            out += text;
            out += '"';
        }
        return out + "]";
    }

    ActionSpec folder_command(char const* operation, char const* label, char const* command, InvocationKind kind)
    {
        return ActionSpec(operation, label, "files.folder-command").with_payload(json_string(command)).execution(kind);
    }

    bool current_is_folder(ExplorerState const& state)
    {
        std::error_code ec;
        return std::filesystem::is_directory(state.current_path, ec);
    }

    bool is_favourite(ExplorerState const& state, std::filesystem::path const& path)
    {
        for (auto const& favourite : state.favourites) {
            if (base::same_path(favourite.path.native(), path.native()))
                return true;
        }
        return false;
    }

    ui::Resource folder_resource(ExplorerState const& state)
    {
        bool const folder = current_is_folder(state);
        ui::Resource resource("files.folder", command::folder_address(state.current_path), state.current_path.string());
        auto refresh = ActionSpec("refresh", "Refresh folder", "files.refresh").execution(InvocationKind::Effect);
        if (!folder)
            refresh.unavailable("location_missing", "The current folder no longer exists");
        resource.with_action(refresh);
        resource.with_action(folder_command("up", "Parent folder", "up", InvocationKind::Navigation));
        resource.with_action(folder_command("back", "Back", "back", InvocationKind::Navigation));
        resource.with_action(folder_command("forward", "Forward", "forward", InvocationKind::Navigation));
        resource.with_action(folder_command("open-terminal", "Open terminal here", "terminal", InvocationKind::Effect));
        resource.with_action(
            folder_command("toggle-hidden", "Toggle hidden files", "hidden", InvocationKind::Navigation));
        resource.with_action(folder_command("list", "Use list view", "list", InvocationKind::Navigation));
        resource.with_action(folder_command("grid", "Use grid view", "grid", InvocationKind::Navigation));
        resource.with_action(folder_command("sort-name", "Sort by name", "sort-name", InvocationKind::Navigation));
        resource.with_action(folder_command("sort-size", "Sort by size", "sort-size", InvocationKind::Navigation));
        resource.with_action(folder_command("sort-type", "Sort by type", "sort-type", InvocationKind::Navigation));
        resource.with_action(
            folder_command("sort-modified", "Sort by modified date", "sort-modified", InvocationKind::Navigation));
        resource.with_action(
            folder_command("sort-ascending", "Sort ascending", "sort-ascending", InvocationKind::Navigation));
        resource.with_action(
            folder_command("sort-descending", "Sort descending", "sort-descending", InvocationKind::Navigation));
        resource.with_action(folder_command("zoom-in", "Increase item size", "zoom-in", InvocationKind::Navigation));
        resource.with_action(folder_command("zoom-out", "Decrease item size", "zoom-out", InvocationKind::Navigation));
        resource.with_action(
            folder_command("keyboard-shortcuts", "Keyboard shortcuts", "shortcuts", InvocationKind::Navigation));
        auto favourite = is_favourite(state, state.current_path)
            ? folder_command("remove-favorite", "Remove from Favourites", "remove-favorite", InvocationKind::Effect)
            : folder_command("add-favorite", "Add to Favourites", "add-favorite", InvocationKind::Effect);
        if (!folder)
            favourite.unavailable("location_unavailable", "The current location cannot be a favourite");
        resource.with_action(favourite);
        auto new_folder = ActionSpec("new-folder", "New folder", "files.new-folder")
                              .with_payload(json_string(i18n::translate("files-new-folder-default-name")))
                              .with_parameter("Folder name", "New Folder")
                              .execution(InvocationKind::Effect);
        if (!folder)
            new_folder.unavailable("location_unavailable", "The current location cannot contain a new folder");
        resource.with_action(new_folder);
        auto paste = ActionSpec("paste", "Paste", "files.paste").execution(InvocationKind::Effect);
        if (state.clipboard.items.empty())
            paste.unavailable("clipboard_empty", "Copy or cut files before pasting");
        resource.with_action(paste);
        if (state.trash_undo)
            resource.with_action(
                ActionSpec("undo-trash", i18n::translate("files-undo-move-trash"), "files.folder-command")
                    .with_payload(json_string("undo-trash"))
                    .execution(InvocationKind::Effect));
        if (!state.failures.empty())
            resource.with_action(
                ActionSpec("failure-details", i18n::translate("files-failure-details-action"), "files.folder-command")
                    .with_payload(json_string("failure-details"))
                    .execution(InvocationKind::Navigation));
        if (is_trash_location(state))
            resource.with_action(
                ActionSpec("empty-trash", i18n::translate("files-menu-empty-trash"), "files.folder-command")
                    .with_payload(json_string("empty-trash"))
                    .execution(InvocationKind::Effect)
                    .destructive());
        return resource;
    }

    std::optional<std::size_t> find_entry(ExplorerState const& state, std::string const& address)
    {
        for (std::size_t i = 0; i < state.entries.size(); ++i) {
            if (entry_address(state.entries[i]) == address)
                return i;
        }
        return std::nullopt;
    }

    std::optional<favorites::Place> find_place(ExplorerState const& state, std::string const& address)
    {
        for (auto const& place : favorites::sidebar_places(state.favourites, state.system_places)) {
            if (command::place_address(place.path) == address)
                return place;
        }
        return std::nullopt;
    }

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

std::string entry_address(model::Entry const& entry)
{
    if (entry.workspace().record_id)
        return command::record_address(*entry.workspace().record_id);
    return command::entry_address(entry.path);
}

namespace {

    // The labels every entry's actions carry, looked up once per list.
    struct EntryLabels {
        std::string open { i18n::translate("files-menu-open") };
        std::string rename { i18n::translate("files-menu-rename") };
        std::string rename_prompt { i18n::translate("files-action-rename-prompt") };
        std::string restore { i18n::translate("files-menu-restore") };
        std::string delete_permanently { i18n::translate("files-menu-delete-permanently") };
        std::string properties { i18n::translate("files-menu-properties") };
        std::string copy { i18n::translate("files-menu-copy") };
        std::string cut { i18n::translate("files-menu-cut") };
        std::string trash { i18n::translate("files-menu-move-trash") };
        std::string compress { i18n::translate("files-archive-compress") };
        std::string extract { i18n::translate("files-archive-extract-here") };
    };

    ui::Resource entry_resource_with(
        ExplorerState const& state, std::size_t index, EntryLabels const& labels, bool in_trash)
    {
        auto const& entry = state.entries[index];
        auto address = entry_address(entry);
        ui::Resource resource(entry.workspace().record_id ? "files.record" : "files.entry", address, entry.name);
        auto entry_command
            = [&](char const* operation, std::string const& label, char const* command, InvocationKind kind) {
                  return ActionSpec(operation, label, "files.entry-command")
                      .with_payload(json_strings({ command, address }))
                      .execution(kind);
              };
        resource.with_action(ActionSpec("open", labels.open, "files.open")
                                 .with_payload(json_string(address))
                                 .execution(InvocationKind::Navigation));
        resource.with_action(ActionSpec("rename", labels.rename, "files.rename")
                                 .with_payload(json_strings({ address, entry.name }))
                                 .with_parameter(labels.rename_prompt, entry.name)
                                 .execution(InvocationKind::Effect));
        if (in_trash) {
            resource.with_action(entry_command("restore", labels.restore, "restore", InvocationKind::Effect));
            resource.with_action(
                entry_command("delete-permanently", labels.delete_permanently, "purge", InvocationKind::Effect)
                    .destructive());
        }
        resource.with_action(entry_command("properties", labels.properties, "properties", InvocationKind::Navigation));
        resource.with_action(entry_command("copy", labels.copy, "copy", InvocationKind::Effect));
        resource.with_action(entry_command("cut", labels.cut, "cut", InvocationKind::Effect));
        if (!in_trash)
            resource.with_action(entry_command("trash", labels.trash, "trash", InvocationKind::Effect).destructive());
        resource.with_action(entry_command("compress", labels.compress, "compress", InvocationKind::Effect));
        if (fileops::is_supported_archive(entry.path))
            resource.with_action(entry_command("extract", labels.extract, "extract", InvocationKind::Effect));
        return resource;
    }

    // The resources before the entries: the folder, the templates and the places.
    std::vector<ui::Resource> leading_resources(ExplorerState const& state)
    {
        std::vector<ui::Resource> resources;
        resources.push_back(folder_resource(state));
        if (auto const& folder = state.templates_folder) {
            bool const can_create = current_is_folder(state);
            for (auto const& template_path : fileops::list_templates(*folder)) {
                auto label = resolve_message(fileops::template_label(template_path));
                auto create = ActionSpec("create", label, "files.new-from-template")
                                  .with_payload(json_string(template_path.string()))
                                  .execution(InvocationKind::Effect);
                if (!can_create)
                    create.unavailable("location_unavailable", "The current location cannot contain a new file");
                resources.push_back(
                    ui::Resource("files.template", "files.template:" + command::resource_key(template_path), label)
                        .with_action(create));
            }
        }
        for (auto& place :
            places_sidebar::place_resources(favorites::sidebar_places(state.favourites, state.system_places)))
            resources.push_back(std::move(place));
        return resources;
    }

}

ui::Resource entry_resource(ExplorerState const& state, std::size_t index)
{
    return entry_resource_with(state, index, EntryLabels {}, is_trash_location(state));
}

std::vector<ui::Resource> explorer_resources(ExplorerState const& state)
{
    return explorer_resource_range(state, 0, explorer_resource_count(state));
}

std::size_t explorer_resource_count(ExplorerState const& state)
{
    return leading_resources(state).size() + state.entries.size();
}

std::vector<ui::Resource> explorer_resource_range(ExplorerState const& state, std::size_t offset, std::size_t limit)
{
    auto leading = leading_resources(state);
    std::size_t const total = leading.size() + state.entries.size();
    if (offset >= total || limit == 0)
        return {};
    std::size_t const end = offset + std::min(limit, total - offset);
    std::vector<ui::Resource> resources;
    resources.reserve(end - offset);
    for (std::size_t i = offset; i < std::min(end, leading.size()); ++i)
        resources.push_back(std::move(leading[i]));
    if (end > leading.size()) {
        EntryLabels const labels;
        bool const in_trash = is_trash_location(state);
        for (std::size_t i = std::max(offset, leading.size()); i < end; ++i)
            resources.push_back(entry_resource_with(state, i - leading.size(), labels, in_trash));
    }
    return resources;
}

void open_path(ExplorerState& state, LoadHooks const& hooks, std::filesystem::path const& path, bool is_folder)
{
    if (auto location = fileops::archive_location(path)) {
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

    InvokeResult answer(CommandOutcome const& outcome)
    {
        if (!outcome.result)
            return InvokeResult::failed(outcome.result.error().text());
        return InvokeResult::handled();
    }

    // The refusal of a command that is not available here, when it is not.
    std::optional<InvokeResult> refusal(ExplorerState const& state, CommandRow const& row)
    {
        switch (row.availability) {
        case Availability::Always:
            return std::nullopt;
        case Availability::CurrentFolder:
            if (current_is_folder(state))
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
            if (!state.failures.empty())
                return std::nullopt;
            return InvokeResult::failed("no failures to show");
        case Availability::ArchiveEntry: {
            auto primary = state.selection.primary();
            if (primary && *primary < state.entries.size()
                && fileops::is_supported_archive(state.entries[*primary].path))
                return std::nullopt;
            return InvokeResult::not_handled();
        }
        }
        return InvokeResult::not_handled();
    }

    InvokeResult run_row(ExplorerState& state, CommandRow const& row, Command const& command)
    {
        if (auto refused = refusal(state, row))
            return *refused;
        return answer(apply(state, command));
    }

    InvokeResult run_folder_command(ExplorerState& state, std::string const& name, int kind)
    {
        auto const* row = find_command(Surface::FolderCommand, name);
        if (!row || ui::invocation_kind_from_value(kind) != row->kind)
            return InvokeResult::failed(invalid_kind_text);
        auto command = row->make();
        // The favourite commands act on the current folder.
        if (auto* add = std::get_if<cmd::AddFavourite>(&command))
            add->path = state.current_path;
        if (auto* remove = std::get_if<cmd::RemoveFavourite>(&command))
            remove->path = state.current_path;
        return run_row(state, *row, command);
    }

    InvokeResult run_entry_command(ExplorerState& state, std::vector<std::string> const& parts, int kind)
    {
        if (parts.empty())
            return InvokeResult::failed("missing file command");
        if (parts.size() < 2)
            return InvokeResult::failed("missing file resource");
        auto const* row = find_command(Surface::EntryCommand, parts[0]);
        auto declared = row ? std::optional(row->kind) : planned_entry_command_kind(parts[0]);
        if (!declared)
            return InvokeResult::not_handled();
        if (ui::invocation_kind_from_value(kind) != declared)
            return InvokeResult::failed(invalid_kind_text);
        auto index = find_entry(state, parts[1]);
        if (!index)
            return InvokeResult::failed("file entry is no longer visible");
        state.selection.select_only(*index);
        if (!row)
            return InvokeResult::not_handled();
        return run_row(state, *row, row->make());
    }

    std::optional<InvokeResult> run_own_action(ExplorerState& state, ui::ActionInvocation const& invocation)
    {
        auto const& id = invocation.action_id;
        auto const* row = find_command(Surface::Action, id);
        if (!row || ui::invocation_kind_from_value(invocation.kind) != row->kind)
            return std::nullopt;
        if (auto refused = refusal(state, *row))
            return *refused;
        if (id == "files.refresh" || id == "files.paste")
            return run_row(state, *row, row->make());
        if (id == "files.open") {
            auto address = command::decode_string(invocation.payload_json);
            if (!address)
                return InvokeResult::failed(address.error().text());
            if (auto index = find_entry(state, *address)) {
                auto const& entry = state.entries[*index];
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
            return run_row(state, *row, cmd::NewFolder { invocation.args.value().value_or(*name) });
        }
        if (id == "files.rename") {
            auto parts = command::decode_string_array(invocation.payload_json);
            if (!parts)
                return InvokeResult::failed(parts.error().text());
            if (parts->size() < 2)
                return InvokeResult::failed("missing new file name");
            auto index = find_entry(state, (*parts)[0]);
            if (!index)
                return InvokeResult::failed("file entry is no longer visible");
            return run_row(state, *row, cmd::RenameEntry { state.entries[*index].path, (*parts)[1] });
        }
        if (id == "files.new-from-template") {
            auto template_path = command::decode_string(invocation.payload_json);
            if (!template_path)
                return InvokeResult::failed(template_path.error().text());
            if (!state.templates_folder)
                return InvokeResult::failed("the Templates directory is unavailable");
            auto templates = fileops::list_templates(*state.templates_folder);
            if (std::ranges::find(templates, std::filesystem::path(*template_path)) == templates.end())
                return InvokeResult::failed("the template is no longer available");
            return run_row(state, *row, cmd::NewFromTemplate { *template_path });
        }
        return std::nullopt;
    }

}

InvokeResult invoke_action(ExplorerState& state, ui::ActionInvocation const& invocation)
{
    auto const& id = invocation.action_id;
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
    if (!kind_accepted(id, invocation.kind))
        return InvokeResult::not_handled();
    if (auto result = run_own_action(state, invocation))
        return *result;
    if (id == "files.reveal-record") {
        auto text = command::decode_string(invocation.payload_json);
        if (!text)
            return InvokeResult::failed(text.error().text());
        if (!collab::Uuid::parse(*text))
            return InvokeResult::failed("invalid collaborative record id");
        return InvokeResult::failed("collaborative record is not indexed yet");
    }
    // The explorer runs nothing for the remaining ids.
    return InvokeResult::not_handled();
}

}
