#pragma once

// Where the desktop keeps the configuration of external accounts:
// $XDG_CONFIG_HOME/kesu/accounts, or ~/.config/kesu/accounts when
// XDG_CONFIG_HOME is unset or not absolute. The folder holds the account
// store (accounts.json) and the shared sync status (sync-status.json); never
// a password.

#include "base/result.h"

#include <filesystem>

namespace services::accounts {

// Fails when neither XDG_CONFIG_HOME nor HOME is an absolute path.
[[nodiscard]] base::Result<std::filesystem::path> config_root();

}
