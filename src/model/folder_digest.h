#pragma once

// A short digest of what a listing of a folder shows, so a periodic re-read
// can tell an unchanged folder without building a second listing.

#include "base/result.h"
#include "model/entry.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string_view>

#include <sys/stat.h>

namespace files::model {

// Per item: its name, inode, type and mode, size, modification and change
// times, and for a link the kind of its target. The change time moves with
// every attribute write on a local file system; a synchronising file system
// can change what its attributes say without it, so workspace folders are
// not judged by a digest. Items are
// combined without regard to order; the hash is keyed per process, so a
// name cannot be chosen to collide with another.
class FolderDigest {
public:
    // An item whose status could not be read passes no status.
    void add(std::string_view name, struct stat const* status, LinkKind link);
    void merge(FolderDigest const& other);
    bool operator==(FolderDigest const&) const = default;

private:
    std::uint64_t m_sum { 0 };
    std::uint64_t m_mixed { 0 };
    std::uint64_t m_count { 0 };
};

// The link kind listings show for an item with this status ("None" for
// anything but a link); follows the link for its target's kind.
LinkKind link_kind_at(int folder_fd, char const* name, struct stat const& status);

// Reads the folder's items and their status only, as a listing would, and
// digests them without keeping any. Fails when the folder cannot be opened,
// and with ECANCELED when `stop` is requested.
[[nodiscard]] base::Result<FolderDigest> folder_digest(std::filesystem::path const& folder, std::stop_token stop = {});

}
