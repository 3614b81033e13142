#pragma once

// Lexical path comparison: two paths name the same place when their
// components are equal. Repeated separators, "." components and a trailing
// separator make no difference; ".." and symbolic links are not resolved, and
// a leading separator is a component of its own, so "/a" and "a" differ.

#include <concepts>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace base {

// Walks the components of a path text in order, without allocating.
class PathComponents {
public:
    explicit PathComponents(std::string_view text);
    std::optional<std::string_view> next();

private:
    std::string_view m_rest;
    bool m_rooted;
};

[[nodiscard]] std::vector<std::filesystem::path> path_components(std::filesystem::path const& path);

[[nodiscard]] bool same_path(std::string_view a, std::string_view b);
// For two std::filesystem::path values; a template so that strings and
// literals pick the overload above instead of being ambiguous.
template<std::same_as<std::filesystem::path> Path> [[nodiscard]] bool same_path(Path const& a, Path const& b)
{
    return same_path(std::string_view(a.native()), std::string_view(b.native()));
}

// True when `inner` is `outer` or lies below it.
[[nodiscard]] bool is_within(std::filesystem::path const& inner, std::filesystem::path const& outer);

}
