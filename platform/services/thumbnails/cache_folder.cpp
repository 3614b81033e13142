/*
 * Picks the thumbnail cache folder, preferring one created inside the configuration folder and
 * otherwise naming one under the temporary folder.
 */
#include "services/thumbnails/cache_folder.h"

#include <system_error>

namespace services {

std::filesystem::path thumbnail_cache_folder(
    std::optional<std::filesystem::path> const& config_folder, std::filesystem::path const& temporary_folder)
{
    if (config_folder) {
        auto folder = *config_folder / "thumbnails";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // Any failure to create it or confirm it as a folder falls back to the temporary folder.
        if (!error && std::filesystem::is_directory(folder, error))
            return folder;
    }
    return temporary_folder / "kesu-file-explorer-thumbnails";
}

std::filesystem::path thumbnail_cache_folder(std::optional<std::filesystem::path> const& config_folder)
{
    std::error_code error;
    auto temporary = std::filesystem::temp_directory_path(error);
    if (error)
        temporary = "/tmp";
    return thumbnail_cache_folder(config_folder, temporary);
}

}
