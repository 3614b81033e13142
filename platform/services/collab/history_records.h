#pragma once

// The records a history view exchanges with the synchronising file system
// through one file: pages and versions it reads, the review that pins what
// a restore may change, the restore request and the checked outcome of a
// restore, an undo or a redo. Decoders give nothing for a document that is
// malformed, carries another schema version or breaks a rule; the encoder
// writes compact JSON with the fields in their fixed order.

#include "services/collab/collab_types.h"
#include "services/collab/uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace collab {

inline constexpr std::uint16_t history_schema_version = 1;
// Bounds of the documents read and written on the file.
inline constexpr std::size_t max_history_response_size = 61440;
inline constexpr std::size_t max_history_content_size = 49152;
inline constexpr std::size_t max_history_request_size = 1024;
// A frontier names the heads a read or review saw.
inline constexpr std::size_t max_frontier = 8;
inline constexpr std::size_t max_page_versions = 64;

// Where a read or review was answered: the workspace, the mount's lifetime,
// the record and the heads it saw.
struct ReadScope {
    Uuid workspace_id;
    Uuid mount_lifetime;
    Uuid record_id;
    std::vector<Uuid> frontier;
    bool operator==(ReadScope const&) const = default;
};

struct HistoryPage {
    ReadScope scope;
    std::vector<FileVersionV1> versions;
    std::uint64_t total_versions { 0 };
    std::vector<Uuid> heads;
    std::optional<Uuid> current_revision;
    // Where the next page starts; nothing on the last page.
    std::optional<Uuid> next_after;
    bool operator==(HistoryPage const&) const = default;
};

struct VersionRead {
    ReadScope scope;
    FileVersionV1 version;
    bool operator==(VersionRead const&) const = default;
};

using ReadValue = std::variant<HistoryPage, VersionRead>;

// Index order of the file system's read errors.
enum class ReadError : std::uint8_t {
    Stale,
    NotVisible,
    MissingVersion,
    InvalidRequest,
    Unavailable,
    TooLarge,
    NoContent
};

// A successful read response, or the error it carries; nothing for a
// document that is not a read response of schema 1.
[[nodiscard]] std::optional<std::variant<ReadValue, ReadError>> decode_read_response(std::string_view text);

struct RestoreReview {
    std::uint16_t schema_version { history_schema_version };
    Uuid workspace_id;
    Uuid mount_lifetime;
    Uuid record_id;
    std::vector<Uuid> frontier;
    bool operator==(RestoreReview const&) const = default;
};

// A review that may be sent back: schema 1 and no nil identifier.
bool is_usable(RestoreReview const& review);
[[nodiscard]] std::optional<RestoreReview> decode_review(std::string_view text);

struct RestoreVersion {
    Uuid version_id;
    bool operator==(RestoreVersion const&) const = default;
};
struct UndoRestore {
    Uuid restore_intent;
    bool operator==(UndoRestore const&) const = default;
};
struct RedoRestore {
    Uuid undo_intent;
    bool operator==(RedoRestore const&) const = default;
};
using RestoreOperation = std::variant<RestoreVersion, UndoRestore, RedoRestore>;

struct RestoreRequest {
    std::uint16_t schema_version { history_schema_version };
    Uuid intent_id;
    RestoreReview review;
    RestoreOperation operation;
    bool operator==(RestoreRequest const&) const = default;
};

// Schema 1 for the request and its review, and the intent id and the
// review's identifiers are not all nil.
bool is_valid(RestoreRequest const& request);
// Compact JSON, fields in the order schema_version, intent_id, review,
// operation; nothing for an invalid request.
[[nodiscard]] std::optional<std::string> encode_restore_request(RestoreRequest const& request);

struct PriorReference {
    std::optional<Uuid> observed_revision;
    std::optional<Digest32> legacy_content_representative;
    bool operator==(PriorReference const&) const = default;
};

struct RestoreReceipt {
    std::uint16_t schema_version { history_schema_version };
    Uuid intent_id;
    Uuid workspace_id;
    Uuid mount_lifetime;
    Uuid record_id;
    Uuid selected_version;
    std::optional<Uuid> prior_revision;
    PriorReference prior_reference;
    Uuid restored_revision;
    // The intent this one takes back (an undo names its restore, a redo its
    // undo); nothing for a restore.
    std::optional<Uuid> compensates;
    bool operator==(RestoreReceipt const&) const = default;
};

namespace outcome {
    struct Applied {
        RestoreReceipt receipt;
        bool operator==(Applied const&) const = default;
    };
    struct Unchanged {
        Uuid intent_id;
        RestoreReview review;
        bool operator==(Unchanged const&) const = default;
    };
    struct RecoveryPending {
        Uuid intent_id;
        bool operator==(RecoveryPending const&) const = default;
    };
    struct ReviewRequired {
        bool operator==(ReviewRequired const&) const = default;
    };
    struct NotVisible {
        bool operator==(NotVisible const&) const = default;
    };
    struct ReadOnly {
        bool operator==(ReadOnly const&) const = default;
    };
    struct PendingWrites {
        bool operator==(PendingWrites const&) const = default;
    };
    struct UnsupportedOwner {
        std::string mapping;
        bool operator==(UnsupportedOwner const&) const = default;
    };
    struct Unavailable {
        bool operator==(Unavailable const&) const = default;
    };
    struct InvalidRequest {
        bool operator==(InvalidRequest const&) const = default;
    };
}

using CheckedOutcome = std::variant<outcome::Applied, outcome::Unchanged, outcome::RecoveryPending,
    outcome::ReviewRequired, outcome::NotVisible, outcome::ReadOnly, outcome::PendingWrites, outcome::UnsupportedOwner,
    outcome::Unavailable, outcome::InvalidRequest>;

// The outcome a checked history response carries; nothing for a document
// that is not one of schema 1.
[[nodiscard]] std::optional<CheckedOutcome> decode_checked_response(std::string_view text);

// The outcome's tag as the file system writes it ("applied", "read_only" …).
std::string_view outcome_name(CheckedOutcome const& outcome);

}
