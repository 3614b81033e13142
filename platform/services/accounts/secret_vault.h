#pragma once

// Account passwords in the desktop's Secret Service (the session's
// org.freedesktop.secrets provider, such as GNOME Keyring), through
// libsecret. Each password is one item of the default collection carrying
// the attribute "account-id"; nothing of it is ever written to a file of
// ours. Calls block on D-Bus and may wait for the keyring to be unlocked.

#include "base/result.h"
#include "services/accounts/account_id.h"
#include "services/accounts/secret.h"

#include <optional>

namespace services::accounts {

class SecretVault {
public:
    // Connects to the Secret Service of the session bus; fails with a text
    // saying why when there is none.
    [[nodiscard]] static base::Result<SecretVault> open();

    // The account's password, nothing when none is stored.
    [[nodiscard]] base::Result<std::optional<Secret>> get(AccountId const& id) const;
    // Stores or replaces the account's password; `label` names the item in
    // keyring managers.
    [[nodiscard]] base::Result<void> store(AccountId const& id, Secret const& secret, std::string const& label) const;
    // Removes the account's password; true when there was one.
    [[nodiscard]] base::Result<bool> remove(AccountId const& id) const;

private:
    SecretVault() = default;
};

}
