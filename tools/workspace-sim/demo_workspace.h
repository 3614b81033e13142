#pragma once

// A demonstration workspace to try the collaboration features by hand: files
// that are shared, conflicted, pinned, evictable and not stored locally, a
// state file for the simulator and a trusted identities file of three
// people whose devices are properly certified.

#include <filesystem>

namespace workspace_sim {

// Writes `folder`/backing (the files), `folder`/state.json (for
// --state) and `folder`/trusted-identities.json.
void write_demo_workspace(std::filesystem::path const& folder);

}
