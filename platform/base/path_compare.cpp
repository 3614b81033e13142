/*
 * Walks path text one component at a time over a string_view, and compares paths by advancing two
 * walkers in step; only path_components copies the components out.
 */
#include "base/path_compare.h"

#include <algorithm>

namespace base {

PathComponents::PathComponents(std::string_view text)
    : m_rest(text)
    , m_rooted(!text.empty() && text.front() == '/')
{
}

std::optional<std::string_view> PathComponents::next()
{
    // A leading separator is reported once, as "/", before any name.
    if (m_rooted) {
        m_rooted = false;
        return std::string_view("/");
    }
    while (true) {
        while (!m_rest.empty() && m_rest.front() == '/')
            m_rest.remove_prefix(1);
        if (m_rest.empty())
            return std::nullopt;
        auto const end = std::min(m_rest.find('/'), m_rest.size());
        auto const component = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        // A "." is dropped and the loop reads on, so "a/./b" walks as "a/b".
        if (component != ".")
            return component;
    }
}

std::vector<std::filesystem::path> path_components(std::filesystem::path const& path)
{
    std::vector<std::filesystem::path> parts;
    PathComponents walk(path.native());
    while (auto component = walk.next())
        parts.emplace_back(*component);
    return parts;
}

bool same_path(std::string_view a, std::string_view b)
{
    PathComponents left(a);
    PathComponents right(b);
    while (true) {
        auto const l = left.next();
        auto const r = right.next();
        if (l != r)
            return false;
        if (!l)
            return true;
    }
}

bool is_within(std::filesystem::path const& inner, std::filesystem::path const& outer)
{
    PathComponents inside(inner.native());
    PathComponents container(outer.native());
    // Only the outer components drive the loop, and inner components left once they end are
    // ignored: "/a/b" is within "/a", and "/a" within itself.
    while (auto const part = container.next()) {
        if (inside.next() != part)
            return false;
    }
    return true;
}

}
