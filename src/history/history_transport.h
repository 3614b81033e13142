#pragma once

// The history transport of one file: every read and request a history view
// makes goes through one open handle on that file, each as a single
// attribute access. The transport raises no messages; it answers read
// errors and checked outcomes for the view to present.

#include "base/result.h"
#include "base/unique_fd.h"
#include "services/collab/file_history_transport.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace files::history {

using collab::CheckedOutcome;
using collab::ReadError;
using collab::ReadValue;
using collab::RestoreRequest;
using collab::RestoreReview;
using collab::Uuid;
namespace outcome = collab::outcome;

// The read error an operating-system error of a read stands for (ENODATA:
// the attribute is absent).
ReadError read_error_for(int error);
// The outcome an operating-system error of review, restore or result stands
// for; EALREADY is not among them (restore answers it itself).
CheckedOutcome outcome_for(int error);

inline constexpr char unsupported_owner_mapping[]
    = "The filesystem has no checked restore mapping for this content owner";

// A fresh random identifier (version 4).
Uuid random_uuid();

class HistoryTransport final : public collab::FileHistoryTransport {
public:
    // Opens `path` for the transport of record `record_id`, with a new
    // instance id. Fails with the operating system's error.
    [[nodiscard]] static base::Result<std::shared_ptr<HistoryTransport>> open(
        std::filesystem::path const& path, Uuid const& record_id);

    std::filesystem::path const& path() const { return m_path; }
    Uuid const& record_id() const override { return m_record_id; }
    Uuid const& instance_id() const { return m_instance_id; }

    // A page or a version, as the file system answers `query`.
    [[nodiscard]] std::expected<ReadValue, ReadError> read(collab::FileHistoryReadQueryV1 const& query) const;
    // The raw content a content query names, at most max_content_size bytes.
    [[nodiscard]] std::expected<std::string, ReadError> read_content(collab::FileHistoryReadQueryV1 const& query) const;
    // The review a restore must carry.
    [[nodiscard]] std::expected<RestoreReview, CheckedOutcome> review() const;
    // Sends a restore, undo or redo and reads its outcome.
    [[nodiscard]] CheckedOutcome restore(RestoreRequest const& request) const;
    // The outcome of the request with `intent_id`.
    [[nodiscard]] CheckedOutcome result(Uuid const& intent_id) const;

private:
    HistoryTransport(std::filesystem::path path, Uuid record_id, base::UniqueFd fd);

    std::filesystem::path m_path;
    Uuid m_record_id;
    Uuid m_instance_id;
    base::UniqueFd m_fd;
};

}
