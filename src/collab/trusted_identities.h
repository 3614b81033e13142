#pragma once

// The people the user trusts, as the explorer keeps them: read from the
// desktop's trusted identity directory, validated, and sorted for display.
// Used on the interface thread only; the file's size bound keeps the read
// short.

#include "base/result.h"
#include "services/identity/trusted_identity_projection.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace files::collaboration {

inline constexpr char const* trusted_identities_variable = "KESU_TRUSTED_IDENTITIES";
inline constexpr char const* default_trusted_identities_path = "/run/kesu/identity-projection/trusted-identities.json";
inline constexpr std::uintmax_t max_trusted_identities_size = 131072;

struct TrustedDevice {
    std::string label;
    identity::PublicKey user_key {};
    identity::PublicKey device_key {};
    identity::DeviceCapabilities capabilities;
    std::uint64_t issued_at_ns { 0 };
    std::optional<std::uint64_t> expires_at_ns;
    bool operator==(TrustedDevice const&) const = default;
};

struct TrustedPerson {
    identity::PublicKey root_key {};
    // Trimmed of white space.
    std::string display_name;
    // Only devices whose certificates are valid now; none for schema 1.
    std::vector<TrustedDevice> devices;
    bool operator==(TrustedPerson const&) const = default;
};

// Sorted by display name in full Unicode lower case, then by root key.
using TrustedIdentities = std::vector<TrustedPerson>;

// The directory's location: KESU_TRUSTED_IDENTITIES when set and not empty,
// else the desktop's fixed path.
std::filesystem::path trusted_identities_location();

// Reads the directory at `file`; a missing file is an empty directory.
// Certificates expiring at or before `now_ns` (nanoseconds since the Unix
// epoch) are dropped. Fails with one of the "Identity directory …" texts.
[[nodiscard]] base::Result<TrustedIdentities> load_trusted_identities(
    std::filesystem::path const& file, std::uint64_t now_ns);
// The same at the usual location and the current time.
[[nodiscard]] base::Result<TrustedIdentities> load_trusted_identities();

// Loads the directory at `file` again into `current`: a failure counts as an
// empty directory, and `current` is replaced only when the new list differs.
// True when it was replaced (the explorer then redraws).
bool refresh_trusted_identities(TrustedIdentities& current, std::filesystem::path const& file);

// The current time in nanoseconds since the Unix epoch; the largest 64-bit
// value when the clock is before the epoch or beyond what 64 bits hold.
std::uint64_t now_epoch_ns();

TrustedPerson const* find_person(TrustedIdentities const& people, identity::PublicKey const& root_key);

// The person's display name, or the key's short form when nobody has it:
// the first 6 bytes in hexadecimal, "…", the last 6 bytes.
std::string person_display_name(TrustedIdentities const& people, identity::PublicKey const& root_key);
std::string short_key(identity::PublicKey const& key);

// One line per device of `person`, in the directory's order, in the
// catalogue's words ("files-certified-device-detail").
std::vector<std::string> describe_devices(TrustedPerson const& person);

}
