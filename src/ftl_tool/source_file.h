#pragma once

// Reading a catalogue file for the translator's tool: bounded before it is
// read in full, and checked to be UTF-8 before anything parses it.

#include "base/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace files::ftl_tool {

// Catalogue files above this size are refused unread.
inline constexpr std::size_t max_resource_bytes = 1024 * 1024;

// The whole text of a catalogue file. Fails with the operating system's
// error for a file that cannot be opened or read, and with a fixed text for
// a file over max_resource_bytes or one that is not UTF-8. Every error text
// starts with the path as given.
[[nodiscard]] base::Result<std::string> read_resource_file(std::string const& path);

}
