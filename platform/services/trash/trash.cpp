/*
 * Moves items into the Trash, lists what is there, restores items and deletes them for good, using
 * trash folders that each hold files/ and info/ subfolders, as located by detail::trash_folder_for
 * and detail::known_trash_folders. Trashing claims a stored name by creating and syncing its info
 * file exclusively, then renames the item into files/ without replacing anything. Restoring works
 * the other way round: it renames the item back first and deletes the info file afterwards.
 * Listing pairs each parsed info file with its stored item and adds any stored item that has no
 * record. Directory items also update the directorysizes cache, and failures there are ignored.
 */
#include "services/trash/trash.h"

#include "services/trash/detail/directory_sizes.h"
#include "services/trash/detail/trash_location.h"
#include "services/trash/trash_info.h"
#include "services/user_dirs/home.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace services::trash {

namespace fs = std::filesystem;

namespace {

    // Bounds the numbered-name search in reserve_stored_name: after 10000 taken candidates it
    // gives up with EEXIST.
    constexpr int max_name_attempts = 10000;
    // Info files above 65536 bytes are skipped by read_item instead of being read into memory.
    constexpr std::uintmax_t max_info_size = 64 * 1024;

    // "stem n.extension" for attempt n >= 2; a leading full stop is part of the stem.
    std::string numbered_name(std::string const& name, int attempt)
    {
        if (attempt == 1)
            return name;
        // The last full stop splits, so at attempt 3 "report.pdf" gives "report 3.pdf",
        // "archive.tar.gz" gives "archive.tar 3.gz" and ".bashrc" gives ".bashrc 3".
        auto dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0)
            return name + " " + std::to_string(attempt);
        return name.substr(0, dot) + " " + std::to_string(attempt) + name.substr(dot);
    }

    bool exists_no_follow(fs::path const& path)
    {
        struct stat info { };
        // lstat counts a symlink, even a dangling one, as present, so a name held by a link is
        // never reused.
        return ::lstat(path.c_str(), &info) == 0;
    }

    base::Result<void> write_all(int fd, std::string const& text)
    {
        std::size_t written = 0;
        // write may store fewer bytes than asked or be interrupted; EINTR retries the rest, and
        // any other error stops with errno.
        while (written < text.size()) {
            auto count = ::write(fd, text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return base::fail_last_errno();
            written += static_cast<std::size_t>(count);
        }
        return {};
    }

    // Writes the info file under a free stored name, created exclusively so two
    // programs trashing at once never share a name. Returns the stored name.
    base::Result<std::string> reserve_stored_name(
        detail::TrashFolder const& trash, std::string const& base_name, std::string const& info_text)
    {
        for (int attempt = 1; attempt <= max_name_attempts; ++attempt) {
            auto name = numbered_name(base_name, attempt);
            auto info_path = trash.folder / "info" / (name + ".trashinfo");
            // O_EXCL fails with EEXIST when the info file already exists, so the name is claimed
            // atomically even against another program; 0600 keeps the record private.
            int fd = ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return base::fail_errno(errno, info_path.string());
            // A stored item of that name without a record also blocks the name; the just-created
            // info file is removed before the next number is tried.
            if (exists_no_follow(trash.folder / "files" / name)) {
                ::close(fd);
                ::unlink(info_path.c_str());
                continue;
            }
            auto written = write_all(fd, info_text);
            // fsync makes the record durable before the caller moves the item, so a crash cannot
            // leave a moved item without its info file.
            bool synced = written && ::fsync(fd) == 0;
            int code = written ? errno : written.error().code();
            // A close error is reported only when writing and syncing succeeded, so the first
            // failing step's code is kept.
            if (::close(fd) != 0 && synced) {
                synced = false;
                code = errno;
            }
            // On failure the partial info file is removed, so no record names an item that will
            // never arrive.
            if (!synced) {
                ::unlink(info_path.c_str());
                return base::fail_errno(code, info_path.string());
            }
            return name;
        }
        return base::fail_errno(EEXIST, "no free name in the Trash for " + base_name);
    }

    // An atomic rename that never replaces; file systems without the flag get a
    // plain rename, which is safe here because the caller checked the target and
    // holds its name through an info file or a free original path.
    int rename_no_replace(fs::path const& from, fs::path const& to)
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        // EINVAL or ENOSYS means the flag or the call is unsupported; any other code, such as
        // EEXIST, is returned as is.
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    fs::path absolute_item_path(fs::path const& path)
    {
        std::error_code error;
        auto absolute = fs::absolute(path, error).lexically_normal();
        // A trailing separator leaves an empty file name: "/home/u/dir/" becomes "/home/u/dir",
        // whose name is "dir". "/" has no relative part, stays, and is refused by trash_one.
        if (!absolute.has_filename() && absolute.has_relative_path())
            absolute = absolute.parent_path();
        return absolute;
    }

    base::Result<void> trash_one(fs::path const& given, TrashHooks const& hooks)
    {
        auto path = absolute_item_path(given);
        auto base_name = path.filename().native();
        if (base_name.empty() || base_name == "." || base_name == "..")
            return base::fail_errno(EINVAL, "cannot move " + path.string() + " to the Trash");
        struct stat info { };
        // lstat checks the path itself, so a symlink is trashed as the link. Its st_mode, taken
        // before the move, decides the directory-size update.
        if (::lstat(path.c_str(), &info) != 0)
            return base::fail_errno(errno, path.string());
        auto trash = detail::trash_folder_for(path);
        if (!trash)
            return base::fail_errno(
                trash.error().code() ? trash.error().code() : EXDEV, "no trash folder can hold " + path.string());
        // A volume trash stores the path relative to its top folder, e.g. "/media/usb/a/b.txt"
        // under "/media/usb" becomes "a/b.txt"; the home trash stores it absolute.
        TrashInfo record { trash->topdir ? path.lexically_relative(*trash->topdir).native() : path.native(),
            format_deletion_date(std::time(nullptr)) };
        auto name = TRY(reserve_stored_name(*trash, base_name, format_trash_info(record)));
        auto info_path = trash->folder / "info" / (name + ".trashinfo");
        if (hooks.after_info_written)
            hooks.after_info_written(info_path);
        // If the move fails, the reserved info file is removed so the record never outlives a
        // failed trash.
        if (int code = rename_no_replace(path, trash->folder / "files" / name)) {
            ::unlink(info_path.c_str());
            return base::fail_errno(code, "cannot move " + path.string() + " to the Trash");
        }
        // The size cache only speeds up other programs' size display; a failure
        // to update it leaves the item trashed correctly.
        if (S_ISDIR(info.st_mode))
            (void)detail::update_directory_sizes(
                trash->folder, name, detail::tree_size(trash->folder / "files" / name));
        return {};
    }

    std::optional<TrashItem> read_item(detail::TrashFolder const& trash, std::string const& info_name)
    {
        static constexpr std::string_view suffix = ".trashinfo";
        if (info_name.size() <= suffix.size() || !info_name.ends_with(suffix))
            return std::nullopt;
        auto name = info_name.substr(0, info_name.size() - suffix.size());
        // A record whose stored item is missing is skipped here; stray_info_files reports such
        // records.
        if (!exists_no_follow(trash.folder / "files" / name))
            return std::nullopt;
        auto info_path = trash.folder / "info" / info_name;
        std::error_code error;
        auto size = fs::file_size(info_path, error);
        if (error || size > max_info_size)
            return std::nullopt;
        std::ifstream in(info_path, std::ios::binary);
        std::string text(static_cast<std::size_t>(size), '\0');
        if (!in.read(text.data(), static_cast<std::streamsize>(size)))
            return std::nullopt;
        auto parsed = parse_trash_info(text);
        if (!parsed)
            return std::nullopt;
        fs::path original(parsed->path);
        // A relative path is valid only in a volume trash, where it is joined to the top folder;
        // in the home trash the record is dropped.
        if (original.is_relative()) {
            if (!trash.topdir)
                return std::nullopt;
            original = *trash.topdir / original;
        }
        return TrashItem { trash.folder, name, original.lexically_normal(), parsed->deletion_date };
    }

    // The names in a folder, sorted, without "." and ".."; nothing for a
    // missing folder.
    base::Result<std::vector<std::string>> folder_entries(fs::path const& folder)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return errno == ENOENT ? base::Result<std::vector<std::string>> {}
                                   : base::fail_errno(errno, folder.string());
        std::vector<std::string> names;
        while (auto* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    constexpr std::string_view info_suffix = ".trashinfo";

    // Appends to items so list_trash can gather several trash folders into one vector; an
    // unreadable info/ folder fails before anything is appended.
    base::Result<void> list_folder(detail::TrashFolder const& trash, std::vector<TrashItem>& items)
    {
        auto names = TRY(folder_entries(trash.folder / "info"));
        std::set<std::string> described;
        for (auto const& name : names) {
            if (auto item = read_item(trash, name)) {
                described.insert(item->name);
                items.push_back(std::move(*item));
            }
        }
        // A file without a readable info file is still in the Trash: it is
        // listed with an unknown origin, so that it can be deleted.
        auto stored = folder_entries(trash.folder / "files");
        // A failure to read files/ is ignored, leaving only the described items.
        if (stored) {
            for (auto& name : *stored) {
                if (!described.contains(name))
                    items.push_back(TrashItem { trash.folder, std::move(name), {}, {} });
            }
        }
        return {};
    }

    base::Result<void> restore_one(TrashItem const& item, TrashHooks const& hooks)
    {
        auto const& target = item.original_path;
        if (target.empty())
            return base::fail_errno(ENOENT, "cannot restore " + item.name + ", its original location is unknown");
        struct stat info { };
        // Any existing entry at the target, a dangling symlink included, refuses the restore, so
        // nothing is replaced; the parent folder must already exist.
        if (::lstat(target.c_str(), &info) == 0)
            return base::fail_errno(EEXIST, "cannot restore " + target.string() + ", an item already exists there");
        if (errno != ENOENT)
            return base::fail_errno(errno, target.string());
        if (::lstat(target.parent_path().c_str(), &info) != 0 && errno == ENOENT)
            return base::fail_errno(ENOENT, "cannot restore " + target.string() + ", its folder is missing");
        if (::lstat(target.parent_path().c_str(), &info) != 0)
            return base::fail_errno(errno, "cannot restore " + target.string());
        struct stat stored { };
        if (::lstat(item.stored_path().c_str(), &stored) != 0)
            return base::fail_errno(errno, item.stored_path().string());
        if (int code = rename_no_replace(item.stored_path(), target))
            return base::fail_errno(code, "cannot restore " + target.string());
        if (hooks.after_item_restored)
            hooks.after_item_restored(target);
        // The record goes only after the item is back, so an interruption leaves a stray info
        // file, never an item without a record; ENOENT counts as already removed.
        if (::unlink(item.info_path().c_str()) != 0 && errno != ENOENT)
            return base::fail_errno(errno, item.info_path().string());
        if (S_ISDIR(stored.st_mode))
            (void)detail::update_directory_sizes(item.trash_folder, item.name, std::nullopt);
        return {};
    }

    // Folders copied read-only would keep their contents; open them up first.
    void make_tree_writable(fs::path const& root)
    {
        std::error_code error;
        ::chmod(root.c_str(), S_IRWXU);
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
            // Symlinked folders are skipped so chmod stays inside the tree; each folder gets owner
            // read, write and search, which removing its entries needs.
            if (it->is_directory(error) && !it->is_symlink(error))
                ::chmod(it->path().c_str(), S_IRWXU);
        }
    }

    base::Result<void> purge_one(TrashItem const& item)
    {
        auto stored = item.stored_path();
        struct stat info { };
        bool is_folder = ::lstat(stored.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        std::error_code error;
        fs::remove_all(stored, error);
        // Only a folder is retried, since a read-only subfolder can block removal of its entries
        // until make_tree_writable opens it.
        if (error && is_folder) {
            make_tree_writable(stored);
            error.clear();
            fs::remove_all(stored, error);
        }
        if (error)
            return base::fail_errno(error.value(), "cannot delete " + stored.string());
        if (::unlink(item.info_path().c_str()) != 0 && errno != ENOENT)
            return base::fail_errno(errno, item.info_path().string());
        if (is_folder)
            (void)detail::update_directory_sizes(item.trash_folder, item.name, std::nullopt);
        return {};
    }

}

std::optional<fs::path> home_trash_folder()
{
    auto data_home = xdg_data_home(user_home());
    if (!data_home)
        return std::nullopt;
    return *data_home / "Trash";
}

std::optional<fs::path> home_trash_files_folder()
{
    auto trash = home_trash_folder();
    if (!trash)
        return std::nullopt;
    return *trash / "files";
}

base::Result<void> trash_paths(std::vector<fs::path> const& paths, TrashHooks const& hooks)
{
    for (auto const& path : paths)
        TRY_VOID(trash_one(path, hooks));
    return {};
}

base::Result<std::vector<TrashItem>> list_trash()
{
    std::vector<TrashItem> items;
    auto home = home_trash_folder();
    for (auto const& trash : detail::known_trash_folders()) {
        auto listed = list_folder(trash, items);
        // Failures of volume trash folders are ignored so one unreadable volume hides nothing
        // else; a home trash failure fails the listing and discards what was collected.
        if (!listed && home && trash.folder == *home)
            return std::unexpected(listed.error());
    }
    return items;
}

std::vector<fs::path> stray_info_files()
{
    std::vector<fs::path> strays;
    for (auto const& trash : detail::known_trash_folders()) {
        auto names = folder_entries(trash.folder / "info");
        if (!names)
            continue;
        for (auto const& name : *names) {
            if (name.size() <= info_suffix.size() || !name.ends_with(info_suffix))
                continue;
            auto stored = name.substr(0, name.size() - info_suffix.size());
            // Applies the same suffix rule and lstat test as read_item, so each path here is a
            // record that listing skips for its missing item.
            if (!exists_no_follow(trash.folder / "files" / stored))
                strays.push_back(trash.folder / "info" / name);
        }
    }
    return strays;
}

base::Result<void> restore_items(std::vector<TrashItem> const& items, TrashHooks const& hooks)
{
    for (auto const& item : items)
        TRY_VOID(restore_one(item, hooks));
    return {};
}

base::Result<void> purge_items(std::vector<TrashItem> const& items)
{
    for (auto const& item : items)
        TRY_VOID(purge_one(item));
    return {};
}

}
