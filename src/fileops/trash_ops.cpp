/*
 * Answers the explorer's questions about the home Trash through the Trash service: whether a path
 * is its files folder or lies inside it, a sorted snapshot of its entries, and which Trash items
 * shown paths stand for. Restore and purge first match the paths to items and then hand only the
 * matches to the service, so the count they return is how many matched. Counting and emptying add
 * the stray info files the service lists to its items.
 */
#include "fileops/trash_ops.h"

#include "fileops/name_allocation.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include <unistd.h>

namespace files::fileops {

namespace fs = std::filesystem;
using services::trash::TrashItem;

bool is_in_trash(fs::path const& location)
{
    auto folder = services::trash::home_trash_files_folder();
    return folder && same_path(location, *folder);
}

bool is_trashed_item(fs::path const& path)
{
    auto folder = services::trash::home_trash_files_folder();
    return folder && is_within(path, *folder) && !same_path(path, *folder);
}

// A missing folder counts as an empty Trash, not a failure. An error opening the folder, or one
// part way through the listing, yields nothing rather than a partial list.
std::optional<std::vector<fs::path>> trash_snapshot()
{
    auto folder = services::trash::home_trash_files_folder();
    if (!folder)
        return std::nullopt;
    std::vector<fs::path> entries;
    std::error_code error;
    fs::directory_iterator it(*folder, error);
    if (error == std::errc::no_such_file_or_directory)
        return entries;
    for (fs::directory_iterator end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error)
        return std::nullopt;
    // Sorted so callers can binary_search a snapshot and take the set difference of two snapshots.
    std::sort(entries.begin(), entries.end());
    return entries;
}

base::Result<std::vector<TrashItem>> find_trash_items(std::vector<fs::path> const& paths)
{
    // An entry stands for the item stored at exactly its path, so an item of
    // the same name in another volume's trash is never touched by mistake.
    // Names are compared as the bytes they are; one that is not UTF-8 is as
    // good a name as any other.
    std::set<std::string> names;
    for (auto const& path : paths) {
        if (auto name = last_component(path))
            names.insert(name->native());
    }
    auto items = TRY(services::trash::list_trash());
    std::vector<TrashItem> matched;
    // The name test is only a cheap filter; an item is kept only when one of the given paths is
    // also its stored path.
    for (auto& item : items) {
        if (!names.contains(item.name))
            continue;
        bool shown = std::any_of(
            paths.begin(), paths.end(), [&](fs::path const& path) { return same_path(path, item.stored_path()); });
        if (shown)
            matched.push_back(std::move(item));
    }
    return matched;
}

base::Result<std::size_t> restore_paths(std::vector<fs::path> const& paths, services::trash::TrashHooks const& hooks)
{
    auto items = TRY(find_trash_items(paths));
    if (!items.empty())
        TRY_VOID(services::trash::restore_items(items, hooks));
    return items.size();
}

base::Result<std::size_t> purge_paths(std::vector<fs::path> const& paths)
{
    auto items = TRY(find_trash_items(paths));
    if (!items.empty())
        TRY_VOID(services::trash::purge_items(items));
    return items.size();
}

base::Result<std::size_t> count_trash_contents()
{
    auto items = TRY(services::trash::list_trash());
    return items.size() + services::trash::stray_info_files().size();
}

base::Result<std::size_t> empty_trash_all()
{
    auto items = TRY(services::trash::list_trash());
    // The strays are listed before the purge. One already gone when it is unlinked (ENOENT) still
    // counts. Any other error stops at that file, and what was deleted before it stays deleted.
    auto strays = services::trash::stray_info_files();
    TRY_VOID(services::trash::purge_items(items));
    for (auto const& stray : strays) {
        if (::unlink(stray.c_str()) != 0 && errno != ENOENT)
            return base::fail_errno(errno, stray.string());
    }
    return items.size() + strays.size();
}

}
