/*
 * Builds signed identity data for tests: Ed25519 key pairs made with libsodium from a repeated
 * seed byte, device certificates signed over the bytes identity::certificate_signing_bytes gives,
 * and the JSON shapes of people and directories. certificate sets every field before calling sign,
 * because the signed bytes come from the certificate as it then stands. person_v2 extends
 * person_v1 with certificate_json output, and directory wraps whatever list of people it is given
 * with a schema number.
 */
#include "support/identity_fixtures.h"

#include <sodium.h>

namespace files::collaboration::testing {

KeyPair key_pair(std::uint8_t seed)
{
    // sodium_init may run again on every call; a negative result means libsodium cannot work, and
    // the test process aborts rather than build unusable keys.
    if (sodium_init() < 0)
        std::abort();
    std::array<std::uint8_t, 32> seed_bytes {};
    // All 32 seed bytes equal the given byte, so the same seed byte always yields the same key
    // pair.
    seed_bytes.fill(seed);
    KeyPair pair;
    crypto_sign_seed_keypair(pair.public_key.data(), pair.secret_key.data(), seed_bytes.data());
    return pair;
}

// Each byte becomes one JSON number, e.g. bytes {1, 255} give [1,255].
nlohmann::json key_json(std::span<std::uint8_t const> bytes)
{
    auto array = nlohmann::json::array();
    for (auto byte : bytes)
        array.push_back(byte);
    return array;
}

nlohmann::json person_v1(identity::PublicKey const& key, std::string const& name)
{
    return { { "root_public_key", key_json(key) }, { "display_name", name } };
}

void sign(identity::DeviceCert& certificate, KeyPair const& signer)
{
    auto const bytes = identity::certificate_signing_bytes(certificate);
    crypto_sign_detached(certificate.signature.data(), nullptr, bytes.data(), bytes.size(), signer.secret_key.data());
}

identity::DeviceCert certificate(KeyPair const& owner, std::uint8_t device_seed, std::string label,
    std::uint64_t issued_at_ns, std::optional<std::uint64_t> expires_at_ns, identity::DeviceCapabilities caps)
{
    identity::DeviceCert cert;
    cert.user_public_key = owner.public_key;
    cert.device_public_key = key_pair(device_seed).public_key;
    cert.device_label = std::move(label);
    cert.capabilities = caps;
    cert.issued_at_ns = issued_at_ns;
    cert.expires_at_ns = expires_at_ns;
    // The signature is made by the owner's secret key after every field is filled in; a field
    // changed afterwards needs another call to sign.
    sign(cert, owner);
    return cert;
}

nlohmann::json certificate_json(identity::DeviceCert const& cert)
{
    nlohmann::json json {
        { "user_public_key", key_json(cert.user_public_key) },
        { "device_public_key", key_json(cert.device_public_key) },
        { "device_label", cert.device_label },
        { "capabilities",
            { { "can_own_workspaces", cert.capabilities.can_own_workspaces },
                { "can_admit_devices", cert.capabilities.can_admit_devices },
                { "can_act_as_host", cert.capabilities.can_act_as_host },
                { "can_read_all_workspaces", cert.capabilities.can_read_all_workspaces } } },
        { "issued_at_ns", cert.issued_at_ns },
        { "signature", key_json(cert.signature) },
    };
    // An absent expiry is written as an explicit JSON null rather than left out.
    json["expires_at_ns"] = cert.expires_at_ns ? nlohmann::json(*cert.expires_at_ns) : nlohmann::json(nullptr);
    return json;
}

nlohmann::json person_v2(
    KeyPair const& owner, std::string const& name, std::vector<identity::DeviceCert> const& devices)
{
    auto json = person_v1(owner.public_key, name);
    json["devices"] = nlohmann::json::array();
    for (auto const& device : devices)
        json["devices"].push_back({ { "certificate", certificate_json(device) } });
    return json;
}

nlohmann::json directory(int schema, nlohmann::json humans)
{
    return { { "schema_version", schema }, { "humans", humans } };
}

}
