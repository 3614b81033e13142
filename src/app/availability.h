#pragma once

// The availability commands in the explorer: the batches over the
// selection, the availability sheet of one entry, and the destructive
// eviction sheet with its confirmation. The rules and the writes are the
// availability library's; this maps them to the status line, the sheet and
// the re-read.

#include "availability/eligibility.h"
#include "base/result.h"

#include <filesystem>
#include <vector>

namespace files::app {

struct ExplorerState;

// Runs the command over the selected entries in selection order, reports
// it, reads the folder again when anything was written, and opens the
// destructive eviction sheet when the file system asked for confirmation.
// Fails with the notice's text when an item failed, and when no selected
// entry was eligible.
[[nodiscard]] base::Result<void> run_availability_command(ExplorerState& state, availability::BatchCommand command);

// The availability sheet of the primary selected entry, when it has an
// availability record.
void open_availability_sheet(ExplorerState& state);

// The confirmation of the destructive eviction sheet: asks for the
// eviction of exactly the listed paths, reports, and reads the folder again.
void confirm_destructive_eviction(ExplorerState& state, std::vector<std::filesystem::path> const& paths);

}
