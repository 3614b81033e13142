#pragma once

// What the explorer holds of remote file accounts between operations.

#include "remote/remote_entry.h"
#include "remote/remote_summary.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace files::remote {

struct RemoteAccountsState {
    // The accounts' configuration root; none offers no account.
    std::optional<std::filesystem::path> config_root;
    // Each account's last successful browse, by account id; an account has
    // no entry until it is browsed, and loses it when a change succeeds.
    std::map<std::string, std::vector<RemoteEntry>> listings;
    // The account of the operation under way.
    std::optional<std::string> running;
    // Offered instead of the live store while demonstration fixtures are
    // loaded (screenshot scenes).
    std::optional<std::vector<RemoteAccountSummary>> demonstration_accounts;
};

}
