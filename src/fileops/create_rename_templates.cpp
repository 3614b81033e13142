/*
 * Finds the templates folder, lists the files in it for the New file menu, labels each, and
 * creates a new file by copying one into a folder.
 */
#include "fileops/create_rename_templates.h"

#include "fileops/create_rename.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer.h"
#include "services/user_dirs/home.h"

#include <algorithm>
#include <system_error>

namespace files::fileops {

namespace fs = std::filesystem;

std::optional<fs::path> templates_folder(char const* variable)
{
    if (variable) {
        std::string_view text(variable);
        auto trimmed = trim_white_space(text);
        // Validity is judged on the untrimmed text, but the trimmed text becomes the path.
        if (lossy_utf8(text) == text && !trimmed.empty())
            return fs::path(std::string(trimmed));
    }
    auto home = services::user_home();
    if (!home)
        return std::nullopt;
    return *home / "Templates";
}

std::vector<fs::path> list_templates(fs::path const& folder)
{
    std::vector<fs::path> templates;
    std::error_code error;
    // An error stops the listing; entries gathered before it are still sorted and returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().native();
        std::error_code status_error;
        // symlink_status does not follow links, so a link to a regular file is left out; an entry
        // whose status cannot be read is skipped too.
        if (name.starts_with('.') || !fs::is_regular_file(it->symlink_status(status_error)) || status_error)
            continue;
        templates.push_back(it->path());
    }
    std::sort(templates.begin(), templates.end());
    return templates;
}

Message template_label(fs::path const& template_path)
{
    auto name = lossy_utf8(template_path.filename().native());
    auto stem = split_name(name).stem;
    return Message { "files-new-from-template", { { "name", stem.empty() ? name : stem } } };
}

base::Result<fs::path> create_from_template(
    fs::path const& template_path, fs::path const& folder, MessageResolver const& resolve)
{
    return copy_item(template_path, folder, resolve);
}

}
