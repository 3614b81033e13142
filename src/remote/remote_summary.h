#pragma once

// The remote accounts the explorer offers, as it shows them: rebuilt from
// the account store and the sync status whenever they are needed, never
// kept. These checks only decide what is offered; an operation resolves the
// account again with the full rules of remote_client.h.

#include "remote/remote_client.h"
#include "services/accounts/account_store.h"
#include "services/accounts/sync_status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files::remote {

enum class AccountStatus : std::uint8_t {
    Disabled = 0,
    NotChecked = 1,
    Connecting = 2,
    Ready = 3,
    Offline = 4,
    SignInRequired = 5,
    NeedsAttention = 6,
};

struct RemoteAccountSummary {
    std::string account_id;
    // The trimmed display name, at most 120 characters, or the kind's name.
    std::string label;
    // The server's authority (host and port), ASCII letters in lower case.
    std::string host;
    AccountKind kind { AccountKind::WebDav };
    AccountStatus status { AccountStatus::NotChecked };

    bool operator==(RemoteAccountSummary const&) const = default;
};

inline constexpr std::size_t max_offered_accounts = 64;
inline constexpr std::size_t max_label_characters = 120;

// "WebDAV" or "Nextcloud".
std::string_view kind_name(AccountKind kind);
// "Disabled", "Not checked yet", … and the status's full sentence.
std::string_view status_label(AccountStatus status);
std::string_view status_text(AccountStatus status);

// The offered accounts in store order, at most 64.
std::vector<RemoteAccountSummary> summarize_accounts(
    services::accounts::AccountStore const& store, services::accounts::AccountSyncStatusStore const& statuses);

// The same, read from the configuration root; an unreadable store offers
// nothing.
std::vector<RemoteAccountSummary> remote_account_summaries(std::filesystem::path const& config_root);

}
