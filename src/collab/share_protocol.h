#pragma once

// The share service's messages: one request and one response per
// connection, each the payload of one frame in the compact encoding. The
// explorer encodes requests and decodes responses; the workspace simulator
// does the opposite, with the same functions.

#include "base/result.h"
#include "collab/compact_encoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace files::collaboration {

inline constexpr std::uint16_t share_schema_version = 2;

enum class SharePermission : std::uint8_t { View = 0, Edit = 1 };

// Index 0: share a record with a person's certified devices.
struct ShareWithPerson {
    Uuid record_id;
    Key32 person {};
    std::vector<Key32> devices;
    std::uint8_t permission { 0 };
    std::optional<std::uint64_t> expires_at_ms;
    bool operator==(ShareWithPerson const&) const = default;
};

// Index 1: create a bearer link.
struct CreateLink {
    Uuid record_id;
    std::uint8_t permission { 0 };
    std::uint64_t expires_at_ms { 0 };
    std::optional<std::uint32_t> use_limit;
    bool operator==(CreateLink const&) const = default;
};

// Index 2: revoke a grant.
struct Revoke {
    Uuid grant_id;
    bool operator==(Revoke const&) const = default;
};

struct ShareRequest {
    std::uint16_t schema_version { share_schema_version };
    std::variant<ShareWithPerson, CreateLink, Revoke> command;
    bool operator==(ShareRequest const&) const = default;
};

// Index 0. The explorer uses only `recipient` and `delivered`; the other
// fields are the service's and are decoded by position and type.
struct ShareCreated {
    Uuid grant_id;
    Uuid record_id;
    Uuid workspace_id;
    Key32 recipient {};
    bool can_edit { false };
    std::optional<std::uint64_t> expires_at_ms;
    Key32 granted_by {};
    // Delivery to the recipient's devices completed (enumeration index 1),
    // or is still pending (index 0).
    bool delivered { false };
    bool operator==(ShareCreated const&) const = default;
};

struct LinkCreated {
    std::string link;
    bool operator==(LinkCreated const&) const = default;
};

struct Revoked {
    Uuid grant_id;
    // False when the grant was already inactive.
    bool was_active { false };
    bool operator==(Revoked const&) const = default;
};

enum class ShareRefusal : std::uint8_t {
    UnsupportedVersion,
    InvalidRequest,
    RecordNotFound,
    LimitReached,
    FrameTooLarge,
    Internal,
};
inline constexpr std::uint8_t last_share_refusal = static_cast<std::uint8_t>(ShareRefusal::Internal);

struct ShareRefused {
    ShareRefusal code { ShareRefusal::Internal };
    bool operator==(ShareRefused const&) const = default;
};

struct ShareResponse {
    std::uint16_t schema_version { share_schema_version };
    std::variant<ShareCreated, LinkCreated, Revoked, ShareRefused> body;
    bool operator==(ShareResponse const&) const = default;
};

// The code's name as the refusal message shows it ("RecordNotFound").
std::string_view refusal_name(ShareRefusal code);

// Each appends one whole value to `out`; fails with the encoder's text.
[[nodiscard]] base::Result<void> encode_share_request(ShareRequest const& request, Bytes& out);
[[nodiscard]] base::Result<void> encode_share_response(ShareResponse const& response, Bytes& out);
// Each decodes one whole payload; fails with the decoder's text.
[[nodiscard]] base::Result<ShareRequest> decode_share_request(std::span<std::uint8_t const> payload);
[[nodiscard]] base::Result<ShareResponse> decode_share_response(std::span<std::uint8_t const> payload);

}
