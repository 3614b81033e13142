/*
 * Turns per-item failures of file operations into what a person reads: detail records, a notice
 * extended with the first reason, and a sheet of wrapped lines. Text is measured in UTF-8
 * characters through a table of character start offsets, so a cut never falls inside a multibyte
 * sequence. remember_failures appends to the notice already set, so the operation's own notice
 * must be set before it is called. The sheet gathers every item flagged for permanent deletion
 * into a single confirmation.
 */
#include "app/failure_details.h"

#include "app/explorer_state.h"
#include "app/navigation.h"
#include "base/utf8.h"
#include "fileops/name_allocation.h"
#include "i18n/translate.h"

#include <climits>
#include <utility>

namespace files::app {

namespace {

    constexpr std::string_view trash_info_suffix = ".trashinfo";

    // A sheet line holds about this many characters of the widest text.
    constexpr std::size_t sheet_line_characters = 64;

    // The byte offsets at which each character of `text` starts, and its size.
    std::vector<std::size_t> character_starts(std::string_view text)
    {
        std::vector<std::size_t> starts;
        // Each step advances by the decoded sequence's length. The final push of text.size() makes
        // starts[count] the end, so characters i up to j span bytes starts[i] to starts[j].
        for (std::size_t at = 0; at < text.size(); at += base::decode_utf8(text, at).length)
            starts.push_back(at);
        starts.push_back(text.size());
        return starts;
    }

}

std::vector<std::string> wrap_line(std::string_view text, std::size_t characters)
{
    auto const starts = character_starts(text);
    std::vector<std::string> lines;
    std::size_t first = 0;
    auto const count = starts.size() - 1;
    // The loop runs while more than `characters` characters remain; the rest becomes the last
    // line, so an empty text still yields one empty line.
    while (count - first > characters) {
        // Break after the last space or slash in the second half of the
        // line, else in the middle of a long word.
        auto end = first + characters;
        // Indices run from the full width down to just past half of it, and the first space or
        // slash found stays at the end of the line. For example, at 64 characters a space at index
        // 40 gives a 41-character line. Only the first byte of each character is compared.
        for (auto at = end; at > first + characters / 2; --at) {
            auto c = text[starts[at - 1]];
            if (c == ' ' || c == '/') {
                end = at;
                break;
            }
        }
        lines.emplace_back(text.substr(starts[first], starts[end] - starts[first]));
        first = end;
    }
    lines.emplace_back(text.substr(starts[first]));
    return lines;
}

std::string shorten_middle(std::string_view text, std::size_t characters)
{
    auto const starts = character_starts(text);
    auto const count = starts.size() - 1;
    // Example: 10 characters cut to 5 gives head 2 and tail 2, so "abcdefghij" becomes "ab…ij". A
    // limit under 2 returns the text whole.
    if (count <= characters || characters < 2)
        return std::string(text);
    auto const head = (characters - 1) / 2;
    auto const tail = characters - 1 - head;
    return std::string(text.substr(0, starts[head])) + "…" + std::string(text.substr(starts[count - tail]));
}

std::vector<FailureDetail> failure_details(std::vector<fileops::TransferFailure> const& failures)
{
    std::vector<FailureDetail> details;
    for (auto const& failure : failures)
        details.push_back({ failure.item, failure.text, failure.retained, false });
    return details;
}

void remember_failures(ExplorerState& state, std::vector<FailureDetail> failures)
{
    state.presentation.failures = std::move(failures);
    // An empty list still replaces the remembered failures, clearing the old ones. Without a
    // notice, nothing is appended.
    if (state.presentation.failures.empty() || !state.presentation.notice)
        return;
    auto const& reason = state.presentation.failures.front().text;
    // A notice that already ends with the reason says it once.
    if (state.presentation.notice->ends_with(reason))
        return;
    set_notice(state,
        i18n::translate_with(
            "files-notice-reason", { { "notice", *state.presentation.notice }, { "reason", reason } }));
}

bool trash_can_record(std::filesystem::path const& item)
{
    // Counts bytes of the name, not characters. ".trashinfo" is 10 bytes, so with the common
    // NAME_MAX of 255 a name of up to 245 bytes can be recorded.
    return item.filename().native().size() + trash_info_suffix.size() <= NAME_MAX;
}

Sheet failure_details_sheet(std::vector<FailureDetail> const& failures)
{
    Sheet sheet;
    sheet.title = i18n::translate("files-failure-details-title");
    sheet.summary = i18n::translate_with(
        "files-failure-details-summary", { { "count", static_cast<std::int64_t>(failures.size()) } });
    // Collects the items offered permanent deletion; the confirmation is attached only if at least
    // one was collected.
    ConfirmPermanentDelete purge { {}, true };
    for (auto const& failure : failures) {
        auto add = [&](std::string const& line) {
            // Each translated line is wrapped at 64 characters, so long paths break at their
            // slashes.
            for (auto& part : wrap_line(line, sheet_line_characters))
                sheet.detail_lines.push_back(std::move(part));
        };
        add(i18n::translate_with(
            "files-failure-details-item", { { "path", fileops::path_text(failure.item) }, { "error", failure.text } }));
        if (failure.retained)
            add(i18n::translate_with(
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
