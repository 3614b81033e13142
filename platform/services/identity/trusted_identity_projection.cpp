/*
 * Turns an already parsed nlohmann JSON document into typed identity projections of two schema
 * versions, and checks the device certificates of the second. The small helpers each check one
 * JSON type and throw DecodeError with a dotted path such as
 * humans[0].devices[1].certificate.signature. decode_projection catches it and returns the text as
 * a failed base::Result, so decoding stops at the first problem. Decoding checks only shape.
 * validate() is a separate call that checks schema_version and, for version 2, each certificate's
 * owner, device key, expiry and signature over the bytes certificate_signing_bytes lays out.
 */
#include "services/identity/trusted_identity_projection.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include <sodium.h>

namespace identity {

namespace {

    using Json = nlohmann::json;

    // The text put before the signed fields, so that a certificate signature
    // can never be taken for a signature over anything else.
    constexpr std::string_view signing_context = "kesu.identity.device-certificate.v1";

    // Thrown by the helpers below and caught in decode_projection, which turns its text into the
    // failure result.
    struct DecodeError {
        std::string text;
    };

    // Produces messages such as "humans[0].display_name: expected a string".
    [[noreturn]] void refuse(std::string const& where, std::string_view what)
    {
        throw DecodeError { where + ": " + std::string(what) };
    }

    // A non-object is reported at `where` itself, and an absent member as "where.name: missing".
    Json const& member(Json const& object, std::string const& where, char const* name)
    {
        if (!object.is_object())
            refuse(where, "expected an object");
        auto found = object.find(name);
        if (found == object.end())
            refuse(where + "." + name, "missing");
        return *found;
    }

    // Requires exactly N elements. Each must be stored as an unsigned integer, so -1 and 1.0 are
    // refused along with anything over 255.
    template<std::size_t N> std::array<std::uint8_t, N> byte_array(Json const& value, std::string const& where)
    {
        std::array<std::uint8_t, N> bytes {};
        if (!value.is_array() || value.size() != N)
            refuse(where, "expected an array of " + std::to_string(N) + " integers 0..255");
        for (std::size_t index = 0; index < N; ++index) {
            auto const& element = value[index];
            if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255)
                refuse(where, "expected an array of " + std::to_string(N) + " integers 0..255");
            bytes[index] = static_cast<std::uint8_t>(element.get<std::uint64_t>());
        }
        return bytes;
    }

    std::string text(Json const& value, std::string const& where)
    {
        if (!value.is_string())
            refuse(where, "expected a string");
        return value.get<std::string>();
    }

    // Negative integers and floats such as 5.0 are not unsigned numbers in nlohmann, so they are
    // refused.
    std::uint64_t unsigned_number(Json const& value, std::string const& where)
    {
        if (!value.is_number_unsigned())
            refuse(where, "expected an unsigned integer");
        return value.get<std::uint64_t>();
    }

    bool boolean(Json const& value, std::string const& where)
    {
        if (!value.is_boolean())
            refuse(where, "expected true or false");
        return value.get<bool>();
    }

    Json const& array(Json const& value, std::string const& where)
    {
        if (!value.is_array())
            refuse(where, "expected an array");
        return value;
    }

    // For example, at("humans[0]", "devices", 2) gives "humans[0].devices[2]".
    std::string at(std::string const& where, char const* name, std::size_t index)
    {
        return where + "." + name + "[" + std::to_string(index) + "]";
    }

    // Fields are checked in this order, and only the first problem is reported. Only expires_at_ns
    // is optional.
    DeviceCert decode_certificate(Json const& value, std::string const& where)
    {
        DeviceCert certificate;
        certificate.user_public_key
            = byte_array<32>(member(value, where, "user_public_key"), where + ".user_public_key");
        certificate.device_public_key
            = byte_array<32>(member(value, where, "device_public_key"), where + ".device_public_key");
        certificate.device_label = text(member(value, where, "device_label"), where + ".device_label");
        std::string const caps_where = where + ".capabilities";
        Json const& caps = member(value, where, "capabilities");
        certificate.capabilities.can_own_workspaces
            = boolean(member(caps, caps_where, "can_own_workspaces"), caps_where + ".can_own_workspaces");
        certificate.capabilities.can_admit_devices
            = boolean(member(caps, caps_where, "can_admit_devices"), caps_where + ".can_admit_devices");
        certificate.capabilities.can_act_as_host
            = boolean(member(caps, caps_where, "can_act_as_host"), caps_where + ".can_act_as_host");
        certificate.capabilities.can_read_all_workspaces
            = boolean(member(caps, caps_where, "can_read_all_workspaces"), caps_where + ".can_read_all_workspaces");
        certificate.issued_at_ns = unsigned_number(member(value, where, "issued_at_ns"), where + ".issued_at_ns");
        // find() needs no object check because the member() calls above have already refused a
        // non-object. An absent or null expiry leaves the field empty.
        auto expiry = value.find("expires_at_ns");
        if (expiry != value.end() && !expiry->is_null())
            certificate.expires_at_ns = unsigned_number(*expiry, where + ".expires_at_ns");
        certificate.signature = byte_array<64>(member(value, where, "signature"), where + ".signature");
        return certificate;
    }

    // Shared by the V1 and V2 person records, which both carry the root key and display name.
    template<typename Human> void decode_human_fields(Json const& value, std::string const& where, Human& human)
    {
        human.root_public_key = byte_array<32>(member(value, where, "root_public_key"), where + ".root_public_key");
        human.display_name = text(member(value, where, "display_name"), where + ".display_name");
    }

    template<typename Projection, typename DecodeHuman>
    base::Result<Projection> decode_projection(Json const& document, DecodeHuman&& decode_human)
    {
        try {
            Projection projection;
            // Top-level lookups pass "document" as their place, so a missing member reads
            // "document.schema_version: missing", while a wrong type reads "schema_version:
            // expected an unsigned integer".
            projection.schema_version = static_cast<std::uint32_t>(
                unsigned_number(member(document, "document", "schema_version"), "schema_version"));
            Json const& humans = array(member(document, "document", "humans"), "humans");
            projection.humans.reserve(humans.size());
            for (std::size_t index = 0; index < humans.size(); ++index)
                projection.humans.push_back(decode_human(humans[index], "humans[" + std::to_string(index) + "]"));
            return projection;
        } catch (DecodeError const& error) {
            return base::fail(error.text);
        }
    }

    // Writes big-endian, most significant byte first: 1 becomes seven zero bytes, then 0x01.
    void append_u64(std::vector<std::uint8_t>& out, std::uint64_t value)
    {
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    }

}

base::Result<TrustedIdentityProjectionV1> decode_projection_v1(Json const& document)
{
    return decode_projection<TrustedIdentityProjectionV1>(document, [](Json const& value, std::string const& where) {
        GovernedHumanIdentityV1 human;
        decode_human_fields(value, where, human);
        return human;
    });
}

// Each device entry must be an object holding a "certificate" member; other members of the entry
// are not read.
base::Result<TrustedIdentityProjectionV2> decode_projection_v2(Json const& document)
{
    return decode_projection<TrustedIdentityProjectionV2>(document, [](Json const& value, std::string const& where) {
        GovernedHumanIdentityV2 human;
        decode_human_fields(value, where, human);
        Json const& devices = array(member(value, where, "devices"), where + ".devices");
        for (std::size_t index = 0; index < devices.size(); ++index) {
            std::string const device_where = at(where, "devices", index);
            human.devices.push_back({ decode_certificate(
                member(devices[index], device_where, "certificate"), device_where + ".certificate") });
        }
        return human;
    });
}

// The layout is the context text, a zero byte, the 32-byte user key, the 32-byte device key, the
// label length and label, one capability byte, the issue time, and the expiry flag with the
// optional expiry. The signature itself is not included.
std::vector<std::uint8_t> certificate_signing_bytes(DeviceCert const& certificate)
{
    std::vector<std::uint8_t> out(signing_context.begin(), signing_context.end());
    out.push_back(0);
    out.insert(out.end(), certificate.user_public_key.begin(), certificate.user_public_key.end());
    out.insert(out.end(), certificate.device_public_key.begin(), certificate.device_public_key.end());
    // The eight-byte length goes before the label, so the label cannot run into the byte after it;
    // a label "ab" adds 8 + 2 bytes.
    append_u64(out, certificate.device_label.size());
    out.insert(out.end(), certificate.device_label.begin(), certificate.device_label.end());
    auto const& caps = certificate.capabilities;
    // The bits are 1 for owning workspaces, 2 for admitting devices, 4 for acting as host and 8
    // for reading all workspaces, so owning plus hosting gives 5.
    out.push_back(static_cast<std::uint8_t>((caps.can_own_workspaces ? 1 : 0) | (caps.can_admit_devices ? 2 : 0)
        | (caps.can_act_as_host ? 4 : 0) | (caps.can_read_all_workspaces ? 8 : 0)));
    append_u64(out, certificate.issued_at_ns);
    // A flag of 1 followed by eight expiry bytes, or a lone 0, keeps "no expiry" distinct from any
    // expiry value.
    out.push_back(certificate.expires_at_ns ? 1 : 0);
    if (certificate.expires_at_ns)
        append_u64(out, *certificate.expires_at_ns);
    return out;
}

bool is_valid_public_key(PublicKey const& key)
{
    // sodium_init returns a negative value only when it fails; calling it again is allowed.
    if (sodium_init() < 0)
        return false;
    return crypto_core_ed25519_is_valid_point(key.data()) == 1;
}

// Version 1 records carry no certificates, so only the version is checked.
base::Result<void> TrustedIdentityProjectionV1::validate() const
{
    if (schema_version != 1)
        return base::fail("schema_version must be 1");
    return {};
}

// Checks run in this order for each certificate, and the first failure is returned with its
// humans[i].devices[j] position.
base::Result<void> TrustedIdentityProjectionV2::validate() const
{
    if (schema_version != 2)
        return base::fail("schema_version must be 2");
    if (sodium_init() < 0)
        return base::fail("the signature library cannot start");
    for (std::size_t person = 0; person < humans.size(); ++person) {
        auto const& human = humans[person];
        for (std::size_t device = 0; device < human.devices.size(); ++device) {
            auto const& certificate = human.devices[device].certificate;
            std::string const where
                = "humans[" + std::to_string(person) + "].devices[" + std::to_string(device) + "]: ";
            // Because the user key must equal the person's root key, the signature below is
            // verified against that root key.
            if (certificate.user_public_key != human.root_public_key)
                return base::fail(where + "certificate belongs to another person");
            if (!is_valid_public_key(certificate.device_public_key))
                return base::fail(where + "device key is not a valid Ed25519 point");
            // An expiry equal to the issue time is refused too: issued at 100 and expiring at 100
            // fails.
            if (certificate.expires_at_ns && *certificate.expires_at_ns <= certificate.issued_at_ns)
                return base::fail(where + "certificate expires before it was issued");
            auto const signed_bytes = certificate_signing_bytes(certificate);
            // crypto_sign_verify_detached returns 0 only when the Ed25519 signature over these
            // bytes matches the key.
            if (crypto_sign_verify_detached(certificate.signature.data(), signed_bytes.data(), signed_bytes.size(),
                    certificate.user_public_key.data())
                != 0)
                return base::fail(where + "certificate signature does not verify");
        }
    }
    return {};
}

}
