/*
 * Extracts an archive into a new folder so that the destination appears complete or not at all. It
 * reserves a hidden sibling folder named after the destination and opens it as a directory
 * descriptor. Every folder and file entry that ArchiveReader yields is then written relative to
 * that descriptor, and the folder is renamed onto the destination without replacing anything.
 * TemporaryFolder owns the descriptor and deletes the half-filled folder on every early return.
 * Only a successful rename marks it published, so that it stays. The result lists the relative
 * paths of the written files in archive order.
 */
#include "fileops/archive.h"
#include "fileops/archive_reader.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_set>

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::fileops {

using namespace archive_detail;

namespace {

    constexpr int max_temporary_attempts = 1000;

    bool exists_without_following(std::filesystem::path const& path)
    {
        struct stat status { };
        // lstat keeps a dangling link counted as present. Any error other than ENOENT, such as
        // EACCES, also counts as present, so a path that cannot be checked is never claimed as
        // free.
        return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
    }

    // The extraction folder while it is being filled: removed with everything in
    // it unless the extraction was published.
    class TemporaryFolder {
    public:
        explicit TemporaryFolder(std::filesystem::path path)
            : m_path(std::move(path))
        {
        }
        // The descriptor is closed before the tree is removed. A failed removal can only be
        // logged, because a destructor has no way to report it.
        ~TemporaryFolder()
        {
            if (m_fd >= 0)
                ::close(m_fd);
            if (m_published)
                return;
            std::error_code error;
            std::filesystem::remove_all(m_path, error);
            if (error)
                spdlog::warn(
                    "archive: could not remove temporary folder path={} error={}", m_path.string(), error.message());
        }
        TemporaryFolder(TemporaryFolder const&) = delete;
        TemporaryFolder& operator=(TemporaryFolder const&) = delete;

        std::filesystem::path const& path() const { return m_path; }
        int fd() const { return m_fd; }
        void set_fd(int fd) { m_fd = fd; }
        void mark_published() { m_published = true; }

    private:
        std::filesystem::path m_path;
        int m_fd { -1 };
        bool m_published { false };
    };

    base::Result<std::filesystem::path> reserve_temporary_path(
        std::filesystem::path const& parent, std::string const& name)
    {
        // For example, name "photos" in process 4242 gives ".photos.extracting-4242-0", then "-1",
        // and so on. The leading dot hides the folder, and the pid keeps concurrent processes
        // apart. This only checks for existence; the later mkdir reports any race.
        std::string prefix = "." + name + ".extracting-" + std::to_string(::getpid()) + "-";
        for (int i = 0; i < max_temporary_attempts; ++i) {
            auto candidate = parent / (prefix + std::to_string(i));
            if (!exists_without_following(candidate))
                return candidate;
        }
        return base::fail("could not reserve a temporary extraction folder");
    }

    // Creates folders below the extraction root, remembering those already made
    // so that entries of one folder cost one lookup rather than a walk each.
    class FolderMaker {
    public:
        explicit FolderMaker(int root_fd)
            : m_root_fd(root_fd)
        {
        }

        // Makes the first `count` components as nested folders. For a file entry, `count` is one
        // less, so only its parents are made. Components {"a","b","c"} with count 2 make "a" and
        // then "a/b". The set is keyed by the joined prefix.
        base::Result<void> make(std::vector<std::string> const& components, std::size_t count)
        {
            std::string prefix;
            for (std::size_t i = 0; i < count; ++i) {
                if (!prefix.empty())
                    prefix += '/';
                prefix += components[i];
                if (m_made.contains(prefix))
                    continue;
                TRY_VOID(make_one(prefix));
                m_made.insert(prefix);
            }
            return {};
        }

    private:
        base::Result<void> make_one(std::string const& relative)
        {
            // The mode 0777 is reduced by the umask. On EEXIST, the existing name is inspected
            // without following links, so only a real folder is reused. A file or link at that
            // name fails with ENOTDIR.
            if (::mkdirat(m_root_fd, relative.c_str(), 0777) == 0)
                return {};
            if (errno != EEXIST)
                return base::fail_errno(errno, relative);
            struct stat status { };
            if (::fstatat(m_root_fd, relative.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return base::fail_errno(errno, relative);
            if (!S_ISDIR(status.st_mode))
                return base::fail_errno(ENOTDIR, relative);
            return {};
        }

        int m_root_fd;
        std::unordered_set<std::string> m_made;
    };

    base::Result<void> write_file(ArchiveReader& reader, int root_fd, ReadEntry const& entry)
    {
        // O_EXCL makes a duplicate entry name fail with EEXIST rather than overwrite the earlier
        // file. O_NOFOLLOW refuses a link at the final name. Its parents were made or checked by
        // FolderMaker.
        int fd = ::openat(
            root_fd, entry.relative_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return base::fail_errno(errno, entry.relative_path);
        auto copied = reader.copy_data(fd, entry);
        // A close error is reported only when the copy succeeded; otherwise the copy's own failure
        // is returned.
        if (::close(fd) != 0 && copied)
            return base::fail_errno(errno, entry.relative_path);
        return copied;
    }

    base::Result<std::vector<std::string>> extract_entries(ArchiveReader& reader, int root_fd)
    {
        FolderMaker folders(root_fd);
        std::vector<std::string> files;
        bool made_folder = false;
        // Entries must be consumed in order: write_file reads the current entry's data before next
        // moves on. An empty optional ends the loop.
        while (auto entry = TRY(reader.next())) {
            switch (entry->kind) {
            case EntryKind::Folder:
                TRY_VOID(folders.make(entry->components, entry->components.size()));
                made_folder = true;
                break;
            case EntryKind::File:
                // components is never empty, because sanitise_entry_path fails on an empty path,
                // so size() - 1 cannot wrap.
                TRY_VOID(folders.make(entry->components, entry->components.size() - 1));
                TRY_VOID(write_file(reader, root_fd, *entry));
                files.push_back(std::move(entry->relative_path));
                break;
            case EntryKind::Other:
                break;
            }
        }
        // Only links, devices and the like: an empty folder would say that
        // something was extracted.
        if (files.empty() && !made_folder)
            return base::fail("nothing in the archive could be extracted");
        return files;
    }

    struct DestinationParts {
        std::filesystem::path parent;
        std::string name;
    };

    // Splits the destination into parent and name and creates missing parents first. For example,
    // "out/x" gives "out" and "x", a bare "x" gets parent ".", and "/" fails.
    base::Result<DestinationParts> split_destination(std::filesystem::path const& destination)
    {
        if (destination.empty() || destination == destination.root_path())
            return base::fail("destination has no parent");
        auto parent = destination.parent_path();
        if (parent.empty())
            parent = ".";
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error)
            return base::fail_errno(error.value(), parent.string());
        auto name = destination.filename().string();
        if (name.empty() || name == "." || name == "..")
            return base::fail("destination has no name");
        return DestinationParts { parent, name };
    }

}

base::Result<std::vector<std::string>> extract_archive(
    std::filesystem::path const& archive_path, std::filesystem::path const& destination)
{
    // Checked first to fail before any work. RENAME_NOREPLACE repeats the check at the end for
    // anything that appears in between.
    if (exists_without_following(destination))
        return base::fail("the destination already exists");
    auto parts = TRY(split_destination(destination));
    auto temporary_path = TRY(reserve_temporary_path(parts.parent, parts.name));
    if (::mkdir(temporary_path.c_str(), 0777) != 0)
        return base::fail_errno(errno, temporary_path.string());
    TemporaryFolder temporary(temporary_path);

    std::error_code error;
    auto canonical = std::filesystem::canonical(temporary_path, error);
    if (error)
        return base::fail_errno(error.value(), temporary_path.string());
    // The canonical path is opened with O_DIRECTORY and O_NOFOLLOW, so root_fd is the folder just
    // made. Every later mkdirat and openat is relative to it.
    int root_fd = ::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root_fd < 0)
        return base::fail_errno(errno, canonical.string());
    // From here on, the destructor closes root_fd on every return.
    temporary.set_fd(root_fd);

    // Any failure from here on returns while `temporary` removes the partly extracted tree.
    auto reader = TRY(ArchiveReader::open(archive_path));
    auto files = TRY(extract_entries(*reader, root_fd));

    // The rename moves the whole tree at once. If the destination appeared meanwhile, it fails
    // with EEXIST and the temporary folder is removed.
    if (::renameat2(AT_FDCWD, temporary_path.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return base::fail("the destination already exists");
        return base::fail_errno(errno);
    }
    temporary.mark_published();
    return files;
}

}
