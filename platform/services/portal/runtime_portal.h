#pragma once

// The runtime portal: the desktop hands the process descriptors of the
// services it may use, each under a name. The launcher opens them, leaves
// them open across exec, and names them in the environment variable
// KESU_PORTAL_FDS as a comma-separated list of name:number pairs, for
// example "kesu-fs:3,audio:4".
//
// The descriptors stay the portal's: the program asks for one by name,
// receives its number and works on a duplicate of it; it never closes or
// renumbers the portal's own descriptor.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portal {

inline constexpr char const* descriptors_variable = "KESU_PORTAL_FDS";

class RuntimePortal {
public:
    RuntimePortal() = default;
    // From the variable's text. Pairs without a name, without a number, with
    // a negative or non-numeric number, and repeated names after the first
    // are ignored.
    static RuntimePortal parse(std::string_view text);
    // From KESU_PORTAL_FDS; a portal without descriptors when it is unset.
    static RuntimePortal from_environment();

    // The descriptor named `name` when the portal has one; borrowed, never
    // to be closed. Whether it is still open shows when it is duplicated.
    std::optional<int> service_descriptor(std::string_view name) const;

private:
    std::vector<std::pair<std::string, int>> m_descriptors;
};

}
