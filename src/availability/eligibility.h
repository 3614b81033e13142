#pragma once

// Which selected items an availability command acts on. An item without an
// availability record is never eligible: the file system has said nothing
// about it, so nothing may be asked of it either.

#include "model/entry.h"
#include "model/workspace_records.h"

#include <cstdint>

namespace files::availability {

enum class BatchCommand : std::uint8_t {
    KeepOffline,
    UseAutomaticStorage,
    RetryTransfer,
    FreeLocalSpace,
};

// Keep offline: the policy is automatic (files and folders).
// Use automatic storage: pinned by the item itself, not through its folder.
// Retry: no transfer running and not all of it stored here.
// Free local space: a file (never a folder) stored here at least in part,
// automatic by itself, with no transfer running.
bool eligible(BatchCommand command, bool is_folder, model::AvailabilityRecord const* record);
bool eligible(BatchCommand command, model::Entry const& entry);

}
