/*
 * Lists every Trash folder's items as entries. The trash service's items are grouped by their
 * folder and indexed by stored name. Each folder's "files" subdirectory is then listed, and an
 * entry whose stored name matches an item gets that item's original path and parsed deletion date.
 * The home Trash is always visited, and it is the only folder whose listing failure stops the
 * whole result.
 */
#include "app/trash_browsing.h"

#include "model/listing.h"
#include "services/trash/trash.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <map>
#include <unordered_map>

namespace files::app {

namespace fs = std::filesystem;

namespace {

    // Exactly digits characters must be consumed; "1a" fails because parsing stops before the end.
    bool read_number(std::string_view text, std::size_t at, std::size_t digits, int& value)
    {
        if (at + digits > text.size())
            return false;
        auto const* first = text.data() + at;
        auto [end, error] = std::from_chars(first, first + digits, value);
        return error == std::errc() && end == first + digits;
    }

    // The stored name of an entry listed from `files_folder`.
    std::string_view stored_name(model::Entry const& entry, fs::path const& files_folder)
    {
        // The prefix is compared as text, not by path component, and any leading slashes left
        // after it are dropped: "/t/files/a.txt" against "/t/files" gives "a.txt".
        std::string_view path = entry.path;
        std::size_t const prefix = files_folder.native().size();
        if (path.size() > prefix && path.substr(0, prefix) == files_folder.native())
            path.remove_prefix(prefix);
        while (!path.empty() && path.front() == '/')
            path.remove_prefix(1);
        return path;
    }

}

std::optional<model::LocalDateTime> parse_deletion_date(std::string_view text)
{
    // Some programs add fractions of a second or a zone; the first nineteen
    // characters are the date and time every writer agrees on.
    std::tm fields {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The separators must sit at fixed offsets, as in YYYY-MM-DDThh:mm:ss; any text after the
    // nineteenth character is ignored.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!read_number(text, 0, 4, year) || !read_number(text, 5, 2, month) || !read_number(text, 8, 2, day)
        || !read_number(text, 11, 2, hour) || !read_number(text, 14, 2, minute) || !read_number(text, 17, 2, second))
        return std::nullopt;
    // Day 31 passes for any month and mktime normalises it into the next month; second 60 is
    // accepted.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // The fields are taken as local time, with mktime deciding whether daylight saving applies.
    fields.tm_isdst = -1;
    std::time_t const instant = std::mktime(&fields);
    if (instant == static_cast<std::time_t>(-1))
        return std::nullopt;
    return model::to_local_date_time(static_cast<std::int64_t>(instant), 0);
}

base::Result<std::vector<model::Entry>> list_trash_entries()
{
    // A failure to list the items is returned as it is.
    auto items = TRY(services::trash::list_trash());
    // The home Trash is listed even while it is empty, so its failures show.
    auto const home = services::trash::home_trash_folder();
    // The ordered map makes entries come out grouped by folder, in path order.
    std::map<fs::path, std::unordered_map<std::string, services::trash::TrashItem const*>> folders;
    // Inserts an empty index, so the home folder is listed even when it has no items.
    if (home)
        folders[*home];
    for (auto const& item : items)
        folders[item.trash_folder].emplace(item.name, &item);

    std::vector<model::Entry> entries;
    for (auto const& [folder, by_name] : folders) {
        fs::path const files = folder / "files";
        auto listed = model::list_directory(files, model::WorkspaceMetadata::Skip);
        if (!listed) {
            bool const is_home = home && folder == *home;
            // A missing home files folder is skipped like any other folder's failure; only other
            // home errors abort the listing.
            if (is_home && listed.error().code() != ENOENT)
                return std::unexpected(listed.error());
            continue;
        }
        for (auto& entry : *listed) {
            model::TrashOrigin origin;
            // An entry with no matching item is still listed, with an empty origin.
            auto found = by_name.find(std::string(stored_name(entry, files)));
            if (found != by_name.end()) {
                origin.original_path = found->second->original_path.native();
                origin.deleted = parse_deletion_date(found->second->deletion_date);
            }
            entry.trash = std::move(origin);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

}
