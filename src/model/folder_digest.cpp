#include "model/folder_digest.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>

namespace files::model {

namespace {

    using Key = std::array<unsigned char, crypto_shorthash_KEYBYTES>;

    Key const& process_key()
    {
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
        thread_local std::string bytes;
        bytes.clear();
        append(bytes, static_cast<std::uint64_t>(name.size()));
        bytes.append(name);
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

    struct DirCloser {
        void operator()(DIR* dir) const { closedir(dir); }
    };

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
    m_sum += other.m_sum;
    m_mixed ^= other.m_mixed;
    m_count += other.m_count;
}

LinkKind link_kind_at(int folder_fd, char const* name, struct stat const& status)
{
    if (!S_ISLNK(status.st_mode))
        return LinkKind::None;
    struct stat target { };
    if (fstatat(folder_fd, name, &target, 0) != 0)
        return LinkKind::Broken;
    return S_ISDIR(target.st_mode) ? LinkKind::ToFolder : LinkKind::ToOther;
}

base::Result<FolderDigest> folder_digest(std::filesystem::path const& folder, std::stop_token stop)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return base::fail_last_errno();
    int const folder_fd = dirfd(dir.get());
    FolderDigest digest;
    std::size_t seen = 0;
    while (dirent const* item = readdir(dir.get())) {
        char const* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (++seen % 256 == 0 && stop.stop_requested())
            return base::fail_errno(ECANCELED);
        struct stat status { };
        if (fstatat(folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            digest.add(name, nullptr, LinkKind::None);
            continue;
        }
        digest.add(name, &status, link_kind_at(folder_fd, name, status));
    }
    return digest;
}

}
