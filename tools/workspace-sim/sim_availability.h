#pragma once

// The simulated file system's availability: the projection it publishes for
// a file, computed from the file's "availability" settings:
//
//   policy            "automatic" (default) or "pinned"
//   policy_inherited  true when the pin comes from a parent folder
//   residency         "resident" (default), "partial" or "not_resident"
//   bytes             bytes stored here (partial and resident)
//   phase             "idle" (default), "queued", "downloading", …
//   progress          {"completed_bytes": …, "total_bytes": …}, as published
//   last_error        text; last_error_at_ms (default: now)
//   error_truncated   bool
//   replicas          "known" (default) or "unknown"
//   reachable, durable  replica counts (default 1 each)
//   current_version   a version id (default: the record id)
//
// Its requests (user.kesu.pin and user.kesu.availability-control) change
// these as the synchronising file system would: see WorkspaceState::pin and
// WorkspaceState::availability_control.

#include <nlohmann/json.hpp>
#include <string>

namespace workspace_sim {

// The user.kesu.availability document of a file with this state.
std::string availability_document(nlohmann::ordered_json const& state);

// Whether another durable copy of the file is proven: replicas known and at
// least one of them durable.
bool durable_copy_known(nlohmann::ordered_json const& settings);

}
