#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace files::remote {

// One item of a remote folder, as the server listed it.
struct RemoteEntry {
    // The item's URL as resolved against the account's root (at most 2048
    // characters); what later operations name the item by.
    std::string href;
    // The server's display name, else the last path segment (decoded when
    // that gives valid UTF-8); 1 to 255 characters.
    std::string name;
    bool is_dir { false };
    std::optional<std::uint64_t> size;
    std::optional<std::string> content_type;
    std::optional<std::string> etag;

    bool operator==(RemoteEntry const&) const = default;
};

inline constexpr std::size_t max_listing_entries = 512;
inline constexpr std::size_t listing_body_limit = 4194304;
inline constexpr std::size_t download_body_limit = 67108864;

}
