/*
 * Expands a leading tilde to the home folder, joins typed text to a base folder, and shows paths
 * under home in tilde form.
 */
#include "favorites/typed_path.h"

#include "base/path_compare.h"
#include "favorites/path_text.h"

namespace files::favorites {

std::filesystem::path expand_home(std::string_view text, std::optional<std::filesystem::path> const& home)
{
    if (!home)
        return std::filesystem::path(text);
    if (text == "~")
        return *home;
    // Only "~" and "~/…" expand; "~name" stays literal, and so does all text when home is unknown.
    if (text.starts_with("~/"))
        return *home / text.substr(2);
    return std::filesystem::path(text);
}

std::filesystem::path resolve_typed_path(
    std::filesystem::path const& base, std::string_view text, std::optional<std::filesystem::path> const& home)
{
    // An absolute expansion such as "/etc" replaces `base` when paths are joined, while "docs"
    // becomes base/docs.
    return base / expand_home(text, home);
}

std::string display_with_home(std::filesystem::path const& path, std::optional<std::filesystem::path> const& home)
{
    if (!home || !base::is_within(path, *home))
        return display_text(path);
    if (base::same_path(path, *home))
        return "~";
    std::string text = "~";
    auto parts = base::path_components(path);
    // With home /home/u, the path /home/u/Docs/a gives "~/Docs/a": the components past home's
    // count are appended one by one.
    for (auto at = base::path_components(*home).size(); at < parts.size(); ++at) {
        text += '/';
        text += display_text(parts[at]);
    }
    return text;
}

}
