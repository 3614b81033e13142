/*
 * Turns paths into display text, replacing invalid UTF-8, and finds a path's last named component
 * from its list of components.
 */
#include "favorites/path_text.h"

#include "base/path_compare.h"
#include "base/utf8.h"

#include <vector>

namespace files::favorites {

std::string display_text(std::filesystem::path const& path) { return base::lossy_utf8(path.native()); }

std::optional<std::filesystem::path> last_name(std::filesystem::path const& path)
{
    auto parts = base::path_components(path);
    if (parts.empty())
        return std::nullopt;
    auto const& last = parts.back();
    // A last component that is ".." or the root directory names nothing.
    if (last == ".." || last == path.root_directory())
        return std::nullopt;
    return last;
}

}
