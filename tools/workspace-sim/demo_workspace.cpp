/*
 * Writes a fixed demonstration workspace: six files in a backing folder, a state.json whose
 * entries give five of them sharing grants, a forked version history with an open conflict, a pin,
 * media properties and a non-resident copy, and a trusted-identities.json of three people. person
 * derives each key pair from a one-byte seed, so every run yields the same keys. device signs a
 * device certificate with its owner's secret key, and bytes_json writes each key and signature as
 * a JSON array of numbers.
 */
#include "demo_workspace.h"

#include "services/identity/trusted_identity_projection.h"

#include <array>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include <sodium.h>

namespace workspace_sim {

namespace {

    namespace fs = std::filesystem;
    using Json = nlohmann::json;

    // A libsodium signing key pair: secret is the 64-byte secret key that crypto_sign_detached
    // needs, and key is the public half that gets published.
    struct Person {
        identity::PublicKey key {};
        std::array<std::uint8_t, 64> secret {};
    };

    Person person(std::uint8_t seed)
    {
        // The 32-byte seed is the one byte repeated, so person(1) always gives the same pair. The
        // device seeds 21 to 23 stay apart from the people's seeds 1 to 3.
        std::array<std::uint8_t, 32> seed_bytes {};
        seed_bytes.fill(seed);
        Person made;
        crypto_sign_seed_keypair(made.key.data(), made.secret.data(), seed_bytes.data());
        return made;
    }

    // Each byte becomes a JSON number, so a 32-byte key is written as an array of 32 integers from
    // 0 to 255.
    Json bytes_json(std::span<std::uint8_t const> bytes)
    {
        Json array = Json::array();
        for (auto byte : bytes)
            array.push_back(byte);
        return array;
    }

    Json device(Person const& owner, std::uint8_t seed, std::string label, identity::DeviceCapabilities caps,
        std::optional<std::uint64_t> expires_at_ns)
    {
        identity::DeviceCert cert;
        cert.user_public_key = owner.key;
        // Only the public half of the device pair is kept. The certificate binds it to the owner's
        // public key.
        cert.device_public_key = person(seed).key;
        cert.device_label = std::move(label);
        cert.capabilities = caps;
        cert.issued_at_ns = 1'700'000'000'000'000'000;
        cert.expires_at_ns = expires_at_ns;
        // The signing bytes are taken from the filled-in certificate, so every field must be set
        // before this line. The JSON below must carry the same values.
        auto const signed_bytes = identity::certificate_signing_bytes(cert);
        crypto_sign_detached(
            cert.signature.data(), nullptr, signed_bytes.data(), signed_bytes.size(), owner.secret.data());
        return { { "certificate",
            { { "user_public_key", bytes_json(cert.user_public_key) },
                { "device_public_key", bytes_json(cert.device_public_key) }, { "device_label", cert.device_label },
                { "capabilities",
                    { { "can_own_workspaces", caps.can_own_workspaces },
                        { "can_admit_devices", caps.can_admit_devices }, { "can_act_as_host", caps.can_act_as_host },
                        { "can_read_all_workspaces", caps.can_read_all_workspaces } } },
                { "issued_at_ns", cert.issued_at_ns },
                { "expires_at_ns", expires_at_ns ? Json(*expires_at_ns) : Json(nullptr) },
                { "signature", bytes_json(cert.signature) } } } };
    }

    Json version(std::string const& id, std::string const& record, Json parents, Person const& author)
    {
        // The actor's device is the public key from seed 21, which is also the key of Alice's
        // laptop certificate below.
        Json zero = bytes_json(std::array<std::uint8_t, 32> {});
        return { { "id", id }, { "record_id", record }, { "parents", std::move(parents) },
            { "actor", { { "person", bytes_json(author.key) }, { "device", bytes_json(person(21).key) } } },
            { "timestamp_ms", 1765000000000 }, { "content_hash", zero }, { "metadata_hash", zero },
            { "provenance", "Edit" } };
    }

    void write_text(fs::path const& path, std::string const& text)
    {
        // Parent folders are created first, so nested names such as Team/Contacts.txt can be
        // written.
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

}

void write_demo_workspace(fs::path const& folder)
{
    // libsodium must start before any key is made. The exception reaches main, which prints it and
    // exits with 1.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    Person const alice = person(1);
    Person const bob = person(2);
    Person const chloe = person(3);

    auto const backing = folder / "backing";
    write_text(backing / "Quarterly report.txt", "Revenue grew in every region.\n");
    write_text(backing / "Meeting notes.txt", "Agenda: launch date, budget.\n");
    write_text(backing / "Roadmap.md", "# Roadmap\n\n- spring: beta\n- summer: release\n");
    // The report's 30 bytes, the notes' 29 and the video's 4096 match the byte counts passed to
    // resident below. The archive is left empty to go with its not_resident entry.
    write_text(backing / "Holiday video.mp4", std::string(4096, 'v'));
    write_text(backing / "Old archive.zip", "");
    write_text(backing / "Team/Contacts.txt", "Alice, Bob, Chloé\n");

    // These fixed ids tie the entries together: the conflict and its preflight name the two head
    // versions, and both heads have base_version as their only parent.
    std::string const report = "0a1b2c3d-0000-4000-8000-000000000001";
    std::string const notes = "0a1b2c3d-0000-4000-8000-000000000002";
    std::string const roadmap = "0a1b2c3d-0000-4000-8000-000000000003";
    std::string const video = "0a1b2c3d-0000-4000-8000-000000000004";
    std::string const archive = "0a1b2c3d-0000-4000-8000-000000000005";
    std::string const mine = "0a1b2c3d-0000-4000-8000-0000000000a1";
    std::string const theirs = "0a1b2c3d-0000-4000-8000-0000000000a2";
    std::string const base_version = "0a1b2c3d-0000-4000-8000-0000000000a0";
    std::string const conflict = "0a1b2c3d-0000-4000-8000-0000000000c1";
    // Builds a stored file's availability settings: its byte count, its number of durable replicas
    // and its pin policy. These are the keys that availability_document reads.
    auto const resident = [](std::uint64_t bytes, int durable, char const* policy) {
        return Json { { "residency", "resident" }, { "bytes", bytes }, { "durable", durable }, { "policy", policy } };
    };

    Json files;
    // Two grants: a bearer link with View permission, an expiry and a single redemption, and an
    // Edit grant to Bob whose expiry and redemption limit are both null.
    files["/Quarterly report.txt"] = { { "record_id", report }, { "sync", "local" },
        { "availability", resident(30, 2, "automatic") },
        { "grants",
            { { { "grant_id", "0a1b2c3d-0000-4000-8000-0000000000b1" }, { "subject", { { "kind", "bearer_link" } } },
                  { "permission", "View" }, { "expires_at_ms", 1893456000000 }, { "status", "active" },
                  { "redemptions", 0 }, { "max_redemptions", 1 } },
                { { "grant_id", "0a1b2c3d-0000-4000-8000-0000000000b2" },
                    { "subject", { { "kind", "person" }, { "person", bytes_json(bob.key) } } },
                    { "permission", "Edit" }, { "expires_at_ms", nullptr }, { "status", "active" },
                    { "redemptions", 0 }, { "max_redemptions", nullptr } } } } };
    // A fork: mine by Alice and theirs by Bob both descend from the base version, and both are
    // heads. An open conflict, with a preflight marked safe, names the pair.
    files["/Meeting notes.txt"]
        = { { "record_id", notes }, { "sync", "local" }, { "availability", resident(29, 1, "automatic") },
              { "versions",
                  { version(theirs, notes, { base_version }, bob), version(mine, notes, { base_version }, alice),
                      version(base_version, notes, Json::array(), alice) } },
              { "heads", { mine, theirs } },
              { "conflicts",
                  { { { "id", conflict }, { "record_id", notes }, { "versions", { mine, theirs } },
                      { "status", "Open" } } } },
              { "merge_preflights",
                  { { conflict,
                      { { "schema_version", 1 }, { "conflict_id", conflict }, { "safe", true },
                          { "explanation", "The two edits touch different lines." } } } } } };
    files["/Roadmap.md"]
        = { { "record_id", roadmap }, { "sync", "local" }, { "availability", resident(48, 1, "pinned") } };
    files["/Holiday video.mp4"] = { { "record_id", video }, { "sync", "local" },
        { "availability", resident(4096, 2, "automatic") },
        { "properties",
            { { "schema_version", 1 }, { "duration_ms", 95000 }, { "codec", "h264" }, { "container", "mp4" } } } };
    // A projected file with no local bytes and a last error. With durable 1, a copy elsewhere
    // counts as proven.
    files["/Old archive.zip"] = { { "record_id", archive }, { "sync", "projected" },
        { "availability",
            { { "residency", "not_resident" }, { "durable", 1 }, { "last_error", "The server did not answer" } } } };
    std::ofstream(folder / "state.json") << Json { { "files", files } }.dump(2) << "\n";

    // owner_caps sets the first two capability members and host_caps the last two, in declaration
    // order. member_caps keeps every default.
    identity::DeviceCapabilities const owner_caps { true, true, false, false };
    identity::DeviceCapabilities const member_caps {};
    identity::DeviceCapabilities const host_caps { false, false, true, true };
    Json humans = Json::array();
    // Alice has an unexpiring laptop and a phone with an expiry, Bob has one host device, and
    // Chloé has none.
    humans.push_back({ { "root_public_key", bytes_json(alice.key) }, { "display_name", "Alice Martin" },
        { "devices",
            { device(alice, 21, "Alice's laptop", owner_caps, std::nullopt),
                device(alice, 22, "Alice's phone", member_caps, 1'900'000'000'000'000'000) } } });
    humans.push_back({ { "root_public_key", bytes_json(bob.key) }, { "display_name", "Bob Okafor" },
        { "devices", { device(bob, 23, "Studio server", host_caps, std::nullopt) } } });
    humans.push_back({ { "root_public_key", bytes_json(chloe.key) }, { "display_name", "Chloé Durand" },
        { "devices", Json::array() } });
    std::ofstream(folder / "trusted-identities.json")
        << Json { { "schema_version", 2 }, { "humans", humans } }.dump(2) << "\n";
}

}
