#pragma once

// A sharing change the user asks for, and turning it into the one request
// the share service gets. The checks run in a fixed order and the first that
// fails is the notice: a share job still running, no collaborative file
// selected, no share service for the workspace, a person who cannot be
// reached, then the options themselves.

#include "collab/share_protocol.h"
#include "collab/trusted_identities.h"
#include "sharing/share_options.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace files::sharing {

// A link for one view within a day.
struct OneTimeLink {
    bool operator==(OneTimeLink const&) const = default;
};
// A link or a person share with the options chosen in a menu.
struct ShareWithOptions {
    ShareOptions options;
    bool operator==(ShareWithOptions const&) const = default;
};
struct RevokeGrant {
    Uuid grant_id;
    bool operator==(RevokeGrant const&) const = default;
};
using ShareChange = std::variant<OneTimeLink, ShareWithOptions, RevokeGrant>;

// What a person share from the plain "Share with" entry uses.
ShareChange share_with_person(Key32 const& person, Permission permission, Expiry expiry);

enum class ShareJobKind : std::uint8_t { OneTimeLink, Link, Person, Revoke };
ShareJobKind job_kind(ShareChange const& change);

// The selected entry, when exactly one is.
struct ShareTarget {
    std::filesystem::path path;
    std::optional<Uuid> record_id;
    bool is_folder { false };
};

struct ShareContext {
    bool job_running { false };
    std::optional<ShareTarget> target;
    // The share service's socket for a file, looked up only once the file
    // qualifies (share_service_endpoint in the program).
    std::function<std::optional<std::filesystem::path>(std::filesystem::path const&)> endpoint;
    collaboration::TrustedIdentities const* people { nullptr };
    std::uint64_t now_ms { 0 };
};

struct PreparedShare {
    ShareJobKind kind { ShareJobKind::OneTimeLink };
    collaboration::ShareRequest request;
    std::filesystem::path socket;
    std::filesystem::path file;
    // The status notice while the job runs.
    std::string progress;
};

// The request for `change`, or the notice of the first check that fails.
[[nodiscard]] std::expected<PreparedShare, std::string> prepare_share(
    ShareChange const& change, ShareContext const& context);

}
