/*
 * Splits names into stem and extension, builds the numbered candidate names tried at a
 * destination, and takes paths apart into last component and parent.
 */
#include "fileops/name_allocation.h"

#include "base/path_compare.h"
#include "base/utf8.h"

#include <algorithm>
#include <vector>

namespace files::fileops {

std::string path_text(std::filesystem::path const& path) { return lossy_utf8(path.native()); }

DestinationName split_name(std::string name)
{
    DestinationName result;
    auto dot = name.rfind('.');
    // dot == 0 keeps ".profile" whole; "a.tar.gz" splits into "a.tar" and "gz"; "a." gives an
    // empty but present extension, so attempt 2 is "a 2.".
    if (dot == std::string::npos || dot == 0) {
        result.stem = name;
    } else {
        result.stem = name.substr(0, dot);
        result.extension = name.substr(dot + 1);
    }
    result.name = std::move(name);
    return result;
}

std::string candidate_name(DestinationName const& name, int attempt)
{
    // Attempts below 1 also give the name itself; "Budget.ods" at attempt 3 is "Budget 3.ods".
    if (attempt <= 1)
        return name.name;
    auto candidate = name.stem + " " + std::to_string(attempt);
    if (name.extension)
        candidate += "." + *name.extension;
    return candidate;
}

std::optional<std::filesystem::path> last_component(std::filesystem::path const& path)
{
    auto parts = base::path_components(path);
    if (parts.empty() || parts.back() == "/" || parts.back() == "..")
        return std::nullopt;
    return parts.back();
}

std::optional<std::filesystem::path> parent_folder(std::filesystem::path const& path)
{
    auto parts = base::path_components(path);
    if (parts.empty() || (parts.size() == 1 && parts.front() == "/"))
        return std::nullopt;
    parts.pop_back();
    // A lone component's parent is the current folder.
    if (parts.empty())
        return std::filesystem::path(".");
    std::filesystem::path parent;
    for (auto const& part : parts)
        parent /= part;
    return parent;
}

}
