#include "model/listing.h"

#include "base/mime.h"
#include "base/unique_fd.h"
#include "model/display_name.h"
#include "model/folder_digest.h"
#include "model/workspace_metadata.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace files::model {

namespace {

    struct DirCloser {
        void operator()(DIR* dir) const { closedir(dir); }
    };

    // The item's type bits, or nothing when its status cannot be read; the
    // item joins the folder's digest either way.
    std::optional<mode_t> read_status(int folder_fd, char const* name, Entry& entry, FolderDigest& digest)
    {
        auto const item = digest.add_at(folder_fd, name);
        if (!item.status)
            return std::nullopt;
        auto const& status = *item.status;
        entry.is_dir = S_ISDIR(status.st_mode);
        entry.size = static_cast<std::uint64_t>(status.st_size);
        entry.modified = to_local_date_time(status.st_mtim.tv_sec, static_cast<std::uint32_t>(status.st_mtim.tv_nsec));
        entry.link = item.link;
        return status.st_mode & S_IFMT;
    }

    // The kernel keeps user attributes only on regular files and folders; a
    // link, device, socket or pipe answers every read with "no data".
    bool may_carry_user_attributes(std::optional<mode_t> type) { return !type || *type == S_IFREG || *type == S_IFDIR; }

    void describe(Entry& entry, std::string_view raw_name)
    {
        entry.name = display_name(raw_name);
        entry.mime = base::mime_for_name(raw_name);
    }

    // An item costs a status (and inside a workspace seven attribute reads),
    // each a system call that waits on the file system (on the synchronising
    // file system, on its daemon), so large folders spread their items over
    // a few threads, also on fewer cores. Small folders are not worth a
    // thread.
    constexpr std::size_t min_items_per_thread = 256;
    constexpr std::size_t max_threads = 4;
    constexpr std::size_t items_per_claim = 64;

    std::size_t reader_threads(std::size_t items)
    {
        return std::clamp<std::size_t>(items / min_items_per_thread, 1, max_threads);
    }

    // Describes every entry and reads its status and, with
    // WorkspaceMetadata::Read, its workspace fields. The entries' paths are
    // the folder's prefix followed by the name, so the name is a suffix of
    // the path, relative to the open folder. Stops early, leaving entries
    // undescribed, when `stop` is requested.
    void read_items(int folder_fd, std::size_t name_offset, std::span<Entry> entries, WorkspaceMetadata metadata,
        FolderDigest& digest, std::stop_token const& stop)
    {
        std::mutex digest_mutex;
        auto read_item = [&](int fd, Entry& entry, FolderDigest& own) {
            char const* name = entry.path.c_str() + name_offset;
            describe(entry, name);
            auto const type = read_status(fd, name, entry, own);
            if (metadata == WorkspaceMetadata::Read && may_carry_user_attributes(type))
                read_workspace_fields(ItemInFolder { fd, name, entry.path }, entry);
        };
        // Threads claim runs of entries until none are left; an exception
        // (only allocation can throw) is handed to the calling thread.
        std::atomic<std::size_t> next { 0 };
        std::exception_ptr failure;
        std::atomic<bool> failed { false };
        auto work = [&](int fd) {
            FolderDigest own;
            try {
                while (!failed.load(std::memory_order_relaxed) && !stop.stop_requested()) {
                    std::size_t const begin = next.fetch_add(items_per_claim, std::memory_order_relaxed);
                    if (begin >= entries.size())
                        break;
                    std::size_t const end = std::min(begin + items_per_claim, entries.size());
                    for (std::size_t i = begin; i < end; ++i)
                        read_item(fd, entries[i], own);
                }
                std::lock_guard lock(digest_mutex);
                digest.merge(own);
            } catch (...) {
                if (!failed.exchange(true))
                    failure = std::current_exception();
            }
        };
        // Each helper reads through a descriptor of its own: the kernel counts
        // every use of a descriptor shared between threads on the one open
        // file, and that count would travel between the cores for each read.
        auto help = [&] {
            base::UniqueFd own(openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            work(own.valid() ? own.get() : folder_fd);
        };
        std::vector<std::jthread> helpers;
        std::size_t const threads = reader_threads(entries.size());
        try {
            for (std::size_t i = 1; i < threads; ++i)
                helpers.emplace_back(help);
        } catch (std::system_error const&) {
            // Without more threads the calling one reads everything.
        }
        work(folder_fd);
        helpers.clear();
        if (failure)
            std::rethrow_exception(failure);
    }

    bool is_dot_or_dot_dot(char const* name)
    {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }

    // Skips empty components, which repeated or trailing separators produce.
    void skip_empty(std::filesystem::path::const_iterator& it, std::filesystem::path::const_iterator end)
    {
        while (it != end && it->empty())
            ++it;
    }

    bool is_same_or_below(std::filesystem::path const& path, std::filesystem::path const& root)
    {
        if (root.empty())
            return false;
        auto ip = path.begin();
        auto ir = root.begin();
        while (true) {
            skip_empty(ip, path.end());
            skip_empty(ir, root.end());
            if (ir == root.end())
                return true;
            if (ip == path.end() || ip->native() != ir->native())
                return false;
            ++ip;
            ++ir;
        }
    }

}

base::Result<FolderListing> read_directory(
    std::filesystem::path const& folder, WorkspaceMetadata metadata, std::stop_token stop)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return base::fail_last_errno();
    int const folder_fd = dirfd(dir.get());

    std::string prefix = folder.native();
    if (prefix.empty() || prefix.back() != '/')
        prefix.push_back('/');

    // The names first, packed into one buffer, so the entries are made once
    // at their final count: a growing list of entries would hold one and a
    // half copies of itself each time it grew.
    std::string names;
    std::vector<std::size_t> ends;
    while (true) {
        errno = 0;
        dirent const* item = readdir(dir.get());
        // A failing step ends the enumeration: readdir cannot resume past it,
        // and what was read so far is still a usable listing.
        if (!item)
            break;
        if (is_dot_or_dot_dot(item->d_name))
            continue;
        if (ends.size() % 256 == 255 && stop.stop_requested())
            return base::fail_errno(ECANCELED);
        names.append(item->d_name);
        ends.push_back(names.size());
    }

    FolderListing listing;
    auto& entries = listing.entries;
    entries.resize(ends.size());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (i % 256 == 255 && stop.stop_requested())
            return base::fail_errno(ECANCELED);
        std::string_view const raw_name = std::string_view(names).substr(begin, ends[i] - begin);
        begin = ends[i];
        std::string full_path;
        full_path.reserve(prefix.size() + raw_name.size());
        full_path.append(prefix).append(raw_name);
        entries[i].path = std::move(full_path);
    }
    names = {};
    ends = {};
    read_items(folder_fd, prefix.size(), entries, metadata, listing.digest, stop);
    if (stop.stop_requested())
        return base::fail_errno(ECANCELED);
    return listing;
}

base::Result<std::vector<Entry>> list_directory(std::filesystem::path const& folder, WorkspaceMetadata metadata)
{
    return std::move(TRY(read_directory(folder, metadata)).entries);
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
        if (is_dot_or_dot_dot(item->d_name))
            continue;
        if (++seen % 256 == 0 && stop.stop_requested())
            return base::fail_errno(ECANCELED);
        (void)digest.add_at(folder_fd, item->d_name);
    }
    return digest;
}

bool is_inside_roots(std::filesystem::path const& path, std::span<std::filesystem::path const> roots)
{
    return std::any_of(roots.begin(), roots.end(), [&](auto const& root) { return is_same_or_below(path, root); });
}

base::Result<FolderListing> read_location(
    std::filesystem::path const& folder, std::span<std::filesystem::path const> workspace_roots, std::stop_token stop)
{
    auto const metadata = is_inside_roots(folder, workspace_roots) ? WorkspaceMetadata::Read : WorkspaceMetadata::Skip;
    return read_directory(folder, metadata, std::move(stop));
}

base::Result<std::vector<Entry>> list_location(
    std::filesystem::path const& folder, std::span<std::filesystem::path const> workspace_roots)
{
    return std::move(TRY(read_location(folder, workspace_roots)).entries);
}

void hide_dot_entries(std::vector<Entry>& entries)
{
    std::erase_if(entries, [](Entry const& entry) { return entry.is_hidden(); });
}

}
