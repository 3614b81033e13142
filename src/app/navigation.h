#pragma once

// Moving through folders: navigate, back, forward, up, reload, and the load
// and periodic re-read they share.

#include "app/explorer_state.h"
#include "app/listing_job.h"
#include "base/result.h"

#include <optional>
#include <span>

namespace files::app {

// Sets the notice (cut to 512 characters) and marks the state for redraw.
void set_notice(ExplorerState& state, std::string text);

// Why a folder could not be read, in the interface language: the common
// reasons have messages of their own, any other gives the system's text.
std::string load_failure_reason(base::Error const& error);
// Records a failed load: no entries, the load error and its reason.
void set_load_failure(ExplorerState& state, base::Error const& error);

// Goes to `path`, recording the folder left in the back list; once listed,
// `select_after` is selected as `load` does.
void navigate(ExplorerState& state, std::filesystem::path const& path, LoadHooks const& hooks,
    std::vector<std::filesystem::path> select_after = {});
void go_back(ExplorerState& state, LoadHooks const& hooks);
void go_forward(ExplorerState& state, LoadHooks const& hooks);
void go_up(ExplorerState& state, LoadHooks const& hooks);
void reload(ExplorerState& state, LoadHooks const& hooks);
// Shows the folder at `path`: the old listing goes at once, the new one is
// read (on a worker where the explorer has one) and then selects
// `select_after` where it lists them.
void load(ExplorerState& state, std::filesystem::path const& path, LoadHooks const& hooks,
    std::vector<std::filesystem::path> select_after = {});

// Re-reads the current folder in full after a command changed it, at once
// unless `options` say otherwise; nothing while a load runs. A failure is
// ignored, an unchanged result is discarded without touching anything, a
// changed one replaces the entries and keeps the selection by identity;
// then `options.select_after` is selected. A periodic re-read in flight is
// dropped. Returns true when the entries changed before returning.
bool reread(ExplorerState& state, ListingOptions options);
bool reread(ExplorerState& state);

// Selects the listed entries at `paths` (the first one found is primary) and
// asks for it to be scrolled into view; paths not listed are left out. The
// selection stays as it was when none is listed.
void select_paths(ExplorerState& state, std::span<std::filesystem::path const> paths);

void set_sort_key(ExplorerState& state, model::SortKey key);
void set_sort_descending(ExplorerState& state, bool descending);
void toggle_hidden(ExplorerState& state, LoadHooks const& hooks);
// Clamps to -2 … 6; writes the zoom file when the level changed.
void set_zoom(ExplorerState& state, int level);

}
