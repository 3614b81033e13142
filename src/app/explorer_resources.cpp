/*
 * Describes the explorer as a list of resources, each with an address, a label and actions whose
 * payloads are JSON text built here. The order is the current folder, nearby transfers, templates,
 * places and remote accounts, followed by one resource per listed entry. ExplorerResourceWindow
 * covers a slice of that whole list. It builds the few leading resources when it is created. For
 * entries it keeps only compact facts, and turns them into resources when build asks for them.
 * entry_resource builds a single entry's resource, and explorer_resources builds the whole list
 * through a window that covers everything.
 */
#include "app/explorer_resources.h"

#include "app/command_executor.h"
#include "app/nearby.h"
#include "app/remote_accounts.h"
#include "availability/eligibility.h"
#include "base/path_compare.h"
#include "command/resource_address.h"
#include "favorites/favourites_file.h"
#include "fileops/archive.h"
#include "fileops/create_rename_templates.h"
#include "i18n/translate.h"
#include "places_sidebar/place_resources.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

namespace files::app {

namespace {

    using ui::ActionSpec;
    using ui::InvocationKind;

    // Commands, addresses and most names are printable ASCII without quotes:
    // they are quoted here, and anything else goes through the library. A
    // path that is not UTF-8 (a template's) has its bytes replaced rather
    // than fail the whole list.
    bool is_plain(std::string_view text)
    {
        // True only when every byte is printable ASCII other than a quote or a backslash, which
        // are the bytes JSON needs no escape for. An empty string also counts as plain.
        return std::all_of(text.begin(), text.end(), [](char c) {
            auto byte = static_cast<unsigned char>(c);
            return byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\';
        });
    }

    std::string json_string(std::string_view text)
    {
        // With ensure_ascii off and the replace handler, invalid UTF-8 bytes become replacement
        // characters instead of throwing. One bad name therefore cannot make the whole list fail.
        if (!is_plain(text))
            return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::string out;
        // Plain text only needs surrounding quotes. For example, up becomes "up", which is 2 + 2
        // bytes, so the reserve is exact.
        out.reserve(text.size() + 2);
        out += '"';
        out += text;
        out += '"';
        return out;
    }

    // A JSON array of values that are JSON text already.
    std::string json_array(std::initializer_list<std::string_view> values)
    {
        // Two brackets plus one comma between each pair of values make count + 1 extra bytes. For
        // three values: [a,b,c] is 3 value bytes + 4.
        std::size_t length = values.size() + 1;
        for (auto value : values)
            length += value.size();
        std::string out;
        out.reserve(length);
        out += '[';
        for (auto value : values) {
            // Once something follows the opening bracket, a comma goes before the next value.
            if (out.size() > 1)
                out += ',';
            out += value;
        }
        out += ']';
        return out;
    }

    // Every folder action of this form goes to files.folder-command. The action id is the
    // operation, and the payload is the command word as a JSON string.
    ActionSpec folder_command(char const* operation, char const* label, char const* command, InvocationKind kind)
    {
        return ActionSpec(operation, label, "files.folder-command").with_payload(json_string(command)).execution(kind);
    }

    bool is_favourite(ExplorerState const& state, std::filesystem::path const& path)
    {
        for (auto const& favourite : state.environment.favourites) {
            if (base::same_path(favourite.path.native(), path.native()))
                return true;
        }
        return false;
    }

    ui::Resource folder_resource(ExplorerState const& state)
    {
        // A missing folder does not remove refresh, favourite or new-folder. It keeps them in the
        // list and marks them unavailable with a reason code and message.
        bool const folder = current_folder_exists(state);
        ui::Resource resource(
            "files.folder", command::folder_address(state.location.current_path), state.location.current_path.string());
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
        // Offers remove when the current path matches a favourite under same_path, and add
        // otherwise. The pair of actions never appears together.
        auto favourite = is_favourite(state, state.location.current_path)
            ? folder_command("remove-favorite", "Remove from Favourites", "remove-favorite", InvocationKind::Effect)
            : folder_command("add-favorite", "Add to Favourites", "add-favorite", InvocationKind::Effect);
        if (!folder)
            favourite.unavailable("location_unavailable", "The current location cannot be a favourite");
        resource.with_action(favourite);
        // The payload carries the translated default name. The parameter lets the caller supply a
        // different folder name.
        auto new_folder = ActionSpec("new-folder", "New folder", "files.new-folder")
                              .with_payload(json_string(i18n::translate("files-new-folder-default-name")))
                              .with_parameter("Folder name", "New Folder")
                              .execution(InvocationKind::Effect);
        if (!folder)
            new_folder.unavailable("location_unavailable", "The current location cannot contain a new folder");
        resource.with_action(new_folder);
        auto paste = ActionSpec("paste", "Paste", "files.paste").execution(InvocationKind::Effect);
        // Paste is always listed. With nothing on the clipboard it is only marked unavailable.
        if (state.clipboard.items.empty())
            paste.unavailable("clipboard_empty", "Copy or cut files before pasting");
        resource.with_action(paste);
        // Undo, failure details and empty trash appear only while their state exists: a pending
        // trash undo, recorded failures, or the trash being the current location.
        if (state.trash_undo)
            resource.with_action(
                ActionSpec("undo-trash", i18n::translate("files-undo-move-trash"), "files.folder-command")
                    .with_payload(json_string("undo-trash"))
                    .execution(InvocationKind::Effect));
        if (!state.presentation.failures.empty())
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

    // The labels every entry's actions carry, looked up once per list.
    struct EntryLabels {
        // Each label is translated when the struct is built. A window holds one EntryLabels, so a
        // build over many entries translates each label once, while entry_resource makes a new one
        // per call.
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
        std::string availability { i18n::translate("files-availability-title-short") };
        std::string keep_offline { i18n::translate("files-keep-offline") };
        std::string automatic_storage { i18n::translate("files-use-automatic-storage") };
        std::string free_local_space { i18n::translate("files-free-local-space") };
        std::string retry_download { i18n::translate("files-retry-download") };
        std::string sharing { i18n::translate("files-sharing-access") };
        std::string send_nearby { i18n::translate("files-menu-send-nearby") };
    };

    // Which availability actions an entry offers, as bits: the entry has an
    // availability record, then one bit per command it is eligible for.
    enum AvailabilityOffer : std::uint8_t {
        // HasRecord is set whenever the entry has an availability record, even if it is eligible
        // for no command. That is enough to offer the availability action.
        HasRecord = 1,
        OffersKeepOffline = 2,
        OffersAutomaticStorage = 4,
        OffersFreeLocalSpace = 8,
        OffersRetry = 16,
    };

    std::uint8_t availability_offers(model::Entry const& entry)
    {
        using availability::BatchCommand;
        // Without an availability record the result is 0, so the entry gets no availability
        // actions at all.
        if (!entry.workspace().availability)
            return 0;
        std::uint8_t offers = HasRecord;
        // Each command's bit is added when eligible. For example, an entry eligible for keep
        // offline and retry gets 1 | 2 | 16 = 19.
        for (auto [command, bit] : { std::pair { BatchCommand::KeepOffline, OffersKeepOffline },
                 { BatchCommand::UseAutomaticStorage, OffersAutomaticStorage },
                 { BatchCommand::FreeLocalSpace, OffersFreeLocalSpace },
                 { BatchCommand::RetryTransfer, OffersRetry } }) {
            if (availability::eligible(command, entry))
                offers |= bit;
        }
        return offers;
    }

    // What an entry's resource is built from.
    struct EntryFacts {
        // The name and path are views. When built from an entry they point into its strings, and
        // when built by EntryFactsCopy they point into its buffer, so they must not outlive
        // either.
        std::string_view name;
        std::string_view path;
        std::optional<model::RecordId> record_id;
        std::uint8_t availability { 0 };

        explicit EntryFacts(model::Entry const& entry)
            : name(entry.name)
            , path(entry.path)
            , record_id(entry.workspace().record_id)
            , availability(availability_offers(entry))
        {
        }
        EntryFacts(std::string_view name_text, std::string_view path_text, std::optional<model::RecordId> record,
            std::uint8_t offers)
            : name(name_text)
            , path(path_text)
            , record_id(record)
            , availability(offers)
        {
        }
    };

    // The facts of the entries a window covers, their names and paths copied
    // into one buffer: a window over a large folder is taken in two passes
    // over the listing and a few allocations, and freed as fast.
    class EntryFactsCopy {
    public:
        EntryFactsCopy() = default;
        // The first pass sums the name and path lengths so the buffer is reserved once, and the
        // second pass appends. begin must not exceed end, and end must not exceed entries.size().
        EntryFactsCopy(std::vector<model::Entry> const& entries, std::size_t begin, std::size_t end)
        {
            std::size_t length = 0;
            for (std::size_t i = begin; i < end; ++i)
                length += entries[i].name.size() + entries[i].path.size();
            m_text.reserve(length);
            m_items.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i) {
                auto const& entry = entries[i];
                m_text += entry.name;
                // Only the two end offsets are stored. A name starts where the previous item's
                // path ended, or at 0 for the first item.
                std::size_t const name_end = m_text.size();
                m_text += entry.path;
                m_items.push_back({ name_end, m_text.size(), entry.workspace().record_id, availability_offers(entry) });
            }
        }

        std::size_t size() const { return m_items.size(); }

        // For names a and bb with paths /x/a and /x/bb, the text is a/x/abb/x/bb and the ends are
        // (1,5) and (7,12). Index 1 starts at 5 and yields bb and /x/bb. The views stay valid only
        // while this copy lives unchanged.
        EntryFacts operator[](std::size_t index) const
        {
            std::size_t const start = index == 0 ? 0 : m_items[index - 1].path_end;
            auto const& item = m_items[index];
            std::string_view const text = m_text;
            return { text.substr(start, item.name_end - start),
                text.substr(item.name_end, item.path_end - item.name_end), item.record_id, item.availability };
        }

    private:
        struct Item {
            std::size_t name_end;
            std::size_t path_end;
            std::optional<model::RecordId> record_id;
            std::uint8_t availability;
        };
        std::string m_text;
        std::vector<Item> m_items;
    };

    // A record id, when present, decides the address. Otherwise the entry's path does.
    std::string address_of(std::optional<model::RecordId> const& record_id, std::string_view path)
    {
        if (record_id)
            return command::record_address(*record_id);
        return command::entry_address(std::filesystem::path(path));
    }

    // Whether the entry's name is that of an archive the explorer extracts;
    // asked of the name alone, so that no path is split into components.
    bool is_archive_name(std::string_view path)
    {
        // Only the text after the last '/' is checked. For /home/a/b.zip that is b.zip, and a path
        // without a slash is checked whole.
        auto slash = path.rfind('/');
        return fileops::is_supported_archive(
            std::filesystem::path(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    }

    // Builds the actions in a fixed order. An entry with a record id becomes a files.record
    // resource and any other entry a files.entry, and the address follows the same choice. The
    // reserve of nine is only a capacity hint, since more actions may be added.
    ui::Resource entry_resource_with(EntryFacts const& entry, EntryLabels const& labels, bool in_trash,
        std::vector<NearbyDeviceAction> const& nearby_devices)
    {
        auto address = address_of(entry.record_id, entry.path);
        // Quoted once for the payloads that all carry it.
        auto const quoted = json_string(address);
        ui::Resource resource(entry.record_id ? "files.record" : "files.entry", address, std::string(entry.name));
        resource.reserve_actions(9);
        // These payloads are a JSON array of the command word and the quoted address, for example
        // ["copy","..."].
        auto entry_command
            = [&](char const* operation, std::string const& label, char const* command, InvocationKind kind) {
                  return ActionSpec(operation, label, "files.entry-command")
                      .with_payload(json_array({ json_string(command), quoted }))
                      .execution(kind);
              };
        resource.with_action(
            ActionSpec("open", labels.open, "files.open").with_payload(quoted).execution(InvocationKind::Navigation));
        // The rename payload pairs the address with the current name. The prompt's default value
        // is that same name.
        resource.with_action(ActionSpec("rename", labels.rename, "files.rename")
                                 .with_payload(json_array({ quoted, json_string(entry.name) }))
                                 .with_parameter(labels.rename_prompt, std::string(entry.name))
                                 .execution(InvocationKind::Effect));
        // In the trash, restore and delete-permanently are offered. Move to trash is left out
        // there, and so are send-nearby and the per-device sends below.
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
        if (is_archive_name(entry.path))
            resource.with_action(entry_command("extract", labels.extract, "extract", InvocationKind::Effect));
        // One action per set bit. HasRecord gives the availability view, and each eligibility bit
        // gives its batch command.
        if (entry.availability & HasRecord)
            resource.with_action(
                entry_command("availability", labels.availability, "availability", InvocationKind::Navigation));
        if (entry.availability & OffersKeepOffline)
            resource.with_action(
                entry_command("keep-offline", labels.keep_offline, "keep-offline", InvocationKind::Effect));
        if (entry.availability & OffersAutomaticStorage)
            resource.with_action(entry_command(
                "automatic-storage", labels.automatic_storage, "automatic-storage", InvocationKind::Effect));
        if (entry.availability & OffersFreeLocalSpace)
            resource.with_action(
                entry_command("free-local-space", labels.free_local_space, "free-local-space", InvocationKind::Effect));
        if (entry.availability & OffersRetry)
            resource.with_action(
                entry_command("retry-download", labels.retry_download, "retry-transfer", InvocationKind::Effect));
        // Sharing and the one-time link need a record id, so entries addressed by path do not
        // offer them.
        if (entry.record_id) {
            resource.with_action(entry_command("sharing", labels.sharing, "sharing", InvocationKind::Navigation));
            resource.with_action(ActionSpec("share-link", "Create one-time share link", "files.share-link")
                                     .with_payload(quoted)
                                     .execution(InvocationKind::Effect)
                                     .returns("files.share-link"));
        }
        if (!in_trash) {
            resource.with_action(
                entry_command("send-nearby", labels.send_nearby, "send-nearby", InvocationKind::Navigation));
            // One send action per nearby device. Its payload pairs the address with the device's
            // id_json, which is inserted unquoted because it is JSON text already.
            for (auto const& device : nearby_devices)
                resource.with_action(ActionSpec(device.operation, device.label, "files.nearby-send")
                                         .with_payload(json_array({ quoted, device.id_json }))
                                         .execution(InvocationKind::Effect)
                                         .returns("files.nearby-send-result"));
        }
        return resource;
    }

    // The resources before the entries: the folder, the templates, the places,
    // and the remote accounts with the entries of their cached listings.
    std::vector<ui::Resource> leading_resources(ExplorerState const& state)
    {
        // This order fixes each leading resource's index in the whole list. The entries begin
        // right after the last remote resource.
        std::vector<ui::Resource> resources;
        resources.push_back(folder_resource(state));
        for (auto& transfer : nearby_transfer_resources(state))
            resources.push_back(std::move(transfer));
        if (auto const& folder = state.environment.templates_folder) {
            bool const can_create = current_folder_exists(state);
            // Each template becomes its own resource, keyed by the template path. Its create
            // action is marked unavailable when the current folder does not exist.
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
        for (auto& place : places_sidebar::place_resources(
                 favorites::sidebar_places(state.environment.favourites, state.environment.system_places)))
            resources.push_back(std::move(place));
        for (auto& remote : remote_resources(state))
            resources.push_back(std::move(remote));
        return resources;
    }

    // The leading resources the window covers, built at once (there are a
    // few), and the facts of the entries it covers.
    class ExplorerResourceWindow final : public ui::ResourceWindow {
    public:
        // All leading resources are built, and only those inside the span are kept. The entry
        // range is the span shifted past the leading count. For 5 leading resources and a span of
        // [3,7), leading 3 and 4 are kept and entries 0 to 2 are copied. For a span of [0,3), both
        // entry bounds are 0 and no entry is copied.
        ExplorerResourceWindow(ExplorerState const& state, std::size_t offset, std::size_t limit)
            : m_in_trash(is_trash_location(state))
            , m_nearby_devices(nearby_device_actions(state))
        {
            auto leading = leading_resources(state);
            // The total counts every leading resource and every entry, whatever the window covers.
            m_total = leading.size() + state.location.entries.size();
            auto const span = ui::resource_span(m_total, offset, limit);
            m_offset = span.begin;
            for (std::size_t i = span.begin; i < std::min(span.end, leading.size()); ++i)
                m_leading.push_back(std::move(leading[i]));
            m_entries = EntryFactsCopy(state.location.entries, std::max(span.begin, leading.size()) - leading.size(),
                std::max(span.end, leading.size()) - leading.size());
        }

        std::size_t total() const override { return m_total; }
        std::size_t offset() const override { return m_offset; }
        // The window's own count: the kept leading resources plus the copied entry facts.
        std::size_t size() const override { return m_leading.size() + m_entries.size(); }

        // at is relative to the window, not to the whole list. Leading resources are copied out,
        // while entry resources are built from the facts on each call.
        std::vector<ui::Resource> build(std::size_t at, std::size_t limit) const override
        {
            auto const span = ui::resource_span(size(), at, limit);
            std::vector<ui::Resource> resources;
            resources.reserve(span.end - span.begin);
            for (std::size_t i = span.begin; i < span.end; ++i) {
                if (i < m_leading.size())
                    resources.push_back(m_leading[i]);
                else
                    resources.push_back(
                        entry_resource_with(m_entries[i - m_leading.size()], m_labels, m_in_trash, m_nearby_devices));
            }
            return resources;
        }

    private:
        std::size_t m_total { 0 };
        std::size_t m_offset { 0 };
        std::vector<ui::Resource> m_leading;
        EntryFactsCopy m_entries;
        EntryLabels m_labels;
        // Trash status and the nearby devices are taken from the state at construction. Build
        // therefore never needs the state, and it reflects the state as it was then.
        bool m_in_trash;
        std::vector<NearbyDeviceAction> m_nearby_devices;
    };

}

// Uses the same record-or-path rule as the resources, so this address matches the one their
// payloads carry.
std::string entry_address(model::Entry const& entry) { return address_of(entry.workspace().record_id, entry.path); }

// index must be below entries.size(); nothing here checks it.
ui::Resource entry_resource(ExplorerState const& state, std::size_t index)
{
    return entry_resource_with(EntryFacts(state.location.entries[index]), EntryLabels {}, is_trash_location(state),
        nearby_device_actions(state));
}

std::unique_ptr<ui::ResourceWindow> explorer_resource_window(
    ExplorerState const& state, std::size_t offset, std::size_t limit)
{
    return std::make_unique<ExplorerResourceWindow>(state, offset, limit);
}

// SIZE_MAX as the limit covers every resource, and building the window's full size returns all of
// them.
std::vector<ui::Resource> explorer_resources(ExplorerState const& state)
{
    auto window = explorer_resource_window(state, 0, SIZE_MAX);
    return window->build(0, window->size());
}

}
