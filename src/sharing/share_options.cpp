/*
 * Turns the options chosen in a menu into share-protocol requests, and refuses options the
 * protocol would not accept. Expiry times are millisecond durations added to the current epoch
 * time; the sum saturates instead of wrapping. link_request and person_request run their checks
 * and return either the request or a message id, which the caller translates.
 */
#include "sharing/share_options.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace files::sharing {

namespace {

    // 24 × 60 × 60 × 1000 ms; Week is 604,800,000 and Month, taken as 30 days, is 2,592,000,000.
    constexpr std::uint64_t day_ms = 86400000;

    constexpr std::string_view invalid_options = "files-share-invalid-options";

}

std::optional<std::uint64_t> expiry_duration_ms(Expiry expiry)
{
    switch (expiry) {
    case Expiry::Day:
        return day_ms;
    case Expiry::Week:
        return 7 * day_ms;
    case Expiry::Month:
        return 30 * day_ms;
    case Expiry::Never:
        return std::nullopt;
    }
    // A value outside the four expiries is treated as no expiry.
    return std::nullopt;
}

std::uint64_t epoch_ms(std::chrono::system_clock::time_point now)
{
    auto const since = now.time_since_epoch();
    // Clamping negative times keeps the unsigned cast from wrapping into a huge value.
    if (since.count() < 0)
        return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::optional<std::uint64_t> expires_at_ms(Expiry expiry, std::uint64_t now_ms)
{
    auto const duration = expiry_duration_ms(expiry);
    if (!duration)
        return std::nullopt;
    // Saturates instead of wrapping. With now_ms = 1,000 and Week the result is 604,801,000; with
    // now_ms near the maximum it is the maximum.
    if (now_ms > std::numeric_limits<std::uint64_t>::max() - *duration)
        return std::numeric_limits<std::uint64_t>::max();
    return now_ms + *duration;
}

std::expected<collaboration::CreateLink, std::string_view> link_request(
    Uuid const& record_id, ShareOptions const& options, std::uint64_t now_ms)
{
    // A recipient means a person share, which never goes through the link path.
    if (options.recipient)
        return std::unexpected(invalid_options);
    auto const expires = expires_at_ms(options.expiry, now_ms);
    if (!expires)
        return std::unexpected("files-share-link-needs-expiry");
    std::optional<std::uint32_t> limit;
    // OneUse gives a limit of 1. Bounded counts must be 2 to 1000, so a bounded count of 1 is
    // refused, as is UnlimitedUses.
    if (std::holds_alternative<OneUse>(options.uses))
        limit = 1;
    else if (auto const* bounded = std::get_if<BoundedUses>(&options.uses);
             bounded && bounded->count >= min_bounded_uses && bounded->count <= max_bounded_uses)
        limit = bounded->count;
    else
        return std::unexpected("files-share-invalid-uses");
    // The permission goes out as its byte value: View 0, Edit 1.
    return collaboration::CreateLink { record_id, static_cast<std::uint8_t>(options.permission), *expires, limit };
}

std::expected<collaboration::ShareWithPerson, std::string_view> person_request(
    Uuid const& record_id, ShareOptions const& options, std::span<Key32 const> device_keys, std::uint64_t now_ms)
{
    if (!options.recipient || !std::holds_alternative<UnlimitedUses>(options.uses))
        return std::unexpected(invalid_options);
    // Keys are copied, sorted and deduplicated before counting. Three keys with two equal count as
    // 2 devices, and 33 distinct keys are refused.
    std::vector<Key32> devices(device_keys.begin(), device_keys.end());
    std::ranges::sort(devices);
    devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
    if (devices.empty() || devices.size() > max_person_devices)
        return std::unexpected(invalid_options);
    return collaboration::ShareWithPerson { record_id, *options.recipient, std::move(devices),
        static_cast<std::uint8_t>(options.permission), expires_at_ms(options.expiry, now_ms) };
}

}
