#pragma once

// The properties sheet: what the explorer knows about one entry, its file
// system facts and, in the workspace, the verified records published for it.
// Built once from a copy of the entry; a later re-read does not change it.

#include "app/explorer_state.h"
#include "app/sheet.h"
#include "model/entry.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

namespace files::app {

// A duration in milliseconds as m:ss below an hour, else h:mm:ss; whole
// seconds, truncated, in ASCII digits.
std::string duration_text(std::uint64_t milliseconds);

// Who may do what with an item, as read from the file system when the
// sheet opens.
struct ItemAccess {
    mode_t mode { 0 };
    std::string owner; // the user's name, else the numeric id
    std::string group; // the group's name, else the numeric id
    bool operator==(ItemAccess const&) const = default;
};

// The item's own status (a link is described, not its target); nothing when
// it cannot be read.
std::optional<ItemAccess> read_item_access(std::filesystem::path const& path);

// The permission bits as ls writes them ("rwxr-x---", with s, S, t and T for
// the set-id and sticky bits) and in octal as chmod takes them ("750",
// "4755").
std::string permissions_text(mode_t mode);
std::string octal_permissions(mode_t mode);

// What the sheet shows beside the entry's own fields, gathered by the caller.
struct PropertyFacts {
    // The file type's human name ("ODS spreadsheet"); the MIME type then
    // follows on a line of its own.
    std::optional<std::string> type_description;
    std::optional<ItemAccess> access;
};

// Gathers the facts for `entry` from the shared MIME database in the process
// locale and from the file system.
PropertyFacts gather_property_facts(model::Entry const& entry);

Sheet properties_sheet(model::Entry const& entry, PropertyFacts const& facts = {});

// Opens the sheet for the primary selected entry; nothing without one.
void open_properties(ExplorerState& state);

}
