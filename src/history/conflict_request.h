#pragma once

// Resolving a conflict: the history control request that asks the file
// system to settle an open conflict with one of the four strategies, and
// the texts the explorer shows while and after it does.

#include "base/result.h"
#include "services/collab/collab_types.h"
#include "services/collab/uuid.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace files::history {

using collab::ConflictStrategy;

// "KeepCurrent", "UseOther", "KeepBoth", "Merge".
std::string_view strategy_name(ConflictStrategy strategy);
// The message shown while the strategy is applied.
std::string_view strategy_pending_message(ConflictStrategy strategy);
// The message shown once a resolution has been accepted.
inline constexpr char resolution_success_message[] = "files-conflict-resolved-signed";

struct ResolveConflict {
    collab::Uuid conflict_id;
    ConflictStrategy strategy { ConflictStrategy::KeepCurrent };
    // The version the strategy refers to: the one kept, used or merged in.
    collab::Uuid version_id;
    bool operator==(ResolveConflict const&) const = default;
};

// The compact JSON request; a message id when it cannot be made or is
// longer than the request bound.
[[nodiscard]] std::expected<std::string, std::string_view> encode_resolve_request(ResolveConflict const& request);

// Writes the request to the file's history control attribute. Fails with
// the text to show (in the interface language).
[[nodiscard]] base::Result<void> resolve_conflict(std::filesystem::path const& path, ResolveConflict const& request);

}
