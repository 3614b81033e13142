/*
 * Runs conflict resolution and the merge preflight on detached threads. Each thread shares only a
 * result slot with the interface thread, which takes the result when it polls. The HistoryFeature
 * fields tie a job to its texts and a wait to its sheet; they are set at start and cleared when
 * the result is taken.
 */
#include "history/history_jobs.h"

#include "i18n/translate.h"

#include <thread>

namespace files::history {

base::Result<std::string> start_resolution(HistoryFeature& feature, std::filesystem::path const& path,
    ResolveConflict const& request, std::function<void()> wake)
{
    if (feature.pending_text)
        return base::fail(i18n::translate("files-history-change-pending"));
    auto slot = base::ResultSlot<base::Result<void>>::create(std::move(wake));
    feature.job = ResolutionJob { path, slot };
    feature.pending_text = i18n::translate(strategy_pending_message(request.strategy));
    feature.success_text = i18n::translate(resolution_success_message);
    // The thread holds its own copies of path and request and holds the slot through a shared
    // pointer, so once detached it needs nothing from feature.
    std::thread([slot, path, request] { (void)slot->fill(resolve_conflict(path, request)); }).detach();
    return *feature.pending_text;
}

std::optional<ResolutionFinished> poll_resolution(HistoryFeature& feature)
{
    if (!feature.job)
        return std::nullopt;
    auto result = feature.job->slot->take();
    if (!result)
        return std::nullopt;
    ResolutionFinished finished { feature.job->path, std::string() };
    // When no success text was set, the generic saved message is shown instead.
    if (*result)
        finished.notice = feature.success_text.value_or(i18n::translate("files-history-change-saved"));
    else
        finished.notice = std::unexpected(result->error());
    feature.job.reset();
    feature.pending_text.reset();
    feature.success_text.reset();
    return finished;
}

void start_merge_preflight(HistoryFeature& feature, std::filesystem::path const& path, collab::Uuid const& record,
    collab::Uuid const& conflict, collab::Uuid const& incoming_version, std::function<void()> wake, PreflightRead read)
{
    if (!read)
        read = [path, conflict] { return read_merge_preflight(path, conflict); };
    auto slot = base::ResultSlot<std::optional<MergePreflight>>::create(std::move(wake));
    // Replacing the wait orphans any earlier slot. Its worker still fills that slot, but nothing
    // polls it again.
    feature.merge_review = MergeReviewWait { path, record, conflict, incoming_version, slot, false };
    std::thread([slot, read = std::move(read)] { (void)slot->fill(read()); }).detach();
}

std::optional<MergeReviewText> poll_merge_preflight(HistoryFeature& feature, bool sheet_open)
{
    if (!feature.merge_review)
        return std::nullopt;
    if (!sheet_open) {
        feature.merge_review.reset();
        return std::nullopt;
    }
    auto& wait = *feature.merge_review;
    // The slot is taken only once, so after the answer is shown, later polls yield nothing until a
    // new start.
    if (wait.answered)
        return std::nullopt;
    auto preflight = wait.slot->take();
    if (!preflight)
        return std::nullopt;
    wait.answered = true;
    return answered_text(*preflight);
}

}
