#pragma once

// Version history, conflicts and the merge review in the explorer: which
// file the history view is told about, the menu entries of a file with a
// history, and the history work started from them and collected on every
// synchronisation pass.

#include "app/menus.h"
#include "base/result.h"
#include "services/collab/collab_types.h"

#include <optional>
#include <string_view>
#include <vector>

namespace files::app {

struct ExplorerState;
struct ConfirmSafeMerge;

namespace cmd {
    struct ResolveConflict;
}

// Tells the history source about the selected file when it changed since it
// was last told: a new transport for exactly one selected entry with a
// history, otherwise no target. `force` builds a new transport even for the
// same file.
void update_history_target(ExplorerState& state, bool force = false);

// Tells the history source about the selection, closes any sheet and opens
// the history view, on `version` when one is given.
void open_history(ExplorerState& state, std::optional<collab::Uuid> version);

// Starts resolving a conflict of the selected file. Fails (with the notice
// shown) while another history change runs or without a selected file
// that has a history.
base::Result<void> resolve_conflict(ExplorerState& state, cmd::ResolveConflict const& request);

// Opens the merge review sheet for `conflict` of the selected file and starts
// its preflight.
base::Result<void> open_merge_review(ExplorerState& state, collab::Uuid const& conflict);

// Resolves the reviewed conflict with a merge.
void apply_safe_merge(ExplorerState& state, ConfirmSafeMerge const& merge);

// Collects the finished resolution and preflight. True when the state
// changed.
bool poll_history(ExplorerState& state);

// Whether history work is still running, so the window keeps looking.
bool history_busy(ExplorerState const& state);

// The version an accessibility node "files-history-version:<id>" stands
// for; nothing for any other id or an id that is not a UUID.
std::optional<collab::Uuid> history_version_node(std::string_view node_id);

// The history entries of the context menu for one selected entry.
std::vector<MenuEntry> history_menu_entries(model::Entry const& entry);

}
