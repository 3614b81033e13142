#pragma once

// The history work the explorer runs off the interface thread: one conflict
// resolution at a time, and the merge preflight of the review sheet. Each
// runs on a worker of its own that touches nothing but its result slot; the
// interface thread polls the slots on every synchronisation pass.

#include "base/result.h"
#include "base/result_slot.h"
#include "history/conflict_request.h"
#include "history/history_transport.h"
#include "history/merge_preflight.h"
#include "ui/history_source.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace files::history {

struct ResolutionJob {
    std::filesystem::path path;
    std::shared_ptr<base::ResultSlot<base::Result<void>>> slot;
};

// The record and conflict the merge review sheet waits for.
struct MergeReviewWait {
    std::filesystem::path path;
    collab::Uuid record_id;
    collab::Uuid conflict_id;
    // The version a confirmed merge brings in.
    collab::Uuid incoming_version;
    std::shared_ptr<base::ResultSlot<std::optional<MergePreflight>>> slot;
    // Set once the answer has been shown.
    bool answered { false };
};

struct HistoryFeature {
    std::optional<ResolutionJob> job;
    // The notice shown while the job runs; it doubles as the running flag.
    std::optional<std::string> pending_text;
    // The notice shown when it succeeds.
    std::optional<std::string> success_text;
    std::optional<MergeReviewWait> merge_review;
    // The history view's source, shared with the history mode, and the
    // file and record it was last told about.
    std::shared_ptr<ui::FileHistorySource> source { std::make_shared<ui::FileHistorySource>() };
    std::optional<std::pair<std::filesystem::path, collab::Uuid>> told;
};

// Starts writing the resolution on a worker. Answers the pending text to
// show, or fails with "files-history-change-pending" (translated) while
// another history change runs.
[[nodiscard]] base::Result<std::string> start_resolution(HistoryFeature& feature, std::filesystem::path const& path,
    ResolveConflict const& request, std::function<void()> wake = {});

struct ResolutionFinished {
    std::filesystem::path path;
    // The notice to show: the success text, or the failure's text.
    base::Result<std::string> notice;
};
// The finished resolution, once; the pending and success texts are cleared.
[[nodiscard]] std::optional<ResolutionFinished> poll_resolution(HistoryFeature& feature);

using PreflightRead = std::function<std::optional<MergePreflight>()>;

// Starts the preflight of `conflict` for the review sheet, replacing any
// earlier wait; `read` defaults to reading the file's preflight attribute.
void start_merge_preflight(HistoryFeature& feature, std::filesystem::path const& path, collab::Uuid const& record,
    collab::Uuid const& conflict, collab::Uuid const& incoming_version, std::function<void()> wake = {},
    PreflightRead read = {});

// The sheet's text once the preflight it waits for has answered, once.
// Nothing while it runs, and nothing ever for a wait that is no longer the
// sheet's: `sheet_open` false (closed or replaced by another sheet) drops
// it, and a new start replaces it, so an earlier preflight's answer is never
// shown for a later conflict.
[[nodiscard]] std::optional<MergeReviewText> poll_merge_preflight(HistoryFeature& feature, bool sheet_open);

}
