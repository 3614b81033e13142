/*
 * Serves the root's published record index as attribute values in three formats. v1 is one value
 * holding at most the first 256 records. v2 is a head naming a revision, plus pages addressed by a
 * numeric offset in the attribute name. v3 is a head with an initial cursor, plus pages addressed
 * by cursors derived from the revision and page number. The revision hashes the epoch and every
 * record, so changed content normally gives a new revision, and page names built from the old
 * revision stop resolving.
 */
#include "sim_record_index.h"

#include "model/attribute_names.h"
#include "services/collab/uuid.h"

#include <fmt/format.h>

namespace workspace_sim {

namespace {

    namespace attribute = files::model::attribute;
    using Json = nlohmann::ordered_json;

    // Records per page in both v2 and v3.
    constexpr std::size_t page_entries = 32;
    constexpr std::size_t v1_records = 256;

    // A seeded 64-bit hash. The seed is xored into the starting value, then each byte is xored in
    // and the result multiplied, wrapping modulo 2^64. Different seeds give different hashes of
    // the same bytes.
    std::uint64_t fnv1a(std::string_view bytes, std::uint64_t seed)
    {
        std::uint64_t hash = 14695981039346656037ull ^ seed;
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        return hash;
    }

    // The epoch in decimal followed by each record's compact JSON is hashed with seeds 1 to 4.
    // Each hash gives 16 hex digits, so a revision is 64 lowercase hex characters.
    std::string revision(PublishedIndex const& index)
    {
        std::string content = std::to_string(index.epoch);
        for (auto const& record : index.records)
            content += record.dump();
        std::string text;
        for (std::uint64_t seed = 1; seed <= 4; ++seed)
            text += fmt::format("{:016x}", fnv1a(content, seed));
        return text;
    }

    // The cursor of page `page` of a version 3 revision.
    std::string cursor(std::string const& revision, std::size_t page)
    {
        // Two seeded hashes of "revision#page" fill the id big-endian: high fills bytes 0 to 7 and
        // low fills bytes 8 to 15. Pages count from 0, so cursor(rev, 0) is the initial cursor.
        collab::Uuid id;
        auto high = fnv1a(revision + "#" + std::to_string(page), 7);
        auto low = fnv1a(revision + "#" + std::to_string(page), 11);
        for (int i = 0; i < 8; ++i) {
            id.bytes[7 - i] = static_cast<std::uint8_t>(high >> (8 * i));
            id.bytes[15 - i] = static_cast<std::uint8_t>(low >> (8 * i));
        }
        return id.to_text();
    }

    // Ceiling division: 65 records give 3 pages, and 0 records give 0 pages.
    std::size_t page_count(PublishedIndex const& index)
    {
        return (index.records.size() + page_entries - 1) / page_entries;
    }

    // Records from page * 32 up to the smaller of the record count and (page + 1) * 32; page 2 of
    // 65 records is record 64 alone.
    Json page_records(PublishedIndex const& index, std::size_t page)
    {
        Json list = Json::array();
        for (std::size_t i = page * page_entries; i < std::min(index.records.size(), (page + 1) * page_entries); ++i)
            list.push_back(index.records[i]);
        return list;
    }

    // truncated is true only when there are more than 256 records.
    std::optional<std::string> v1(PublishedIndex const& index)
    {
        Json list = Json::array();
        for (std::size_t i = 0; i < std::min(index.records.size(), v1_records); ++i)
            list.push_back(index.records[i]);
        return Json {
            { "schema_version", 1 }, { "truncated", index.records.size() > v1_records }, { "records", list }
        }.dump();
    }

    std::optional<std::string> v2(PublishedIndex const& index, std::string const& name)
    {
        auto const rev = revision(index);
        if (name == attribute::record_index_v2)
            return Json {
                { "schema_version", 2 }, { "revision", rev }, { "records", index.records.size() },
                { "page_entries", page_entries }
            }.dump();
        // A page name is the head name, ".", the revision, ".", then the decimal offset.
        auto const prefix = std::string(attribute::record_index_v2) + "." + rev + ".";
        if (!name.starts_with(prefix))
            return std::nullopt;
        auto const offset_text = name.substr(prefix.size());
        // Digits only and at most 12 of them, so stoull cannot overflow or throw.
        if (offset_text.empty() || offset_text.find_first_not_of("0123456789") != std::string::npos
            || offset_text.size() > 12)
            return std::nullopt;
        auto const offset = std::stoull(offset_text);
        // The offset must be a multiple of 32, lie inside the index, and be written canonically:
        // "032" parses to 32 but is rejected. An empty index therefore has no v2 pages.
        if (offset % page_entries != 0 || offset >= index.records.size() || std::to_string(offset) != offset_text)
            return std::nullopt;
        Json page { { "schema_version", 2 }, { "revision", rev }, { "offset", offset } };
        auto const next = offset + page_entries;
        // With 65 records, offset 0 leads to 32 and offset 32 to 64. Offset 64 would lead to 96,
        // which is past the end, so its next_offset is null.
        page["next_offset"] = next < index.records.size() ? Json(next) : Json(nullptr);
        page["records"] = page_records(index, offset / page_entries);
        return page.dump();
    }

    std::optional<std::string> v3(PublishedIndex const& index, std::string const& name)
    {
        auto const rev = revision(index);
        // At least one page, so an empty index still answers its initial cursor with no records
        // and a null next_cursor.
        auto const pages = std::max<std::size_t>(page_count(index), 1);
        if (name == attribute::record_index_v3)
            return Json {
                { "schema_version", 3 }, { "revision", rev }, { "initial_cursor", cursor(rev, 0) },
                { "page_entries", page_entries }
            }.dump();
        auto const prefix = std::string(attribute::record_index_v3) + "." + rev + ".";
        if (!name.starts_with(prefix))
            return std::nullopt;
        auto const asked = name.substr(prefix.size());
        // A cursor is found by recomputing every page's cursor and comparing, so lookup time grows
        // with the page count.
        for (std::size_t page = 0; page < pages; ++page) {
            if (cursor(rev, page) != asked)
                continue;
            Json value { { "schema_version", 3 }, { "revision", rev } };
            value["next_cursor"] = page + 1 < pages ? Json(cursor(rev, page + 1)) : Json(nullptr);
            value["records"] = page_records(index, page);
            return value.dump();
        }
        return std::nullopt;
    }

}

std::optional<IndexVersion> index_version_from_text(std::string_view text)
{
    if (text == "v1")
        return IndexVersion::V1;
    if (text == "v2")
        return IndexVersion::V2;
    if (text == "v3")
        return IndexVersion::V3;
    return std::nullopt;
}

// V1 answers only its head name; V2 and V3 answer their head and page names. Names belonging to
// another format, and all other names, give nothing.
std::optional<std::string> record_index_value(PublishedIndex const& index, std::string const& name)
{
    switch (index.version) {
    case IndexVersion::V1:
        return name == attribute::record_index_v1 ? v1(index) : std::nullopt;
    case IndexVersion::V2:
        return v2(index, name);
    case IndexVersion::V3:
        return v3(index, name);
    }
    return std::nullopt;
}

// The head attribute name of each format. After the switch, a value outside the three enumerators
// falls back to the v1 name.
char const* record_index_head_name(IndexVersion version)
{
    switch (version) {
    case IndexVersion::V1:
        return attribute::record_index_v1;
    case IndexVersion::V2:
        return attribute::record_index_v2;
    case IndexVersion::V3:
        return attribute::record_index_v3;
    }
    return attribute::record_index_v1;
}

}
