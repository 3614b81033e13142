#pragma once

// The trusted identity projection the desktop publishes: the people the user
// trusts, each with an Ed25519 root public key and a display name, and in
// schema 2 the certified devices of each person. This library decodes the
// documents and validates them; what the explorer keeps of them is its own.
//
// Keys and signatures are JSON arrays of integers 0..255 (32 for a key, 64
// for a signature). A device certificate is signed with the person's root
// key over the canonical bytes certificate_signing_bytes() gives (described
// in docs/trusted-identities.md).

#include "base/result.h"

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace identity {

using PublicKey = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

struct DeviceCapabilities {
    bool can_own_workspaces { false };
    bool can_admit_devices { false };
    bool can_act_as_host { false };
    bool can_read_all_workspaces { false };
    bool operator==(DeviceCapabilities const&) const = default;
};

struct DeviceCert {
    PublicKey user_public_key {};
    PublicKey device_public_key {};
    std::string device_label;
    DeviceCapabilities capabilities;
    std::uint64_t issued_at_ns { 0 };
    std::optional<std::uint64_t> expires_at_ns;
    Signature signature {};
    bool operator==(DeviceCert const&) const = default;
};

struct GovernedDeviceIdentityV2 {
    DeviceCert certificate;
    bool operator==(GovernedDeviceIdentityV2 const&) const = default;
};

struct GovernedHumanIdentityV1 {
    PublicKey root_public_key {};
    std::string display_name;
};

struct GovernedHumanIdentityV2 {
    PublicKey root_public_key {};
    std::string display_name;
    std::vector<GovernedDeviceIdentityV2> devices;
};

struct TrustedIdentityProjectionV1 {
    std::uint32_t schema_version { 1 };
    std::vector<GovernedHumanIdentityV1> humans;

    // Schema 1.
    [[nodiscard]] base::Result<void> validate() const;
};

struct TrustedIdentityProjectionV2 {
    std::uint32_t schema_version { 2 };
    std::vector<GovernedHumanIdentityV2> humans;

    // Schema 2; every device certificate names its person's root key as
    // `user_public_key`, carries a valid device key, expires (if it does)
    // after it was issued, and is signed by that root key.
    [[nodiscard]] base::Result<void> validate() const;
};

// Decoders of a parsed document. Fields are required unless the type
// says optional (`expires_at_ns` may be missing or null); unknown fields are
// ignored. Errors name the field ("humans[1].devices[0].certificate.
// signature: expected an array of 64 integers 0..255").
[[nodiscard]] base::Result<TrustedIdentityProjectionV1> decode_projection_v1(nlohmann::json const& document);
[[nodiscard]] base::Result<TrustedIdentityProjectionV2> decode_projection_v2(nlohmann::json const& document);

// The bytes a device certificate's signature covers.
[[nodiscard]] std::vector<std::uint8_t> certificate_signing_bytes(DeviceCert const& certificate);

// Whether `key` is a valid compressed Ed25519 point (of the main subgroup,
// not of small order).
[[nodiscard]] bool is_valid_public_key(PublicKey const& key);

}
