#pragma once

// Breaking a name over a few lines, as the grid shows it under its icon.

#include "views/middle_ellipsis.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace files::views {

// The name in at most `max_lines` lines, each no wider than `max_width`.
// A line ends after the last space, "-" or "_" that fits, else before the
// last "." that fits (so an extension stays whole), else between characters.
// Spaces at a line's end are dropped. When the name needs more lines than
// allowed, the last line holds the rest shortened from its middle, so the
// extension stays readable. Nothing for an empty name, a width that is not
// positive or no lines.
std::vector<std::string> wrap_name(
    std::string_view name, double max_width, std::size_t max_lines, MeasureText const& measure);

}
