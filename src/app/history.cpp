/*
 * Connects the explorer state to the file history feature. It keeps the history source aimed at
 * the single selected entry that has a history, opens the history view, and starts conflict
 * resolutions and merge-review checks. poll_history later folds their results back into the state.
 * Everything shares state.features.history: told is the last target, pending_text marks a
 * resolution in flight, and merge_review is the running check. A sheet whose purpose is
 * "merge-review" receives that check's text. It also builds the menu entries for a file's versions
 * and open conflicts.
 */
#include "app/history.h"

#include "app/command.h"
#include "app/explorer_state.h"
#include "app/navigation.h"
#include "history/history_jobs.h"
#include "history/version_label.h"
#include "i18n/translate.h"
#include "model/workspace_metadata.h"
#include "ui/desktop.h"

#include <algorithm>

namespace files::app {

namespace {

    using collab::ConflictStrategy;

    // The one selected entry when it has a history.
    model::Entry const* selected_with_history(ExplorerState const& state)
    {
        // Only exactly one selected entry counts; with none or several, every history command here
        // refuses.
        if (state.selection.size() != 1)
            return nullptr;
        auto const index = state.selection.selected().front();
        // The selected index is checked against the current listing before it is used.
        if (index >= state.location.entries.size() || !state.location.entries[index].workspace().history)
            return nullptr;
        return &state.location.entries[index];
    }

    // The returned function is empty when the load hooks have no wake, so the jobs get nothing to
    // call.
    std::function<void()> waker(ExplorerState const& state)
    {
        // A window wakes its interface thread; tests that poll need none.
        return state.location.load_hooks.wake ? std::function<void()>([] { ui::desktop().wake(); })
                                              : std::function<void()> {};
    }

    // The version of a conflict that is the file's current one: the first of
    // its versions among the heads, else its first.
    collab::Uuid current_of(model::HistorySummary const& summary, collab::FileConflictV1 const& conflict)
    {
        // For example, with versions [A, B] and heads [B] this returns B; when no version is a
        // head it returns A.
        for (auto const& version : conflict.versions) {
            if (std::ranges::find(summary.heads, version) != summary.heads.end())
                return version;
        }
        return conflict.versions.front();
    }

    std::string device_of(model::HistorySummary const& summary, collab::Uuid const& version)
    {
        // A version missing from the summary's list is named by the first 8 characters of its text
        // instead of a device.
        auto const found = std::ranges::find(summary.versions, version, &collab::FileVersionV1::id);
        return found == summary.versions.end() ? version.to_text().substr(0, 8)
                                               : history::key_short_form(found->actor.device);
    }

    // The same translated text becomes both the notice and the error, so the caller can fail while
    // the user still sees why.
    base::Result<void> refuse(ExplorerState& state, char const* message_id)
    {
        auto text = i18n::translate(message_id);
        set_notice(state, text);
        return base::fail(std::move(text));
    }

}

// Retargets the source only when the (path, record id) pair differs from what it was last told,
// unless force is set. A null target means nothing is selected or the file's history could not be
// opened.
void update_history_target(ExplorerState& state, bool force)
{
    auto& feature = state.features.history;
    std::optional<std::pair<std::filesystem::path, collab::Uuid>> wanted;
    if (auto const* entry = selected_with_history(state))
        wanted.emplace(entry->path, entry->workspace().history->record_id);
    // With the same file still selected, later calls do nothing; selecting another file or
    // clearing the selection changes wanted and retargets.
    if (!force && wanted == feature.told)
        return;
    feature.told = wanted;
    std::shared_ptr<collab::FileHistoryTransport const> target;
    if (wanted) {
        // A file that cannot be opened has no history to show.
        if (auto transport = history::HistoryTransport::open(wanted->first, wanted->second))
            target = std::move(*transport);
    }
    feature.source->set_target(std::move(target));
}

// Forcing reapplies the current selection even when told already matches, and any open sheet is
// closed before the history view opens.
void open_history(ExplorerState& state, std::optional<collab::Uuid> version)
{
    update_history_target(state, true);
    state.sheet.reset();
    state.features.history.source->open({ version });
    state.presentation.redraw = true;
}

base::Result<void> resolve_conflict(ExplorerState& state, cmd::ResolveConflict const& request)
{
    auto& feature = state.features.history;
    // One resolution at a time: pending_text is set while one is in flight.
    if (feature.pending_text)
        return refuse(state, "files-history-change-pending");
    auto const* entry = selected_with_history(state);
    if (!entry)
        return refuse(state, "files-select-file-with-history");
    auto started = history::start_resolution(
        feature, entry->path, { request.conflict_id, request.strategy, request.version_id }, waker(state));
    if (!started) {
        set_notice(state, started.error().text());
        return std::unexpected(started.error());
    }
    set_notice(state, std::move(*started));
    return {};
}

base::Result<void> open_merge_review(ExplorerState& state, collab::Uuid const& conflict_id)
{
    auto const* entry = selected_with_history(state);
    if (!entry)
        return refuse(state, "files-select-file-with-history");
    auto const& summary = *entry->workspace().history;
    auto const conflict = std::ranges::find(summary.conflicts, conflict_id, &collab::FileConflictV1::id);
    // Only an open conflict of the selected entry can be reviewed; any other id gets the same
    // refusal as having no selection.
    if (conflict == summary.conflicts.end() || conflict->status != collab::ConflictStatus::Open)
        return refuse(state, "files-select-file-with-history");
    // The incoming version is the first one that is not the current one.
    auto const current = current_of(summary, *conflict);
    auto const incoming = std::ranges::find_if(conflict->versions, [&](auto const& v) { return v != current; });
    // When every version equals the current one, the incoming version falls back to the current
    // one.
    auto const incoming_version = incoming == conflict->versions.end() ? current : *incoming;

    auto const text = history::checking_text(device_of(summary, incoming_version));
    Sheet sheet;
    sheet.title = i18n::translate_with("files-merge-review-title", { { "name", entry->name } });
    sheet.summary = text.summary;
    sheet.detail_lines = text.detail_lines;
    // poll_history matches this purpose to decide whether the sheet still waits for the preflight
    // answer.
    sheet.purpose = "merge-review";
    state.sheet = std::move(sheet);
    history::start_merge_preflight(
        state.features.history, entry->path, summary.record_id, conflict_id, incoming_version, waker(state));
    state.presentation.redraw = true;
    return {};
}

// Uses the path stored in the confirmation rather than the selection, and shows either the started
// text or the error as the notice.
void apply_safe_merge(ExplorerState& state, ConfirmSafeMerge const& merge)
{
    auto& feature = state.features.history;
    if (feature.pending_text) {
        (void)refuse(state, "files-history-change-pending");
        return;
    }
    auto started = history::start_resolution(
        feature, merge.path, { merge.conflict_id, ConflictStrategy::Merge, merge.version_id }, waker(state));
    set_notice(state, started ? std::move(*started) : started.error().text());
}

bool poll_history(ExplorerState& state)
{
    auto& feature = state.features.history;
    bool changed = false;
    // On success the summary is reread and written into every listing entry with that path; on
    // failure only the error text is shown.
    if (auto finished = history::poll_resolution(feature)) {
        changed = true;
        if (!finished->notice) {
            set_notice(state, finished->notice.error().text());
        } else {
            set_notice(state, std::move(*finished->notice));
            auto const summary = model::read_history_summary(finished->path.string());
            for (auto& entry : state.location.entries) {
                if (entry.path == finished->path.string())
                    entry.edit_workspace().history = summary;
            }
            // The target's history moved on; the view reads it afresh.
            feature.told.reset();
        }
    }
    bool const sheet_waits = state.sheet && state.sheet->purpose == "merge-review";
    // Taken before the poll, so the confirmation is built from the review as it stood when polled.
    auto const waiting = feature.merge_review;
    if (auto text = history::poll_merge_preflight(feature, sheet_waits)) {
        changed = true;
        state.sheet->summary = std::move(text->summary);
        state.sheet->detail_lines = std::move(text->detail_lines);
        // The sheet gains a confirm action only when the preflight says the merge can apply;
        // otherwise it shows the text alone.
        if (text->can_apply && waiting)
            state.sheet->confirm = ConfirmSafeMerge { waiting->path, waiting->conflict_id, waiting->incoming_version };
    }
    if (changed)
        state.presentation.redraw = true;
    return changed;
}

bool history_busy(ExplorerState const& state)
{
    auto const& feature = state.features.history;
    // Busy while a resolution is pending, or while a merge review exists that has not been
    // answered.
    return feature.pending_text || (feature.merge_review && !feature.merge_review->answered);
}

std::optional<collab::Uuid> history_version_node(std::string_view node_id)
{
    // An id such as this prefix followed by a version's text parses to that version; ids without
    // the prefix give nothing.
    constexpr std::string_view prefix = "files-history-version:";
    if (!node_id.starts_with(prefix))
        return std::nullopt;
    return collab::Uuid::parse(node_id.substr(prefix.size()));
}

// Order: the version history, then restore previous, then for each open conflict a keep-current
// item and a use-other item per other version. Last comes one merge review for the first open
// conflict when the file offers it.
std::vector<MenuEntry> history_menu_entries(model::Entry const& entry)
{
    std::vector<MenuEntry> entries;
    if (!entry.workspace().history)
        return entries;
    auto const& summary = *entry.workspace().history;
    auto const item = [](std::string label, Command command) {
        return MenuEntry { std::move(label), std::move(command), ui::MenuCheck::None };
    };
    entries.push_back(item(i18n::translate("files-version-history"), cmd::ShowHistory {}));
    // A previous version exists when the current one has a parent listed.
    if (summary.total_versions > 1 && summary.versions.size() > 1)
        entries.push_back(item(i18n::translate("files-restore-previous"), cmd::ShowHistory { summary.versions[1].id }));
    std::optional<collab::Uuid> reviewable;
    for (auto const& conflict : summary.conflicts) {
        if (conflict.status != collab::ConflictStatus::Open)
            continue;
        auto const name = history::conflict_short_form(conflict.id);
        auto const current = current_of(summary, conflict);
        entries.push_back(item(i18n::translate_with("files-resolve-keep-current", { { "conflict", name } }),
            cmd::ResolveConflict { conflict.id, ConflictStrategy::KeepCurrent, current }));
        for (auto const& other : conflict.versions) {
            if (other == current)
                continue;
            entries.push_back(item(i18n::translate_with("files-resolve-use-other",
                                       { { "conflict", name }, { "device", device_of(summary, other) } }),
                cmd::ResolveConflict { conflict.id, ConflictStrategy::UseOther, other }));
        }
        // Only the first open conflict becomes the merge-review target.
        if (!reviewable)
            reviewable = conflict.id;
    }
    if (reviewable && history::offers_merge_review(entry.path))
        entries.push_back(item(i18n::translate("files-merge-review-menu"), cmd::ReviewMerge { *reviewable }));
    return entries;
}

}
