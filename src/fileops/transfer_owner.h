#pragma once

// The owner record a transfer writes into each private folder it makes: which
// process made it (its pid, its start time and the boot it ran in) and where
// the item came from and went. A folder whose owner is gone was left by an
// interrupted transfer and can be put right by whoever finds it.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files::fileops {

inline constexpr std::string_view owner_record_name = "owner";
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

// Writes this process's record into `folder`, which must not hold one yet.
[[nodiscard]] base::Result<void> write_transfer_record(std::filesystem::path const& folder,
    std::filesystem::path const& source, std::optional<std::filesystem::path> const& published = std::nullopt);

// The record in `folder`, or nothing when there is none or it is incomplete
// (its writer was stopped half-way).
std::optional<TransferRecord> read_transfer_record(std::filesystem::path const& folder);

// True while the process that wrote `record` runs. When that cannot be told
// (no /proc), the owner counts as alive, so nothing is touched.
bool owner_alive(TransferRecord const& record);

}
