/*
 * Builds the table of the user's content folders from the user-dirs configuration file and answers
 * lookups against it. for_current_user picks the home and config folders, and load reads the file
 * with a size cap. parse then applies each line through detail::parse_user_dirs_line and gives
 * every kind the file leaves unset the home plus its standard name. content_places and classify
 * only read the resulting m_folders.
 */
#include "services/user_dirs/user_dirs.h"

#include "base/path_compare.h"
#include "services/user_dirs/home.h"
#include "services/user_dirs/user_dirs_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace services {

namespace {

    // Ties each kind to its key in the file and to the folder name used when the file does not set
    // it.
    struct KindNames {
        UserDirKind kind;
        std::string_view key;
        std::string_view standard_name;
    };

    constexpr std::array<KindNames, all_user_dir_kinds.size()> kind_names { {
        { UserDirKind::Documents, "DOCUMENTS", "Documents" },
        { UserDirKind::Downloads, "DOWNLOAD", "Downloads" },
        { UserDirKind::Pictures, "PICTURES", "Pictures" },
        { UserDirKind::Music, "MUSIC", "Music" },
        { UserDirKind::Videos, "VIDEOS", "Videos" },
    } };

    // m_folders and the assigned flags are indexed by the enum's numeric value.
    std::size_t index_of(UserDirKind kind) { return static_cast<std::size_t>(kind); }

    std::optional<std::string> read_bounded(std::filesystem::path const& file)
    {
        std::error_code error;
        auto size = std::filesystem::file_size(file, error);
        if (error || size > max_user_dirs_file_size)
            return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string text;
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Shrinks to the bytes actually read, in case the file got shorter after file_size.
        text.resize(static_cast<std::size_t>(in.gcount()));
        return text;
    }

}

UserDirs UserDirs::parse(std::string_view text, std::filesystem::path home)
{
    UserDirs dirs;
    std::array<bool, all_user_dir_kinds.size()> assigned {};
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed: "A\nB" yields "A", then "B".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto assignment = detail::parse_user_dirs_line(line, home);
        if (!assignment)
            continue;
        for (auto const& names : kind_names) {
            if (assignment->key != names.key)
                continue;
            auto& folder = dirs.m_folders[index_of(names.kind)];
            folder = assignment->folder;
            // A folder equal to home means disabled and is stored as nullopt, yet still counts as
            // assigned, so no default brings it back; a later line for a key overwrites an earlier
            // one.
            if (folder && base::same_path(*folder, home))
                folder.reset();
            assigned[index_of(names.kind)] = true;
        }
    }
    for (auto const& names : kind_names) {
        if (!assigned[index_of(names.kind)])
            dirs.m_folders[index_of(names.kind)] = home / names.standard_name;
    }
    dirs.m_home = std::move(home);
    return dirs;
}

UserDirs UserDirs::load(std::filesystem::path home, std::optional<std::filesystem::path> const& config_home)
{
    std::optional<std::string> text;
    // Without a config home, or when the file is missing or too large, parse gets empty text and
    // every kind takes its default.
    if (config_home)
        text = read_bounded(*config_home / "user-dirs.dirs");
    return parse(text.value_or(std::string()), std::move(home));
}

UserDirs UserDirs::for_current_user()
{
    // An override home also fixes the config folder to its .config subfolder.
    if (auto home = home_override())
        return load(*home, *home / ".config");
    auto home = platform_home();
    if (!home)
        return UserDirs();
    auto config = xdg_config_home(home);
    return load(*home, config);
}

std::optional<std::filesystem::path> const& UserDirs::folder(UserDirKind kind) const
{
    return m_folders[index_of(kind)];
}

std::vector<UserDir> UserDirs::content_places() const
{
    std::vector<UserDir> places;
    for (auto kind : all_user_dir_kinds) {
        auto const& path = folder(kind);
        std::error_code error;
        // Only folders that currently exist as directories are offered, in all_user_dir_kinds
        // order.
        if (path && std::filesystem::is_directory(*path, error))
            places.push_back({ kind, *path });
    }
    return places;
}

std::optional<UserDirKind> UserDirs::classify(std::filesystem::path const& path) const
{
    for (auto kind : all_user_dir_kinds) {
        auto const& candidate = folder(kind);
        // The first kind whose folder matches by base::same_path wins.
        if (candidate && base::same_path(*candidate, path))
            return kind;
    }
    return std::nullopt;
}

}
