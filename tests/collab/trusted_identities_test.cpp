// The trusted identity directory: every refusal with its text, certificate
// checks and expiry, the display order, and the texts people and devices
// are shown with.

#include "collab/trusted_identities.h"
#include "support/identity_fixtures.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <fstream>

#include <gtest/gtest.h>

namespace files::collaboration {
namespace {

    using namespace testing;
    using test_support::TempDir;
    using Json = nlohmann::json;

    // A fixed instant in the unit of the certificate times, so the expiry checks do not depend on
    // the clock.
    constexpr std::uint64_t now = 1'800'000'000'000'000'000;

    // Writes the text to a fresh file and loads it at `at`; the directory is removed only after
    // loading returns.
    base::Result<TrustedIdentities> load_text(std::string const& text, std::uint64_t at = now)
    {
        TempDir dir;
        auto const file = dir.write("trusted.json", text);
        return load_trusted_identities(file, at);
    }

    // Turns success into the marker "(loaded)", so accepted and refused texts share one
    // expectation table.
    std::string failure_of(std::string const& text)
    {
        auto const loaded = load_text(text);
        return loaded ? std::string("(loaded)") : loaded.error().text();
    }

    TEST(TrustedIdentities, MissingFileIsAnEmptyDirectory)
    {
        TempDir dir;
        // A missing file loads as an empty directory, and so does a path whose parent folder is
        // missing as well.
        auto const loaded = load_trusted_identities(dir / "nothing.json", now);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_TRUE(loaded->empty());
        auto const through_folder = load_trusted_identities(dir / "nothing/trusted.json", now);
        EXPECT_TRUE(through_folder.has_value());
    }

    TEST(TrustedIdentities, RefusalsCarryTheirTexts)
    {
        auto const alice = key_pair(1).public_key;
        auto const bob = key_pair(2).public_key;
        identity::PublicKey small_order {};
        small_order[0] = 1; // the neutral point
        // Spaces pad the valid text to exactly 131072 bytes, and one more space makes 131073, so
        // the size bound counts whitespace in the file too.
        std::string const valid = directory(1, { person_v1(alice, "Alice") }).dump();
        std::string padded_to_bound = valid + std::string(131072 - valid.size(), ' ');
        std::string over_bound = padded_to_bound + " ";

        struct Case {
            char const* name;
            std::string text;
            std::string failure;
        };
        // The schema must be the number 1 or 2. A string, a negative, a float written as 1.0, a
        // missing field and a top-level array all share one text. Schema 2 without humans passes
        // that check and fails on the missing field instead.
        Case const cases[] = {
            { "131073 bytes", over_bound, "Identity directory exceeds its size bound" },
            { "schema 3", directory(3, Json::array()).dump(), "Identity directory has an unsupported schema" },
            { "schema \"2\"", R"({"schema_version":"2","humans":[]})", "Identity directory has an unsupported schema" },
            { "schema -1", R"({"schema_version":-1,"humans":[]})", "Identity directory has an unsupported schema" },
            { "schema 1.0", R"({"schema_version":1.0,"humans":[]})", "Identity directory has an unsupported schema" },
            { "no schema", R"({"humans":[]})", "Identity directory has an unsupported schema" },
            { "an array", R"([1])", "Identity directory has an unsupported schema" },
            { "short key", R"({"schema_version":1,"humans":[{"root_public_key":[1,2],"display_name":"A"}]})",
                "Identity directory is invalid: humans[0].root_public_key: expected an array of 32 integers 0..255" },
            { "no humans", R"({"schema_version":2})", "Identity directory is invalid: document.humans: missing" },
            { "nested deep", std::string(40, '[') + std::string(40, ']'),
                "Identity directory is invalid: nested too deeply" },
            { "invalid key", directory(1, { person_v1(small_order, "A") }).dump(),
                "Identity directory contains an invalid human root key" },
            { "duplicate key", directory(1, { person_v1(alice, "A"), person_v1(alice, "B") }).dump(),
                "Identity directory contains a duplicate human root key" },
            { "duplicate key, schema 2",
                directory(2, { person_v2(key_pair(1), "A", {}), person_v2(key_pair(1), "B", {}) }).dump(),
                "Identity directory contains a duplicate human root key" },
            { "name of 129 bytes", directory(1, { person_v1(alice, std::string(129, 'n')) }).dump(),
                "Identity directory contains an invalid display name" },
            { "name of spaces", directory(1, { person_v1(alice, "   ") }).dump(),
                "Identity directory contains an invalid display name" },
            { "name with a tab", directory(1, { person_v1(alice, "Al\tice") }).dump(),
                "Identity directory contains an invalid display name" },
            { "name with U+0085", directory(1, { person_v1(alice, "Al\u0085ice") }).dump(),
                "Identity directory contains an invalid display name" },
            { "bytes 128, trimmed", directory(1, { person_v1(bob, "  " + std::string(128, 'n') + " ") }).dump(),
                "(loaded)" },
            { "exactly 131072 bytes", padded_to_bound, "(loaded)" },
        };
        // Display names are trimmed before the 128-byte check: 129 n's fail, while 128 n's with
        // three surrounding spaces load. A blank name, a tab or U+0085 is refused.
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(failure_of(row.text), row.failure);
        }
        // Cut-off JSON fails in the parser, whose own message follows the prefix, so only the
        // prefix is compared.
        EXPECT_TRUE(failure_of("{\"schema_version\":1,").starts_with("Identity directory is invalid: "));
    }

    TEST(TrustedIdentities, UnreadableLocation)
    {
        TempDir dir;
        auto const file = dir.write("trusted.json", "{}");
        // A path below a regular file is not treated as missing: the system error is reported,
        // here not-a-directory.
        auto const loaded = load_trusted_identities(file / "below-a-file", now);
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error().text(), "Identity directory unavailable: Not a directory");
    }

    TEST(TrustedIdentities, CertificatesAreCheckedAndExpiredOnesDropped)
    {
        auto const alice = key_pair(1);
        auto const mallory = key_pair(9);
        // These capabilities must reach the loaded device unchanged, as checked below.
        identity::DeviceCapabilities const host { true, false, true, false };
        auto const laptop = certificate(alice, 20, "Laptop", now - 5, std::nullopt, host);
        auto const phone = certificate(alice, 21, "Phone", now - 5, now + 1);
        // The laptop never expires, the phone expires one unit after now, and the tablet expires
        // exactly at now.
        auto const expiring_now = certificate(alice, 22, "Old tablet", now - 5, now);

        auto const loaded
            = load_text(directory(2, { person_v2(alice, " Alice ", { laptop, expiring_now, phone }) }).dump());
        // The tablet is dropped, so an expiry equal to the load time counts as expired. The other
        // devices keep their listed order, and the name loses its surrounding spaces.
        ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
        ASSERT_EQ(loaded->size(), 1U);
        auto const& person = loaded->front();
        EXPECT_EQ(person.display_name, "Alice");
        ASSERT_EQ(person.devices.size(), 2U);
        EXPECT_EQ(person.devices[0].label, "Laptop");
        EXPECT_EQ(person.devices[0].capabilities, host);
        EXPECT_EQ(person.devices[1].label, "Phone");

        // A certificate fails in four ways here: a label changed after signing, a valid
        // certificate re-signed by another key, one issued by another person's key, and an expiry
        // earlier than its issue time. Each rejects the whole directory with the device's path.
        auto forged = laptop;
        forged.device_label = "Laptop (renamed)";
        auto foreign = certificate(mallory, 23, "Not hers", now - 5, std::nullopt);
        auto signed_by_other = laptop;
        sign(signed_by_other, mallory);
        auto backwards = certificate(alice, 24, "Backwards", now, now - 1);
        struct Case {
            char const* name;
            identity::DeviceCert certificate;
            std::string failure;
        };
        Case const cases[] = {
            { "changed after signing", forged,
                "Identity directory is invalid: humans[0].devices[0]: certificate signature does not verify" },
            { "signed by someone else", signed_by_other,
                "Identity directory is invalid: humans[0].devices[0]: certificate signature does not verify" },
            { "another person's device", foreign,
                "Identity directory is invalid: humans[0].devices[0]: certificate belongs to another person" },
            { "expires before issue", backwards,
                "Identity directory is invalid: humans[0].devices[0]: certificate expires before it was issued" },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(failure_of(directory(2, { person_v2(alice, "Alice", { row.certificate }) }).dump()), row.failure);
        }
    }

    TEST(TrustedIdentities, SortedByLowerCaseNameThenKey)
    {
        auto const a = key_pair(3).public_key;
        auto const b = key_pair(4).public_key;
        auto const c = key_pair(5).public_key;
        // b and c differ only in case, so their order comes from the key comparison, which is
        // computed here instead of assumed; zeta sorts last.
        auto const loaded
            = load_text(directory(1, { person_v1(a, "zeta"), person_v1(b, "beta"), person_v1(c, "Beta") }).dump());
        ASSERT_TRUE(loaded.has_value());
        ASSERT_EQ(loaded->size(), 3U);
        bool const b_first = b < c;
        EXPECT_EQ((*loaded)[0].root_key, b_first ? b : c);
        EXPECT_EQ((*loaded)[1].root_key, b_first ? c : b);
        EXPECT_EQ((*loaded)[2].display_name, "zeta");

        // Full lower-case mapping, not byte order: "Émile" sorts with "é".
        auto const accented = load_text(directory(1, { person_v1(a, "éa"), person_v1(b, "Émile") }).dump());
        ASSERT_TRUE(accented.has_value());
        EXPECT_EQ((*accented)[0].display_name, "éa");
        EXPECT_EQ((*accented)[1].display_name, "Émile");
    }

    TEST(TrustedIdentities, NamesAndShortKeys)
    {
        identity::PublicKey unknown {};
        // The key holds bytes 0 to 31, so the shortened form is the first six bytes in hex, an
        // ellipsis and the last six: 000102030405…1a1b1c1d1e1f.
        for (std::size_t i = 0; i < unknown.size(); ++i)
            unknown[i] = static_cast<std::uint8_t>(i);
        auto const alice = key_pair(1).public_key;
        // A list built by hand, without loading, is enough for the lookups.
        TrustedIdentities const people { { alice, "Alice", {} } };
        EXPECT_EQ(person_display_name(people, alice), "Alice");
        EXPECT_EQ(person_display_name(people, unknown), "000102030405\u20261a1b1c1d1e1f");
        // find_person returns a pointer into the given list, or null for a key that is not in it.
        EXPECT_EQ(find_person(people, unknown), nullptr);
        EXPECT_EQ(find_person(people, alice), &people.front());
    }

    TEST(TrustedIdentities, DevicesAreDescribedInTheCatalogueWords)
    {
        // The language is fixed and LC_ALL is removed, so the catalogue words come out in English
        // for the checks below.
        test_support::ScopedEnv language("LANGUAGE", "en");
        test_support::ScopedEnv all("LC_ALL", std::nullopt);
        TrustedDevice host;
        host.label = "Laptop";
        // Setting every byte to 0xAB makes the key's hex form easy to find in the line.
        host.device_key.fill(0xAB);
        // This capability set is described as managing workspaces and trusted host, and the empty
        // set as workspace member.
        host.capabilities = { true, false, true, false };
        host.issued_at_ns = 1'700'000'000'000'000'000;
        TrustedDevice member = host;
        member.label = "Phone";
        member.capabilities = {};
        member.expires_at_ns = 1'900'000'000'000'000'000;
        auto const lines = describe_devices({ {}, "Alice", { host, member } });
        ASSERT_EQ(lines.size(), 2U);
        for (auto const* piece : { "Laptop", "abababababab", "manages workspaces, trusted host", "no expiry" })
            EXPECT_NE(lines[0].find(piece), std::string::npos) << piece << " in " << lines[0];
        for (auto const* piece : { "Phone", "workspace member", "expires " })
            EXPECT_NE(lines[1].find(piece), std::string::npos) << piece << " in " << lines[1];
        // The member's line shows its expiry and not the no-expiry words.
        EXPECT_EQ(lines[1].find("no expiry"), std::string::npos);
    }

    TEST(TrustedIdentities, RefreshReplacesOnlyWhenTheListDiffers)
    {
        TempDir dir;
        auto const file = dir / "trusted.json";
        auto const alice = key_pair(1).public_key;
        std::ofstream(file) << directory(1, { person_v1(alice, "Alice") }).dump();

        TrustedIdentities current;
        // The first load changes an empty list, so it reports a change; the unchanged second load
        // reports none.
        EXPECT_TRUE(refresh_trusted_identities(current, file));
        ASSERT_EQ(current.size(), 1U);
        EXPECT_FALSE(refresh_trusted_identities(current, file));
        std::ofstream(file) << "not json";
        // A file that fails to parse empties the list and counts as a change once; a second
        // failing load finds the list already empty.
        EXPECT_TRUE(refresh_trusted_identities(current, file));
        EXPECT_TRUE(current.empty()) << "a failing load empties the directory";
        EXPECT_FALSE(refresh_trusted_identities(current, file));
    }

}
}
