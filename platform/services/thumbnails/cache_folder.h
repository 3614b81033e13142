#pragma once

// Where the thumbnail cache lives: "thumbnails" in the explorer's
// configuration folder, or "kesu-file-explorer-thumbnails" in the temporary
// folder when there is no configuration folder or the cache cannot be
// created in it (a read-only home, a file in the way).

#include <filesystem>
#include <optional>

namespace services {

// Creates the folder in the configuration folder (with any missing parents)
// and answers it, or answers the temporary one without creating it; the
// service creates that one when it first writes.
[[nodiscard]] std::filesystem::path thumbnail_cache_folder(
    std::optional<std::filesystem::path> const& config_folder, std::filesystem::path const& temporary_folder);

// As above with the system's temporary folder (TMPDIR, else /tmp).
[[nodiscard]] std::filesystem::path thumbnail_cache_folder(std::optional<std::filesystem::path> const& config_folder);

}
