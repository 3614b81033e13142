#pragma once

// The service frame: a 4-byte big-endian payload length, then the payload.
// A payload holds 1 to 131072 bytes; a length outside that range is the
// peer's protocol failure and is refused before any payload byte is read or
// any buffer is sized by it.

#include "base/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace files::collaboration {

inline constexpr std::size_t max_frame_payload = 131072;
inline constexpr std::size_t frame_header_size = 4;

using FrameHeader = std::array<std::uint8_t, frame_header_size>;

[[nodiscard]] FrameHeader frame_header(std::uint32_t payload_length);

// The payload length a header announces, or nothing when it is 0 or above
// max_frame_payload.
[[nodiscard]] std::optional<std::uint32_t> announced_length(FrameHeader const& header);

// Blocking frame I/O on a stream socket, for the services' side of the
// conversation (the explorer's side is service_call). read_frame refuses a
// bad length before reading any payload byte; write_frame writes header and
// payload completely. Errors carry the OS error, or a text for a bad length
// or an early end.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> read_frame(int fd);
[[nodiscard]] base::Result<void> write_frame(int fd, std::span<std::uint8_t const> payload);
// Writes all of `bytes`, retrying short writes and interruptions.
[[nodiscard]] base::Result<void> write_all(int fd, std::span<std::uint8_t const> bytes);

}
