#pragma once

// One message of the request channel: a 4-byte big-endian length, then that
// many bytes of UTF-8 JSON. A length of 0 or above max_channel_message is the
// peer's protocol failure and is refused before any of the message is read.
// Blocking; both the channel and the services that answer it use these.

#include "base/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace services {

inline constexpr std::size_t max_channel_message = 131072;

// Nothing at a clean end of stream between messages.
[[nodiscard]] base::Result<std::optional<std::string>> read_channel_message(int fd);
[[nodiscard]] base::Result<void> write_channel_message(int fd, std::string_view message);

}
