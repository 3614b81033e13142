/*
 * Works out the workspace roots and the start folder. The roots variable, when it is present in
 * the environment at all, decides the list alone; otherwise the shared root and home/Shared are
 * used when their metadata can be read. root_containing maps a path to the deepest root that holds
 * it, root_label names a root, and start_location picks the folder opened at launch, falling back
 * through the configured roots, the workspace folder, home, the working directory and "/".
 */
#include "favorites/workspace_roots.h"

#include "base/path_compare.h"
#include "favorites/path_text.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace files::favorites {

namespace {

    std::optional<std::string_view> roots_variable()
    {
        char const* value = std::getenv(workspace_roots_variable);
        if (!value)
            return std::nullopt;
        return std::string_view(value);
    }

    // A status error makes exists false, so a path whose metadata cannot be read counts as absent.
    bool metadata_readable(std::filesystem::path const& path)
    {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::status(path, error));
    }

    // "a::/b" gives a made absolute against the working directory, then /b; the empty element is
    // skipped, as is any element that cannot be made absolute or whose metadata cannot be read.
    std::vector<std::filesystem::path> roots_from_variable(std::string_view value)
    {
        std::vector<std::filesystem::path> roots;
        while (true) {
            auto end = value.find(':');
            std::string_view element = value.substr(0, end);
            if (!element.empty()) {
                std::error_code error;
                auto root = std::filesystem::absolute(std::filesystem::path(element), error);
                if (!error && metadata_readable(root))
                    roots.push_back(std::move(root));
            }
            if (end == std::string_view::npos)
                break;
            value.remove_prefix(end + 1);
        }
        return roots;
    }

    std::vector<std::filesystem::path> shared_root_only(WorkspaceLocations const& locations)
    {
        if (metadata_readable(locations.shared_root))
            return { locations.shared_root };
        return {};
    }

}

std::vector<std::filesystem::path> workspace_roots(
    std::optional<std::filesystem::path> const& home, WorkspaceLocations const& locations)
{
    // A variable that is set but empty yields an empty list here, and that list still replaces the
    // defaults.
    if (auto value = roots_variable())
        return roots_from_variable(*value);
    auto roots = shared_root_only(locations);
    if (home) {
        auto shared = *home / "Shared";
        // home/Shared is skipped when it is the same folder as the shared root, so one folder is
        // never listed twice.
        bool listed = !roots.empty() && base::same_path(roots.front(), shared);
        if (metadata_readable(shared) && !listed)
            roots.push_back(std::move(shared));
    }
    return roots;
}

std::vector<std::filesystem::path> workspace_roots_without_home_default(WorkspaceLocations const& locations)
{
    if (auto value = roots_variable())
        return roots_from_variable(*value);
    return shared_root_only(locations);
}

std::optional<std::filesystem::path> root_containing(
    std::filesystem::path const& path, std::vector<std::filesystem::path> const& roots)
{
    // Nested roots (/w and /w/team) both contain /w/team/a; the deeper one is
    // the workspace the file belongs to.
    std::optional<std::filesystem::path> found;
    std::size_t found_depth = 0;
    for (auto const& root : roots) {
        if (!base::is_within(path, root))
            continue;
        std::size_t const depth = base::path_components(root).size();
        // Because the test is `>=`, a later root of equal depth replaces an earlier one.
        if (!found || depth >= found_depth) {
            found = root;
            found_depth = depth;
        }
    }
    return found;
}

Label root_label(std::filesystem::path const& root)
{
    if (auto name = last_name(root))
        return Label::literal(display_text(*name));
    return label_of(PlaceKind::Workspace);
}

std::filesystem::path start_location(std::vector<std::filesystem::path> const& roots,
    std::optional<std::filesystem::path> const& home, WorkspaceLocations const& locations)
{
    if (!roots.empty())
        return roots.front();
    // Checking the variable again here means that a variable which is set, but whose roots are
    // empty or all missing, skips the workspace folder and moves on to home.
    if (!roots_variable() && metadata_readable(locations.workspace_folder))
        return locations.workspace_folder;
    if (home)
        return *home;
    std::error_code error;
    auto current = std::filesystem::current_path(error);
    if (!error && !current.empty())
        return current;
    return "/";
}

}
