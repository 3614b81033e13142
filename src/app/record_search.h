#pragma once

// The collaborative record search as the explorer drives it: a step after
// every folder load and one per pass while the loader has work, the watcher
// on the re-read timer, and the reveal action. Also the places offered to
// the desktop's search.

#include "ui/actions.h"

#include <string_view>

namespace files::app {

struct ExplorerState;

// Examines the workspace roots and publishes the first batch.
void start_record_search(ExplorerState& state);
// One loader step, its batch published; an incomplete one sets the notice.
void step_record_search(ExplorerState& state);
bool record_search_has_work(ExplorerState const& state);
// The watcher's pass over the workspace roots; a changed index starts over.
void watch_record_search(ExplorerState& state);

// `files.reveal-record`: shows the record's folder with the record selected,
// or answers why not.
ui::InvokeResult reveal_record(ExplorerState& state, std::string_view payload);

// Fills the places provider from the favourites and system places.
void refresh_places_search(ExplorerState& state);

}
