#pragma once

// The received-file service's messages, framed and encoded like the share
// service's. The explorer sends only AdmitLink; the other two commands are
// the service's own and are here so the service side can be written with
// the same code.

#include "base/result.h"
#include "collab/compact_encoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace files::collaboration {

inline constexpr std::uint16_t received_file_schema_version = 1;

// Index 0: admit the record a share link names.
struct AdmitLink {
    std::string link;
    bool operator==(AdmitLink const&) const = default;
};
// Indexes 1 and 2: the service's commands on an earlier admission.
struct RetryAdmission {
    Uuid record_id;
    Uuid admission_id;
    bool operator==(RetryAdmission const&) const = default;
};
struct ReleaseAdmission {
    Uuid record_id;
    Uuid admission_id;
    bool operator==(ReleaseAdmission const&) const = default;
};

struct ReceivedFileRequest {
    std::uint16_t schema_version { received_file_schema_version };
    std::variant<AdmitLink, RetryAdmission, ReleaseAdmission> command;
    bool operator==(ReceivedFileRequest const&) const = default;
};

// What the service tells about an admission. The explorer uses only
// `local_file`; the rest is decoded by position and type.
struct AdmissionRecord {
    Uuid record_id;
    Uuid admission_id;
    bool writable { false };
    std::optional<std::uint64_t> expires_at_ms;
    std::optional<std::pair<std::uint8_t, std::uint64_t>> progress;
    // The received file's local path, and whether it is available now
    // (false: its mount is still starting).
    std::optional<std::pair<std::string, bool>> local_file;
    bool operator==(AdmissionRecord const&) const = default;
};

// Index 0.
struct Admitted {
    bool newly_admitted { false };
    AdmissionRecord record;
    bool operator==(Admitted const&) const = default;
};
// Index 1: the answer to the service's other commands.
struct AdmissionUpdated {
    AdmissionRecord record;
    bool operator==(AdmissionUpdated const&) const = default;
};

enum class ReceivedFileRefusal : std::uint8_t {
    UnsupportedVersion,
    InvalidRequest,
    InvalidLink,
    Collision,
    NotFound,
    LimitReached,
    FrameTooLarge,
    Internal,
};
inline constexpr std::uint8_t last_received_file_refusal = static_cast<std::uint8_t>(ReceivedFileRefusal::Internal);

// Index 2.
struct ReceivedFileRefused {
    ReceivedFileRefusal code { ReceivedFileRefusal::Internal };
    bool operator==(ReceivedFileRefused const&) const = default;
};

struct ReceivedFileResponse {
    std::uint16_t schema_version { received_file_schema_version };
    std::variant<Admitted, AdmissionUpdated, ReceivedFileRefused> body;
    bool operator==(ReceivedFileResponse const&) const = default;
};

std::string_view refusal_name(ReceivedFileRefusal code);

[[nodiscard]] base::Result<void> encode_received_file_request(ReceivedFileRequest const& request, Bytes& out);
[[nodiscard]] base::Result<void> encode_received_file_response(ReceivedFileResponse const& response, Bytes& out);
[[nodiscard]] base::Result<ReceivedFileRequest> decode_received_file_request(std::span<std::uint8_t const> payload);
[[nodiscard]] base::Result<ReceivedFileResponse> decode_received_file_response(std::span<std::uint8_t const> payload);

}
