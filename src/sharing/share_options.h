#pragma once

// What a share request is made from, and the checks a request must pass
// before anything is sent: a link needs an expiry and one use or 2 to 1000
// uses; a person share goes to 1 to 32 distinct certified devices and has
// no use limit.

#include "collab/share_protocol.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace files::sharing {

using collaboration::Key32;
using collaboration::Uuid;

enum class Permission : std::uint8_t { View = 0, Edit = 1 };
enum class Expiry : std::uint8_t { Day = 0, Week = 1, Month = 2, Never = 3 };

// Exactly one redemption.
struct OneUse {
    bool operator==(OneUse const&) const = default;
};
// A link redeemable `count` times.
struct BoundedUses {
    std::uint32_t count { 0 };
    bool operator==(BoundedUses const&) const = default;
};
struct UnlimitedUses {
    bool operator==(UnlimitedUses const&) const = default;
};
using Uses = std::variant<OneUse, BoundedUses, UnlimitedUses>;

inline constexpr std::uint32_t min_bounded_uses = 2;
inline constexpr std::uint32_t max_bounded_uses = 1000;
inline constexpr std::size_t max_person_devices = 32;

struct ShareOptions {
    // A person's root key; none for a link.
    std::optional<Key32> recipient;
    Permission permission { Permission::View };
    Expiry expiry { Expiry::Day };
    Uses uses { OneUse {} };
    bool operator==(ShareOptions const&) const = default;
};

// How long an expiry lasts; nothing for Never.
std::optional<std::uint64_t> expiry_duration_ms(Expiry expiry);

// Milliseconds since the Unix epoch; a clock before the epoch counts as 0.
std::uint64_t epoch_ms(std::chrono::system_clock::time_point now);

// `now_ms` plus the expiry's duration, the largest value when that
// overflows; nothing for Never.
std::optional<std::uint64_t> expires_at_ms(Expiry expiry, std::uint64_t now_ms);

// The link request for `options`, or the message id of the refusal:
// "files-share-invalid-options" (a recipient), "files-share-link-needs-expiry",
// "files-share-invalid-uses".
[[nodiscard]] std::expected<collaboration::CreateLink, std::string_view> link_request(
    Uuid const& record_id, ShareOptions const& options, std::uint64_t now_ms);

// The person share for `options` with the person's certified device keys
// (sorted, each sent once), or "files-share-invalid-options" when the uses
// are not unlimited, there is no recipient, or the keys are not 1 to 32.
[[nodiscard]] std::expected<collaboration::ShareWithPerson, std::string_view> person_request(
    Uuid const& record_id, ShareOptions const& options, std::span<Key32 const> device_keys, std::uint64_t now_ms);

}
