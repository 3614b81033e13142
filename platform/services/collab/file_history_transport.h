#pragma once

// What a history view reads and restores through: one file's history
// transport, in the order the view uses its operations. The transport never
// raises messages; it answers read errors and checked outcomes for the view
// to present.

#include "services/collab/history_query.h"
#include "services/collab/history_records.h"

#include <expected>
#include <string>

namespace collab {

class FileHistoryTransport {
public:
    virtual ~FileHistoryTransport() = default;

    // The record whose history this is.
    virtual Uuid const& record_id() const = 0;
    // A page or a version, as the file system answers `query`.
    [[nodiscard]] virtual std::expected<ReadValue, ReadError> read(FileHistoryReadQueryV1 const& query) const = 0;
    // The raw content a content query names, at most
    // max_history_content_size bytes.
    [[nodiscard]] virtual std::expected<std::string, ReadError> read_content(
        FileHistoryReadQueryV1 const& query) const = 0;
    // The review a restore must carry.
    [[nodiscard]] virtual std::expected<RestoreReview, CheckedOutcome> review() const = 0;
    // Sends a restore, undo or redo and reads its outcome.
    [[nodiscard]] virtual CheckedOutcome restore(RestoreRequest const& request) const = 0;
    // The outcome of the request with `intent_id`.
    [[nodiscard]] virtual CheckedOutcome result(Uuid const& intent_id) const = 0;
};

}
