#include "app/failure_details.h"

#include "app/explorer_state.h"
#include "app/navigation.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer.h"
#include "i18n/translate.h"

#include <array>
#include <climits>
#include <system_error>
#include <utility>

namespace files::app {

namespace {

    constexpr std::string_view trash_info_suffix = ".trashinfo";

    std::string_view const first_reason_separator = ": ";

}

std::optional<std::filesystem::path> retained_path(std::string_view text)
{
    static constexpr std::array markers { fileops::staging_retained_text, fileops::copy_kept_text,
        fileops::quarantine_retained_text };
    for (auto marker : markers) {
        auto at = text.find(marker);
        if (at == std::string_view::npos)
            continue;
        // The path is followed by ": " and the reason it was kept; a path
        // may hold ": " itself, so the first prefix that exists is the one.
        auto rest = text.substr(at + marker.size());
        for (auto end = rest.find(first_reason_separator); end != std::string_view::npos;
             end = rest.find(first_reason_separator, end + 1)) {
            std::filesystem::path candidate(rest.substr(0, end));
            std::error_code error;
            if (std::filesystem::symlink_status(candidate, error).type() != std::filesystem::file_type::not_found
                && !error)
                return candidate;
        }
    }
    return std::nullopt;
}

std::vector<FailureDetail> failure_details(std::vector<fileops::TransferFailure> const& failures)
{
    std::vector<FailureDetail> details;
    for (auto const& failure : failures)
        details.push_back({ failure.item, failure.text, retained_path(failure.text), false });
    return details;
}

void remember_failures(ExplorerState& state, std::vector<FailureDetail> failures)
{
    state.failures = std::move(failures);
    if (state.failures.empty() || !state.notice)
        return;
    auto const& reason = state.failures.front().text;
    // A notice that already ends with the reason says it once.
    if (state.notice->ends_with(reason))
        return;
    set_notice(
        state, i18n::translate_with("files-notice-reason", { { "notice", *state.notice }, { "reason", reason } }));
}

bool trash_can_record(std::filesystem::path const& item)
{
    return item.filename().native().size() + trash_info_suffix.size() <= NAME_MAX;
}

Sheet failure_details_sheet(std::vector<FailureDetail> const& failures)
{
    Sheet sheet;
    sheet.title = i18n::translate("files-failure-details-title");
    sheet.summary = i18n::translate_with(
        "files-failure-details-summary", { { "count", static_cast<std::int64_t>(failures.size()) } });
    ConfirmPermanentDelete purge { {}, true };
    for (auto const& failure : failures) {
        sheet.detail_lines.push_back(i18n::translate_with(
            "files-failure-details-item", { { "path", fileops::path_text(failure.item) }, { "error", failure.text } }));
        if (failure.retained)
            sheet.detail_lines.push_back(i18n::translate_with(
                "files-failure-details-retained", { { "path", fileops::path_text(*failure.retained) } }));
        if (failure.offer_permanent_delete)
            purge.paths.push_back(failure.item);
    }
    if (!purge.paths.empty()) {
        sheet.detail_lines.push_back(i18n::translate("files-failure-details-trash-name"));
        sheet.detail_lines.push_back(i18n::translate("files-permanent-delete-loss"));
        sheet.confirm = std::move(purge);
    }
    return sheet;
}

}
