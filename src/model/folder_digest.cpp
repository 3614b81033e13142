/*
 * Builds an order-independent fingerprint of a folder's listing. Each item's name, link kind and,
 * when its status could be read, inode, mode, size and modification and change times are hashed
 * with a keyed short hash; the hashes are folded into a sum, an xor of mixed hashes and a count.
 * Since every fold is order-free, items can be added in any order, and digests of parts of a
 * folder merge into the same digest as adding every item to one. The key is random per process, so
 * digests compare only within one run.
 */
#include "model/folder_digest.h"

#include <array>
#include <cstring>

#include <fcntl.h>
#include <sodium.h>

namespace files::model {

namespace {

    using Key = std::array<unsigned char, crypto_shorthash_KEYBYTES>;

    Key const& process_key()
    {
        // Made once, on first use, from random bytes; if libsodium cannot be initialised the
        // process aborts.
        static Key const key = [] {
            Key made {};
            if (sodium_init() < 0)
                std::abort();
            randombytes_buf(made.data(), made.size());
            return made;
        }();
        return key;
    }

    template<typename T> void append(std::string& bytes, T value)
    {
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        bytes.append(raw, sizeof value);
    }

    std::uint64_t item_hash(std::string_view name, struct stat const* status, LinkKind link)
    {
        // Reused per thread, so hashing each item does not allocate once the buffer has grown.
        thread_local std::string bytes;
        bytes.clear();
        // The length goes first, so a name's bytes can never be read as the start of the fields
        // that follow it.
        append(bytes, static_cast<std::uint64_t>(name.size()));
        bytes.append(name);
        // An item whose status could not be read is hashed by its name and link kind alone.
        if (status) {
            append(bytes, static_cast<std::uint64_t>(status->st_ino));
            append(bytes, static_cast<std::uint32_t>(status->st_mode));
            append(bytes, static_cast<std::int64_t>(status->st_size));
            append(bytes, static_cast<std::int64_t>(status->st_mtim.tv_sec));
            append(bytes, static_cast<std::int64_t>(status->st_mtim.tv_nsec));
            append(bytes, static_cast<std::int64_t>(status->st_ctim.tv_sec));
            append(bytes, static_cast<std::int64_t>(status->st_ctim.tv_nsec));
        }
        append(bytes, static_cast<std::uint8_t>(link));
        std::array<unsigned char, crypto_shorthash_BYTES> out {};
        crypto_shorthash(
            out.data(), reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), process_key().data());
        std::uint64_t hash = 0;
        std::memcpy(&hash, out.data(), sizeof hash);
        return hash;
    }

}

void FolderDigest::add(std::string_view name, struct stat const* status, LinkKind link)
{
    std::uint64_t const hash = item_hash(name, status, link);
    // Two order-free combinations: a sum alone would let two changes that
    // cancel out go unseen.
    m_sum += hash;
    m_mixed ^= hash * 0x9E3779B97F4A7C15ULL + (hash >> 29);
    ++m_count;
}

void FolderDigest::merge(FolderDigest const& other)
{
    // Folding like this gives the same digest as adding the other's items here one by one.
    m_sum += other.m_sum;
    m_mixed ^= other.m_mixed;
    m_count += other.m_count;
}

FolderDigest::ItemStatus FolderDigest::add_at(int folder_fd, char const* name)
{
    ItemStatus item;
    struct stat status { };
    // A failed status still counts the item by name, and the item is returned with no status and
    // LinkKind::None.
    if (fstatat(folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        add(name, nullptr, LinkKind::None);
        return item;
    }
    // Only links pay for a second status: the target's kind.
    if (S_ISLNK(status.st_mode)) {
        struct stat target { };
        // This second fstatat follows the link; failing to reach the target marks it Broken.
        if (fstatat(folder_fd, name, &target, 0) != 0)
            item.link = LinkKind::Broken;
        else
            item.link = S_ISDIR(target.st_mode) ? LinkKind::ToFolder : LinkKind::ToOther;
    }
    add(name, &status, item.link);
    item.status = status;
    return item;
}

}
