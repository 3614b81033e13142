#pragma once

// The one share job: a service call on a thread of its own that leaves its
// outcome in a result slot, and what the explorer makes of that outcome.
// Only one job exists at a time; the explorer polls the slot on every pass
// and applies the outcome on the interface thread.

#include "base/result_slot.h"
#include "collab/service_call.h"
#include "collab/trusted_identities.h"
#include "sharing/share_request.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace files::sharing {

struct ShareJobOutcome {
    ShareJobKind kind { ShareJobKind::OneTimeLink };
    std::filesystem::path file;
    // The answer the request expects, or why there is none.
    collaboration::ServiceResult<collaboration::ShareResponse> answer;
};

using ShareJobSlot = base::ResultSlot<ShareJobOutcome>;

struct ShareJob {
    std::shared_ptr<ShareJobSlot> slot;
    // The job finishes the effect of a desktop invocation when it ends.
    bool answers_effect { false };
};

// The sharing feature's state in the explorer.
struct SharingState {
    // Reserved from the start of a job until its outcome is applied.
    std::optional<ShareJob> job;
};

// Starts the call on its own thread; filling the slot calls `wake`. The
// thread holds the slot, so an explorer closed meanwhile leaves it a place
// to write.
ShareJob start_share_job(PreparedShare prepared, std::function<void()> wake);

// What a finished job shows.
struct ShareJobResult {
    bool succeeded { false };
    // The status notice: what was done, or the failure.
    std::string notice;
    // The link to put on the desktop clipboard.
    std::optional<std::string> link;
};

// The person in a ShareCreated is named from `people` by the returned key.
ShareJobResult describe_outcome(ShareJobOutcome const& outcome, collaboration::TrustedIdentities const& people);

}
