#pragma once

// Where the share service of a workspace file listens: the workspace root
// publishes the service's socket path in its `user.kesu.share-control`
// attribute.

#include <filesystem>
#include <optional>
#include <vector>

namespace files::collaboration {

// The largest share-control value taken.
inline constexpr std::size_t max_share_control_size = 4096;

// The socket path for `file`: the root containing it (the deepest, compared
// by whole components; the later of equally deep ones) is asked for its
// share-control value, which must be 1 to 4096 bytes of UTF-8 forming an
// absolute path. Nothing when there is no such root or value.
std::optional<std::filesystem::path> share_service_endpoint(
    std::filesystem::path const& file, std::vector<std::filesystem::path> const& roots);

}
