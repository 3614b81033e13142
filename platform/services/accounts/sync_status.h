#pragma once

// The last known health of each external account, shared by every program
// of the desktop: the explorer reports the outcome of each remote request,
// the desktop's settings and the accounts command show it. The store is one
// small file under the configuration root, replaced atomically under a lock
// so that two reporters never lose each other's update.

#include "base/result.h"
#include "services/accounts/account_id.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

namespace services::accounts {

enum class AccountSyncState : std::uint8_t {
    Connecting = 0,
    Ready = 1,
    Offline = 2,
    SignInRequired = 3,
    NeedsAttention = 4,
};

class AccountSyncStatusStore {
public:
    // Reads `root`/sync-status.json; a missing file is an empty store, and
    // so is an unreadable or malformed one (the status is advisory).
    static AccountSyncStatusStore load(std::filesystem::path const& root);

    // The recorded state of the account, or nothing.
    std::optional<AccountSyncState> get(AccountId const& id) const;

private:
    std::map<std::string, AccountSyncState> m_states;
    friend class AccountSyncReporter;
};

// Records outcomes of requests for one configuration root. A failure to
// record is returned, never thrown; callers that only report may ignore it.
class AccountSyncReporter {
public:
    explicit AccountSyncReporter(std::filesystem::path root)
        : m_root(std::move(root))
    {
    }

    base::Result<void> succeeded(AccountId const& id) { return record(id, AccountSyncState::Ready); }
    base::Result<void> offline(AccountId const& id) { return record(id, AccountSyncState::Offline); }
    base::Result<void> needs_authentication(AccountId const& id)
    {
        return record(id, AccountSyncState::SignInRequired);
    }
    base::Result<void> failed(AccountId const& id) { return record(id, AccountSyncState::NeedsAttention); }

    // Sets the account's state; forget drops it (the account was removed).
    base::Result<void> record(AccountId const& id, AccountSyncState state);
    base::Result<void> forget(AccountId const& id);

private:
    base::Result<void> update(AccountId const& id, std::optional<AccountSyncState> state);

    std::filesystem::path m_root;
};

std::filesystem::path sync_status_file(std::filesystem::path const& root);

}
