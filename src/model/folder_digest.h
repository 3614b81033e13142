#pragma once

// A short digest of what a listing of a folder shows, so a periodic re-read
// can tell an unchanged folder without building a second listing.

#include "model/entry.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace files::model {

// Per item: its name, inode, type and mode, size, modification and change
// times, and for a link the kind of its target. Items are combined without
// regard to order; the hash is keyed per process, so a name cannot be
// chosen to collide with another. The change time moves with every
// attribute write on a local file system; a synchronising file system can
// change what its attributes say without it, so workspace folders are not
// judged by a digest.
class FolderDigest {
public:
    // An item's status, not following a link, and for a link the kind of
    // its target; no status when it cannot be read.
    struct ItemStatus {
        std::optional<struct stat> status;
        LinkKind link { LinkKind::None };
    };

    // Reads the status of the item `name` in the open folder and adds the
    // item, whether or not its status could be read.
    ItemStatus add_at(int folder_fd, char const* name);
    // An item whose status could not be read passes no status.
    void add(std::string_view name, struct stat const* status, LinkKind link);
    void merge(FolderDigest const& other);
    bool operator==(FolderDigest const&) const = default;

private:
    std::uint64_t m_sum { 0 };
    std::uint64_t m_mixed { 0 };
    std::uint64_t m_count { 0 };
};

}
