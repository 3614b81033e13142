/*
 * Decides, per command, whether an item's availability record allows the command. The entry
 * overload takes the record from the entry's workspace data and the folder flag from is_dir.
 */
#include "availability/eligibility.h"

namespace files::availability {

bool eligible(BatchCommand command, bool is_folder, model::AvailabilityRecord const* record)
{
    // A missing record rules out every command.
    if (!record)
        return false;
    bool const pinned = record->policy == model::AvailabilityPolicy::Pinned;
    bool const idle = record->phase == model::TransferPhase::Idle;
    switch (command) {
    case BatchCommand::KeepOffline:
        return !pinned;
    case BatchCommand::UseAutomaticStorage:
        return pinned && !record->policy_inherited;
    case BatchCommand::RetryTransfer:
        // For example, an idle item that is Partial or NotResident qualifies; a queued or
        // downloading one does not.
        return idle && record->residency != model::ResidencyState::Resident;
    case BatchCommand::FreeLocalSpace:
        return !is_folder && !pinned && !record->policy_inherited && idle
            && record->residency != model::ResidencyState::NotResident;
    }
    return false;
}

bool eligible(BatchCommand command, model::Entry const& entry)
{
    auto const& record = entry.workspace().availability;
    return eligible(command, entry.is_dir, record ? &*record : nullptr);
}

}
