/*
 * Finds the explorer's home and configuration folders by handing off to the user-directory
 * service's lookups, without checking that either folder exists.
 */
#include "favorites/locations.h"

#include "services/user_dirs/home.h"

namespace files::favorites {

std::optional<std::filesystem::path> home_folder() { return services::user_home(); }

std::optional<std::filesystem::path> config_folder()
{
    auto base = services::xdg_config_home(services::platform_home());
    if (!base)
        return std::nullopt;
    return *base / "kesu-files";
}

}
