/*
 * Loads the trusted-identity directory: a JSON file, bounded in size and nesting, of schema 1 or
 * 2. Its people are checked, trimmed and sorted by lower-cased display name. Schema 2 also carries
 * device certificates, and only unexpired ones are kept. The path comes from an environment
 * variable or a default, and a missing file reads as an empty directory.
 * refresh_trusted_identities reloads the file and reports whether anything changed, and the
 * lookups fall back to a shortened hex key for unknown people.
 */
#include "collab/trusted_identities.h"

#include "base/hex.h"
#include "base/json_nesting.h"
#include "base/utf8.h"
#include "base/white_space.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include <sys/stat.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace files::collaboration {

namespace {

    // Counted in bytes after trimming, not characters: 128 bytes may hold as few as 32 four-byte
    // code points.
    constexpr std::size_t max_display_name_size = 128;
    // Far deeper than the document's four levels; only keeps a hostile file
    // from costing more than its size.
    constexpr std::size_t max_nesting = 32;

    std::unexpected<base::Error> unavailable(int error)
    {
        return base::fail(std::string("Identity directory unavailable: ") + std::strerror(error));
    }

    std::unexpected<base::Error> invalid(std::string const& why)
    {
        return base::fail("Identity directory is invalid: " + why);
    }

    // Matches C0 controls, DEL and C1 controls; for example, U+0085 is refused but U+00A0 is not.
    bool is_control(char32_t code_point) { return code_point <= 0x1F || (code_point >= 0x7F && code_point <= 0x9F); }

    // The name trimmed, when it is 1 to 128 bytes of UTF-8 without control
    // characters.
    std::optional<std::string> valid_display_name(std::string const& name)
    {
        // Checked before decoding, so decode_utf8 below meets only well-formed sequences.
        if (!base::is_valid_utf8(name))
            return std::nullopt;
        // Surrounding white space is trimmed first, so it counts neither toward the size bound nor
        // the emptiness check.
        std::string_view const trimmed = base::trim_white_space(name);
        if (trimmed.empty() || trimmed.size() > max_display_name_size)
            return std::nullopt;
        for (std::size_t at = 0; at < trimmed.size();) {
            auto const sequence = base::decode_utf8(trimmed, at);
            if (is_control(sequence.code_point))
                return std::nullopt;
            at += sequence.length;
        }
        return std::string(trimmed);
    }

    // Root keys, duplicates and display names: the same checks for both
    // schemas, in file order.
    template<typename Human> base::Result<TrustedIdentities> checked_people(std::vector<Human> const& humans)
    {
        TrustedIdentities people;
        // Duplicates are found by root key alone, so two people may share a display name.
        std::set<identity::PublicKey> seen;
        for (auto const& human : humans) {
            if (!identity::is_valid_public_key(human.root_public_key))
                return base::fail("Identity directory contains an invalid human root key");
            if (!seen.insert(human.root_public_key).second)
                return base::fail("Identity directory contains a duplicate human root key");
            auto name = valid_display_name(human.display_name);
            if (!name)
                return base::fail("Identity directory contains an invalid display name");
            // Devices start empty; the schema 2 branch fills them by index, which relies on people
            // keeping the order of humans.
            people.push_back({ human.root_public_key, std::move(*name), {} });
        }
        return people;
    }

    std::string lower_case(std::string const& name)
    {
        std::string lowered;
        // Lower-cases with ICU's root locale, so the sort order does not depend on the user's
        // locale.
        icu::UnicodeString::fromUTF8(name).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
        return lowered;
    }

    void sort_people(TrustedIdentities& people)
    {
        // Each person's key is computed once, not in every comparison. Ties such as "Alice" and
        // "alice" fall back to the root key, which checked_people made unique.
        std::vector<std::pair<std::string, TrustedPerson>> keyed;
        keyed.reserve(people.size());
        for (auto& person : people)
            keyed.emplace_back(lower_case(person.display_name), std::move(person));
        std::stable_sort(keyed.begin(), keyed.end(), [](auto const& a, auto const& b) {
            if (a.first != b.first)
                return a.first < b.first;
            return a.second.root_key < b.second.root_key;
        });
        people.clear();
        for (auto& [key, person] : keyed)
            people.push_back(std::move(person));
    }

    base::Result<std::string> read_bounded(std::filesystem::path const& file)
    {
        std::ifstream in(file, std::ios::binary);
        // ifstream need not set errno, so EIO is used when errno is zero.
        if (!in)
            return unavailable(errno ? errno : EIO);
        // One byte more than allowed shows a file that grew since its size
        // was read.
        std::string text(max_trusted_identities_size + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (in.bad())
            return unavailable(EIO);
        // gcount is the number of bytes actually read, so a short file shrinks text to its real
        // length.
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > max_trusted_identities_size)
            return base::fail("Identity directory exceeds its size bound");
        return text;
    }

}

std::filesystem::path trusted_identities_location()
{
    // An empty variable counts as unset.
    char const* value = std::getenv(trusted_identities_variable);
    if (value && *value)
        return value;
    return default_trusted_identities_path;
}

std::uint64_t now_epoch_ns()
{
    auto const since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto const nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // A clock set before the epoch yields the largest value, so every certificate with an expiry
    // then counts as expired.
    if (nanoseconds < 0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(nanoseconds);
}

base::Result<TrustedIdentities> load_trusted_identities(std::filesystem::path const& file, std::uint64_t now_ns)
{
    struct stat status { };
    if (::stat(file.c_str(), &status) != 0) {
        // A missing file is an empty directory, not an error; any other stat failure is.
        if (errno == ENOENT)
            return TrustedIdentities {};
        return unavailable(errno);
    }
    // Size is checked from stat before reading; read_bounded checks again because the file may
    // grow in between.
    if (static_cast<std::uintmax_t>(status.st_size) > max_trusted_identities_size)
        return base::fail("Identity directory exceeds its size bound");
    std::string const text = TRY(read_bounded(file));
    // Nesting is measured on the raw text before parsing, so the parser never descends past
    // max_nesting.
    if (base::json_nesting_exceeds(text, max_nesting))
        return invalid("nested too deeply");

    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (nlohmann::json::exception const& error) {
        return invalid(error.what());
    }
    // A document that is not an object, a missing field, or a negative or fractional number all
    // count as an unsupported schema.
    auto const version = document.is_object() ? document.find("schema_version") : document.end();
    if (version == document.end() || !version->is_number_unsigned()
        || (version->get<std::uint64_t>() != 1 && version->get<std::uint64_t>() != 2))
        return base::fail("Identity directory has an unsupported schema");

    TrustedIdentities people;
    if (version->get<std::uint64_t>() == 1) {
        auto projection = identity::decode_projection_v1(document);
        if (!projection)
            return invalid(projection.error().text());
        if (auto valid = projection->validate(); !valid)
            return invalid(valid.error().text());
        people = TRY(checked_people(projection->humans));
    } else {
        auto projection = identity::decode_projection_v2(document);
        if (!projection)
            return invalid(projection.error().text());
        if (auto valid = projection->validate(); !valid)
            return invalid(valid.error().text());
        people = TRY(checked_people(projection->humans));
        // people[index] pairs with projection->humans[index] because checked_people keeps file
        // order, and sort_people runs only afterwards.
        for (std::size_t index = 0; index < people.size(); ++index) {
            for (auto const& device : projection->humans[index].devices) {
                auto const& certificate = device.certificate;
                // An expiry equal to now already counts as expired; a certificate without an
                // expiry is always kept.
                if (certificate.expires_at_ns && *certificate.expires_at_ns <= now_ns)
                    continue;
                people[index].devices.push_back(
                    { certificate.device_label, certificate.user_public_key, certificate.device_public_key,
                        certificate.capabilities, certificate.issued_at_ns, certificate.expires_at_ns });
            }
        }
    }
    sort_people(people);
    return people;
}

base::Result<TrustedIdentities> load_trusted_identities()
{
    return load_trusted_identities(trusted_identities_location(), now_epoch_ns());
}

bool refresh_trusted_identities(TrustedIdentities& current, std::filesystem::path const& file)
{
    // Any load failure is treated as an empty directory, so a broken file clears the list rather
    // than keeping the old one.
    auto loaded = load_trusted_identities(file, now_epoch_ns());
    TrustedIdentities next = loaded ? std::move(*loaded) : TrustedIdentities {};
    if (next == current)
        return false;
    current = std::move(next);
    return true;
}

// A linear search returning the first match; root keys are unique after loading.
TrustedPerson const* find_person(TrustedIdentities const& people, identity::PublicKey const& root_key)
{
    for (auto const& person : people) {
        if (person.root_key == root_key)
            return &person;
    }
    return nullptr;
}

std::string short_key(identity::PublicKey const& key)
{
    // Shows the first and last six key bytes in hex around an ellipsis: twelve hex digits, U+2026,
    // then twelve more.
    return base::hex_text(std::span(key).first(6)) + "\u2026" + base::hex_text(std::span(key).last(6));
}

std::string person_display_name(TrustedIdentities const& people, identity::PublicKey const& root_key)
{
    // Unknown keys fall back to short_key, so a name is always returned.
    if (auto const* person = find_person(people, root_key))
        return person->display_name;
    return short_key(root_key);
}

}
