/*
 * Turns a folder location into path-bar breadcrumbs: a leading icon plus one segment per step,
 * each holding its display text and the full path it opens. The first segment is the base that
 * contains the location, chosen as a workspace root, else the home folder, else the filesystem
 * root. The location's components below that base follow as further segments.
 */
#include "path_bar/segments.h"

#include "base/path_compare.h"
#include "favorites/path_text.h"
#include "favorites/workspace_roots.h"
#include "i18n/translate.h"
#include "model/visible_name.h"

namespace files::path_bar {

namespace {

    std::string resolve(favorites::Label const& label)
    {
        // Message labels are catalogue keys and get translated; literal labels, and any other
        // source value, are shown as given.
        switch (label.source) {
        case favorites::Label::Source::Message:
            return i18n::translate(label.text);
        case favorites::Label::Source::Literal:
            return label.text;
        }
        return label.text;
    }

    bool is_ordinary(std::filesystem::path const& component)
    {
        // Leaves out ".", ".." and the root directory, so none of them becomes a segment; in the
        // drive case this keeps "/" from appearing twice.
        return component != "." && component != ".." && component != component.root_directory();
    }

    // Appends one segment per ordinary component of `location` after the
    // first `skip` components.
    void append_components(
        Breadcrumbs& crumbs, std::filesystem::path base, std::filesystem::path const& location, std::size_t skip)
    {
        auto parts = base::path_components(location);
        for (std::size_t i = skip; i < parts.size(); ++i) {
            if (!is_ordinary(parts[i]))
                continue;
            // base grows by one component for each kept segment, so every segment opens its own
            // prefix of the location.
            base /= parts[i];
            crumbs.segments.push_back({ model::visible_name(favorites::display_text(parts[i])), base });
        }
    }

}

Breadcrumbs breadcrumbs_for(std::filesystem::path const& location, std::vector<std::filesystem::path> const& roots,
    std::optional<std::filesystem::path> const& home)
{
    Breadcrumbs crumbs;
    // Workspace roots are checked before home, so a root inside home still gets the workspace icon
    // and label.
    if (auto root = favorites::root_containing(location, roots)) {
        crumbs.icon = LeadingIcon::Workspace;
        crumbs.segments.push_back({ resolve(favorites::root_label(*root)), *root });
        // Skipping as many components as the root has leaves only the part below it; the root
        // itself gets no further segments.
        append_components(crumbs, *root, location, base::path_components(*root).size());
        return crumbs;
    }
    if (home && base::is_within(location, *home)) {
        crumbs.icon = LeadingIcon::Home;
        crumbs.segments.push_back({ i18n::translate("files-place-home"), *home });
        append_components(crumbs, *home, location, base::path_components(*home).size());
        return crumbs;
    }
    crumbs.icon = LeadingIcon::Drive;
    crumbs.segments.push_back({ "/", "/" });
    append_components(crumbs, "/", location, 0);
    return crumbs;
}

}
