#pragma once

// Reading a small configuration file whole, refusing one over a limit.

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace services::accounts::detail {

// The file's bytes; nothing when it does not exist. Fails for a file larger
// than `limit` bytes or one that cannot be read.
[[nodiscard]] base::Result<std::optional<std::string>> read_bounded_file(
    std::filesystem::path const& path, std::size_t limit);

}
