#pragma once

// Why a remote file operation failed: one code per cause, each with the
// fixed English text the explorer shows and hands to the invoker.

#include <cstdint>
#include <expected>
#include <string_view>

namespace files::remote {

enum class RemoteError : std::uint8_t {
    Unavailable = 0,
    SignInRequired = 1,
    Offline = 2,
    NeedsAttention = 3,
    RedirectRefused = 4,
    InvalidResponse = 5,
    TooLarge = 6,
    Changed = 7,
    Failed = 8,
};

std::string_view remote_error_text(RemoteError error);
inline int remote_error_code(RemoteError error) { return static_cast<int>(error); }

template<typename T> using RemoteResult = std::expected<T, RemoteError>;

inline std::unexpected<RemoteError> remote_failure(RemoteError error) { return std::unexpected(error); }

}
