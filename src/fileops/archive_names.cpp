/*
 * String helpers for archive names: extensions and stems with ASCII-only case folding, and
 * splitting stored entry paths into components that cannot leave the extraction folder.
 */
#include "fileops/archive_names.h"

namespace files::fileops::archive_detail {

namespace {

    // Only ASCII letters are folded, so the bytes of multi-byte UTF-8 characters compare exactly.
    char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}

std::optional<std::string_view> name_extension(std::string_view name)
{
    auto dot = name.rfind('.');
    // ".." has its last dot at 1, not 0, so it needs its own check. "a." yields an empty
    // extension, and "a.tar.gz" yields "gz".
    if (dot == std::string_view::npos || dot == 0 || name == "..")
        return std::nullopt;
    return name.substr(dot + 1);
}

std::string_view name_stem(std::string_view name)
{
    auto extension = name_extension(name);
    if (!extension)
        return name;
    // "a.tar.gz" gives "a.tar".
    return name.substr(0, name.size() - extension->size() - 1);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

// "./a//b/" gives {"a","b"}. "a/../b" fails even though it stays inside. Only '/' separates
// components.
base::Result<std::vector<std::string>> sanitise_entry_path(std::string_view stored)
{
    if (stored.starts_with('/'))
        return base::fail("archive entry escapes its destination");
    std::vector<std::string> components;
    while (!stored.empty()) {
        auto slash = stored.find('/');
        std::string_view component = stored.substr(0, slash);
        stored = slash == std::string_view::npos ? std::string_view {} : stored.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
            return base::fail("archive entry escapes its destination");
        components.emplace_back(component);
    }
    if (components.empty())
        return base::fail("empty archive entry");
    return components;
}

std::string join_components(std::vector<std::string> const& components)
{
    std::string joined;
    for (auto const& component : components) {
        if (!joined.empty())
            joined += '/';
        joined += component;
    }
    return joined;
}

}
