/*
 * Parses the launcher's name:number list once into ordered pairs, which service_descriptor then
 * scans by name; from_environment hands the variable's text to parse.
 */
#include "services/portal/runtime_portal.h"

#include <charconv>
#include <cstdlib>

namespace portal {

RuntimePortal RuntimePortal::parse(std::string_view text)
{
    RuntimePortal portal;
    while (!text.empty()) {
        auto const end = text.find(',');
        std::string_view const pair = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The last colon does the split, so "a:b:3" names "a:b" with 3. A pair with an empty name,
        // or with no colon at all (as between ",,"), is skipped.
        auto const colon = pair.rfind(':');
        if (colon == std::string_view::npos || colon == 0)
            continue;
        std::string_view const name = pair.substr(0, colon);
        std::string_view const number = pair.substr(colon + 1);
        int fd = -1;
        auto const [rest, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
        // "-1" parses but fails the sign test, and "3x" stops short of the end. Spaces are not
        // trimmed, so " audio:4" is named " audio".
        if (error != std::errc() || rest != number.data() + number.size() || number.empty() || fd < 0)
            continue;
        bool known = false;
        for (auto const& [known_name, known_fd] : portal.m_descriptors)
            known = known || known_name == name;
        if (!known)
            portal.m_descriptors.emplace_back(std::string(name), fd);
    }
    return portal;
}

RuntimePortal RuntimePortal::from_environment()
{
    char const* text = std::getenv(descriptors_variable);
    return text ? parse(text) : RuntimePortal();
}

std::optional<int> RuntimePortal::service_descriptor(std::string_view name) const
{
    for (auto const& [known_name, fd] : m_descriptors) {
        if (known_name == name)
            return fd;
    }
    return std::nullopt;
}

}
