#pragma once

// The owner record a transfer keeps beside each private thing it makes (in a
// staging folder, and next to a quarantined source): which process made it
// (its pid, its start time and the boot it ran in) and where the item came
// from and went. One whose owner is gone was left by an interrupted transfer
// and can be put right by whoever finds it.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files::fileops {

// The record's name inside a staging folder, and the suffix that names the
// record of a quarantined source beside it.
inline constexpr std::string_view owner_record_name = "owner";
inline constexpr std::string_view owner_record_suffix = ".owner";
// Made in a staging folder once the payload holds the whole item.
inline constexpr std::string_view copied_marker_name = "copied";

struct TransferRecord {
    long pid { 0 };
    std::uint64_t start_time { 0 };
    std::string boot_id;
    // The item's path before the transfer.
    std::filesystem::path source;
    // Where the copy was published (quarantine folders only).
    std::optional<std::filesystem::path> published;
};

// Writes this process's record to the file `record` (mode 0600), which must
// not exist yet.
[[nodiscard]] base::Result<void> write_transfer_record(std::filesystem::path const& record,
    std::filesystem::path const& source, std::optional<std::filesystem::path> const& published = std::nullopt);

// The record in the file `record`, or nothing when there is none, it is not
// a private file of this user, or it is incomplete (its writer was stopped
// half-way).
std::optional<TransferRecord> read_transfer_record(std::filesystem::path const& record);

// True while the process that wrote `record` runs. When that cannot be told
// (no /proc), the owner counts as alive, so nothing is touched.
bool owner_alive(TransferRecord const& record);

}
