#pragma once

// The sharing items of a file's context menu: whom and how it can be shared
// with, the sharing sheet, and one revocation per active grant. Which of
// them the menu shows at all (a collaborative file whose workspace has a
// share service) is the menu's decision.

#include "collab/trusted_identities.h"
#include "model/workspace_records.h"
#include "sharing/share_request.h"

#include <optional>
#include <string>
#include <vector>

namespace files::sharing {

// The people offered: the first 16 in directory order with a certified
// device.
inline constexpr std::size_t max_offered_people = 16;

struct ShareMenuItem {
    std::string label;
    // Nothing for the item that opens the sharing sheet.
    std::optional<ShareChange> change;
    bool operator==(ShareMenuItem const&) const = default;
};

// Per offered person "Share with" and the eight person composers (View,
// Edit; Day, Week, Month, Never); then the one-time link and the twelve link
// composers (View, Edit; Day, Week, Month; one use, 10 uses).
std::vector<ShareMenuItem> share_offers(collaboration::TrustedIdentities const& people);

// "Sharing and Access" (when the file has a share projection), then, when
// the share service is reachable, one revocation per active grant.
std::vector<ShareMenuItem> grant_items(
    model::ShareSummary const* summary, collaboration::TrustedIdentities const& people, bool service_reachable);

}
