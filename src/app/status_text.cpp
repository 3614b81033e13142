#include "app/status_text.h"

#include "app/failure_details.h"
#include "i18n/format.h"
#include "i18n/translate.h"
#include "path_bar/segments.h"

namespace files::app {

namespace {

    // What of a failure notice fits the status pill beside the hint.
    constexpr std::size_t pill_notice_characters = 52;

}

std::string status_text(ExplorerState const& state)
{
    std::string base = state.presentation.notice
        ? *state.presentation.notice
        : i18n::translate_with("files-item-count", { { "count", i18n::grouped_count(state.location.entries.size()) } });
    // A click on the status line then opens the list of what failed.
    if (state.presentation.notice && !state.presentation.failures.empty())
        base = i18n::translate_with(
            "files-status-details-hint", { { "base", shorten_middle(base, pill_notice_characters) } });
    if (state.selection.empty())
        return base;
    return i18n::translate_with(
        "files-selected-count", { { "base", base }, { "count", i18n::grouped_count(state.selection.size()) } });
}

std::string window_title(ExplorerState const& state)
{
    auto crumbs = path_bar::breadcrumbs_for(
        state.location.current_path, state.environment.workspace_roots, state.environment.home_folder);
    if (crumbs.segments.empty())
        return i18n::translate("files-app-title");
    return crumbs.segments.back().label;
}

}
