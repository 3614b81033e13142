#pragma once

// The merge review of a conflict in a plain-text file: the file system's
// deterministic merge preflight for the conflict, and what the review sheet
// says about it.

#include "services/collab/uuid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files::history {

inline constexpr std::size_t max_preflight_size = 4096;
inline constexpr std::size_t max_explanation_size = 512;
inline constexpr std::size_t max_diff_summary_size = 1024;

struct MergePreflight {
    collab::Uuid conflict_id;
    // Both revisions survive a deterministic merge.
    bool safe { false };
    std::string explanation;
    std::string diff_summary;
    bool operator==(MergePreflight const&) const = default;
};

// The preflight for `conflict`; nothing when the document is malformed,
// names another or the nil conflict, or breaks a bound.
[[nodiscard]] std::optional<MergePreflight> decode_merge_preflight(std::string_view text, collab::Uuid const& conflict);

// Reads the preflight of `conflict` on the file; nothing when it is
// unavailable for any reason.
[[nodiscard]] std::optional<MergePreflight> read_merge_preflight(
    std::filesystem::path const& path, collab::Uuid const& conflict);

// Whether a file's conflicts may be reviewed for a merge: its extension,
// lower-cased, is "txt" or "lumo".
bool offers_merge_review(std::filesystem::path const& path);

// What the review sheet shows, in the interface language.
struct MergeReviewText {
    std::string summary;
    std::vector<std::string> detail_lines;
    // Only a safe preflight may be applied from the sheet.
    bool can_apply { false };
    bool operator==(MergeReviewText const&) const = default;
};

// While the preflight runs; `device` is the incoming version's device in its
// short form.
MergeReviewText checking_text(std::string const& device);
// Once it has answered (nothing: unavailable).
MergeReviewText answered_text(std::optional<MergePreflight> const& preflight);

}
