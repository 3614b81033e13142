/*
 * Picks the accounts configuration folder from the environment.
 */
#include "services/accounts/config_root.h"

#include <cstdlib>

namespace services::accounts {

base::Result<std::filesystem::path> config_root()
{
    // Only a value starting with '/' counts, so an empty or relative XDG_CONFIG_HOME falls back to
    // HOME.
    if (char const* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "kesu" / "accounts";
    if (char const* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config" / "kesu" / "accounts";
    return base::fail("the accounts configuration folder is unknown: HOME is not set");
}

}
