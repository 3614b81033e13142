#pragma once

// Signed trusted identity directories for tests: people with real Ed25519
// keys made from fixed seeds, and device certificates signed by them.

#include "services/identity/trusted_identity_projection.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace files::collaboration::testing {

struct KeyPair {
    identity::PublicKey public_key {};
    std::array<std::uint8_t, 64> secret_key {};
};

// The same pair for the same seed byte.
KeyPair key_pair(std::uint8_t seed);

nlohmann::json key_json(std::span<std::uint8_t const> bytes);

// A schema 1 person.
nlohmann::json person_v1(identity::PublicKey const& key, std::string const& name);

// A device certificate of `owner`, signed by `signer` (normally the owner).
identity::DeviceCert certificate(KeyPair const& owner, std::uint8_t device_seed, std::string label,
    std::uint64_t issued_at_ns, std::optional<std::uint64_t> expires_at_ns, identity::DeviceCapabilities caps = {});
void sign(identity::DeviceCert& certificate, KeyPair const& signer);
nlohmann::json certificate_json(identity::DeviceCert const& certificate);

// A schema 2 person with the given certificates.
nlohmann::json person_v2(
    KeyPair const& owner, std::string const& name, std::vector<identity::DeviceCert> const& devices);

nlohmann::json directory(int schema, nlohmann::json humans);

}
