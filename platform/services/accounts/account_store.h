#pragma once

// The configured external accounts, in the order they were added. The store
// is a small JSON file under the accounts' configuration root; callers load
// it afresh for every operation so that a change made by another program
// applies at once. It never holds a password (see secret_vault.h).

#include "base/result.h"
#include "services/accounts/account_id.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace services::accounts {

// A setting's value as the store keeps it; values of other JSON types are
// dropped when the store is read.
using SettingValue = std::variant<bool, std::int64_t, std::string>;
using Settings = std::map<std::string, SettingValue>;

struct Account {
    AccountId id;
    // "webdav", "nextcloud" or a kind of another program's.
    std::string kind;
    std::string display_name;
    Settings settings;
    bool enabled { true };
};

// The setting `name` when it holds text; null otherwise.
std::string const* text_setting(Account const& account, std::string const& name);

inline constexpr std::size_t max_accounts = 1024;

class AccountStore {
public:
    // Reads `root`/accounts.json; a missing file is an empty store. Fails for
    // an unreadable, oversized (over 1 MiB) or malformed file. Records that
    // lack an id, a valid id or a kind are skipped, as are repeated ids.
    [[nodiscard]] static base::Result<AccountStore> load(std::filesystem::path const& root);

    std::vector<Account> const& accounts() const { return m_accounts; }
    Account const* get(AccountId const& id) const;

    // Fails when the id is taken or the store is full.
    [[nodiscard]] base::Result<void> add(Account account);
    bool remove(AccountId const& id);
    bool set_enabled(AccountId const& id, bool enabled);

    // Publishes the store atomically: readers see the old file or the new.
    [[nodiscard]] base::Result<void> save(std::filesystem::path const& root) const;

private:
    std::vector<Account> m_accounts;
};

std::filesystem::path account_store_file(std::filesystem::path const& root);

}
