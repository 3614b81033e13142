#pragma once

// Path helpers shared by the places code: the text a path is shown as, and
// comparisons that look at components rather than bytes.

#include "base/white_space.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files::favorites {

// The path's text with invalid UTF-8 replaced.
std::string display_text(std::filesystem::path const& path);

// The last component when it names something ("/srv/a/" gives "a"); nullopt
// for "/", "..", and the empty path.
std::optional<std::filesystem::path> last_name(std::filesystem::path const& path);

// Typed paths are trimmed of Unicode white space by the one rule in base.
using base::trim_white_space;

}
