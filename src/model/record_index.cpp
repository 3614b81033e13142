/*
 * Decodes the index of collaborative records that a workspace root publishes in its attributes.
 * Each reader fetches one attribute with a size bound, decodes it as a JSON document through a
 * per-version object reader, and gives nothing on any failure, discarding the reason. Object
 * readers walk the fields through ObjectFields, type-check each value as it appears, and then
 * require a set of fields through complete. Page attribute names are built from a head's revision
 * plus an offset (v2) or a cursor (v3), so the head is read before its pages. select_record_index
 * picks the version, trying v3, then v2, then v1.
 */
#include "model/record_index.h"

#include "model/attribute_names.h"
#include "model/attributes.h"
#include "services/collab/json_fields.h"

#include <algorithm>

namespace files::model {

namespace json = collab::json;
using json::ObjectFields;
using json::Reader;

namespace {

    // Exactly 64 characters, each a hexadecimal digit in either case; 63 digits, or a "g" among
    // 64, fail.
    bool is_revision(std::string const& text)
    {
        return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
    }

    // Accepts "/a/b" and "/a"; rejects "", "a", "/", "/a//b", "/./a" and "/a/..". A trailing
    // separator also fails: "/a/" leaves "a/", then after the "a" an empty remainder, whose empty
    // component returns false.
    bool is_record_path(std::string_view path)
    {
        if (path.empty() || path.front() != '/')
            return false;
        path.remove_prefix(1);
        // "/" alone names the root itself, which is not a record below it.
        if (path.empty())
            return false;
        while (true) {
            // find gives npos when no separator remains; min turns that into the rest of the text,
            // so the last component is checked too.
            auto const end = std::min(path.find('/'), path.size());
            auto const component = path.substr(0, end);
            if (component.empty() || component == "." || component == "..")
                return false;
            if (end == path.size())
                return true;
            path.remove_prefix(end + 1);
        }
    }

    // Reads the version as an unsigned number; a value other than `expected` is handed to
    // fail_because with the reason, so v2 readers never accept a v3 document or the reverse.
    bool read_schema(Reader& reader, std::uint16_t expected)
    {
        std::uint16_t version = 0;
        return reader.read_unsigned(version)
            && (version == expected || reader.fail_because("an unknown schema_version"));
    }

    // Fields are decoded in the order they appear; the first one that fails to read rejects the
    // whole entry, and a path must also pass is_record_path so that resolve_record_path can later
    // join it.
    std::optional<RecordIndexEntry> read_entry(Reader& reader)
    {
        static constexpr std::string_view names[] = { "record_id", "path", "is_dir" };
        enum Field : std::size_t { Record, Path, IsDir };
        RecordIndexEntry entry;
        // ObjectFields yields indices into `names`, and the enum below must list the same fields
        // in the same order, since the switch casts the index to it.
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Record:
                ok = json::read_uuid(reader, entry.record_id);
                break;
            case Path:
                ok = json::read_string(reader, entry.path) && is_record_path(entry.path);
                break;
            case IsDir:
                ok = reader.read_bool(entry.is_dir);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        // All three fields are listed here, so an entry missing any of them is rejected.
        if (!fields.complete({ Record, Path, IsDir }))
            return std::nullopt;
        return entry;
    }

    bool read_entries(Reader& reader, std::size_t max_count, std::vector<RecordIndexEntry>& out)
    {
        // The list is read with a cap on its length, each element through read_entry; one bad
        // entry fails the list.
        return json::read_list(reader, max_count, out, read_entry);
    }

    bool strictly_ascending(std::vector<RecordIndexEntry> const& records)
    {
        // adjacent_find stops at the first neighbouring pair whose first id is not below the
        // second; finding none means strictly ascending, so a duplicate id also fails. Empty and
        // one-record lists pass.
        return std::adjacent_find(records.begin(), records.end(), [](auto const& a, auto const& b) {
            return !(a.record_id.bytes < b.record_id.bytes);
        }) == records.end();
    }

    bool read_revision(Reader& reader, std::string& out)
    {
        // The head's revision must be 64 hexadecimal digits; pages read theirs as any string.
        return json::read_string(reader, out) && (is_revision(out) || reader.fail_because("a malformed revision"));
    }

    bool read_page_entries(Reader& reader, std::uint32_t& out)
    {
        // Only the fixed 32 is accepted, so every head agrees on how many entries a page holds.
        return reader.read_unsigned(out)
            && (out == record_index_page_entries || reader.fail_because("a page size other than the fixed one"));
    }

    std::optional<RecordIndexV1> read_v1(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "truncated", "records" };
        enum Field : std::size_t { Schema, Truncated, Records };
        RecordIndexV1 index;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 1);
                break;
            case Truncated:
                ok = reader.read_bool(index.truncated);
                break;
            case Records:
                // At most 256 records are accepted; order is checked only once the whole list has
                // been read.
                ok = read_entries(reader, max_record_index_v1_records, index.records);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        // An out-of-order list rejects the whole index, not just the offending records.
        if (!fields.complete({ Schema, Truncated, Records }) || !strictly_ascending(index.records))
            return std::nullopt;
        return index;
    }

    std::optional<RecordIndexV2Head> read_v2_head(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "revision", "records", "page_entries" };
        enum Field : std::size_t { Schema, Revision, Records, PageEntries };
        RecordIndexV2Head head;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 2);
                break;
            case Revision:
                ok = read_revision(reader, head.revision);
                break;
            case Records:
                // Only the total count is stored; page_entries then fixes how many pages it spans,
                // e.g. 70 records at 32 per page is three pages, at offsets 0, 32 and 64.
                ok = reader.read_u64(head.records);
                break;
            case PageEntries:
                ok = read_page_entries(reader, head.page_entries);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        if (!fields.complete({ Schema, Revision, Records, PageEntries }))
            return std::nullopt;
        return head;
    }

    std::optional<RecordIndexV3Head> read_v3_head(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "revision", "initial_cursor", "page_entries" };
        enum Field : std::size_t { Schema, Revision, InitialCursor, PageEntries };
        RecordIndexV3Head head;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 3);
                break;
            case Revision:
                ok = read_revision(reader, head.revision);
                break;
            case InitialCursor:
                // The initial cursor names the first page through record_index_v3_page_name.
                ok = json::read_uuid(reader, head.initial_cursor);
                break;
            case PageEntries:
                ok = read_page_entries(reader, head.page_entries);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        if (!fields.complete({ Schema, Revision, InitialCursor, PageEntries }))
            return std::nullopt;
        return head;
    }

    // The page's record count is checked by the loader against the head; the
    // value's size bound already limits it here.
    std::optional<RecordIndexV2Page> read_v2_page(Reader& reader)
    {
        static constexpr std::string_view names[]
            = { "schema_version", "revision", "offset", "next_offset", "records" };
        enum Field : std::size_t { Schema, Revision, Offset, NextOffset, Records };
        RecordIndexV2Page page;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 2);
                break;
            case Revision:
                ok = json::read_string(reader, page.revision);
                break;
            case Offset:
                ok = reader.read_u64(page.offset);
                break;
            case NextOffset:
                ok = json::read_optional_u64(reader, page.next_offset);
                break;
            case Records:
                ok = read_entries(reader, max_record_index_page_size, page.records);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        // NextOffset is left out of the required fields, so a page may omit it and next_offset
        // then stays empty.
        if (!fields.complete({ Schema, Revision, Offset, Records }))
            return std::nullopt;
        return page;
    }

    std::optional<RecordIndexV3Page> read_v3_page(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "revision", "next_cursor", "records" };
        enum Field : std::size_t { Schema, Revision, NextCursor, Records };
        RecordIndexV3Page page;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 3);
                break;
            case Revision:
                ok = json::read_string(reader, page.revision);
                break;
            case NextCursor:
                ok = json::read_optional_uuid(reader, page.next_cursor);
                break;
            case Records:
                ok = read_entries(reader, max_record_index_page_size, page.records);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        // NextCursor is not required, so next_cursor may be absent.
        if (!fields.complete({ Schema, Revision, Records }))
            return std::nullopt;
        return page;
    }

    // Reads the attribute `name` of `root` with at most `bound` bytes, then decodes it; a missing
    // attribute and a failed decode both become nothing.
    template<typename T, typename Decode>
    std::optional<T> read_decoded(std::string const& root, char const* name, std::size_t bound, Decode&& decode)
    {
        auto value = read_attribute(root, name, bound);
        if (!value)
            return std::nullopt;
        auto decoded = decode(*value);
        if (!decoded)
            return std::nullopt;
        return std::move(*decoded);
    }

}

std::optional<std::filesystem::path> resolve_record_path(std::filesystem::path const& root, std::string_view path)
{
    if (!is_record_path(path))
        return std::nullopt;
    // The leading "/" is dropped because joining an absolute path would replace the root: root
    // "/w" with "/a/b" gives "/w/a/b", not "/a/b".
    return root / std::filesystem::path(path.substr(1));
}

base::Result<RecordIndexV1> decode_record_index_v1(std::string_view value)
{
    // The same size bound as the attribute read is passed to the decoder, so a value handed in
    // directly is limited alike.
    return json::decode_document(value, max_record_index_v1_size, read_v1);
}

base::Result<RecordIndexV2Head> decode_record_index_v2_head(std::string_view value)
{
    return json::decode_document(value, max_record_index_head_size, read_v2_head);
}

base::Result<RecordIndexV3Head> decode_record_index_v3_head(std::string_view value)
{
    return json::decode_document(value, max_record_index_head_size, read_v3_head);
}

base::Result<RecordIndexV2Page> decode_record_index_v2_page(std::string_view value)
{
    return json::decode_document(value, max_record_index_page_size, read_v2_page);
}

base::Result<RecordIndexV3Page> decode_record_index_v3_page(std::string_view value)
{
    return json::decode_document(value, max_record_index_page_size, read_v3_page);
}

std::string record_index_v2_page_name(std::string_view revision, std::uint64_t offset)
{
    // Attribute name, revision and decimal offset joined by full stops; offset 64 ends the name in
    // ".64".
    return std::string(attribute::record_index_v2) + "." + std::string(revision) + "." + std::to_string(offset);
}

std::string record_index_v3_page_name(std::string_view revision, collab::Uuid const& cursor)
{
    // The cursor appears in its text form, so each page of a revision has its own attribute name.
    return std::string(attribute::record_index_v3) + "." + std::string(revision) + "." + cursor.to_text();
}

std::optional<RecordIndexV1> read_record_index_v1(std::string const& root)
{
    return read_decoded<RecordIndexV1>(
        root, attribute::record_index_v1, max_record_index_v1_size, decode_record_index_v1);
}

std::optional<RecordIndexV2Head> read_record_index_v2_head(std::string const& root)
{
    return read_decoded<RecordIndexV2Head>(
        root, attribute::record_index_v2, max_record_index_head_size, decode_record_index_v2_head);
}

std::optional<RecordIndexV3Head> read_record_index_v3_head(std::string const& root)
{
    return read_decoded<RecordIndexV3Head>(
        root, attribute::record_index_v3, max_record_index_head_size, decode_record_index_v3_head);
}

std::optional<RecordIndexV2Page> read_record_index_v2_page(
    std::string const& root, std::string_view revision, std::uint64_t offset)
{
    auto const name = record_index_v2_page_name(revision, offset);
    // The name string outlives the call, so the pointer passed stays valid while the attribute is
    // read.
    return read_decoded<RecordIndexV2Page>(root, name.c_str(), max_record_index_page_size, decode_record_index_v2_page);
}

std::optional<RecordIndexV3Page> read_record_index_v3_page(
    std::string const& root, std::string_view revision, collab::Uuid const& cursor)
{
    auto const name = record_index_v3_page_name(revision, cursor);
    return read_decoded<RecordIndexV3Page>(root, name.c_str(), max_record_index_page_size, decode_record_index_v3_page);
}

SelectedRecordIndex select_record_index(std::string const& root)
{
    // The v3 head has no presence check: an undecodable v3 head falls through to v2 and v1.
    if (auto v3 = read_record_index_v3_head(root))
        return std::move(*v3);
    // Presence, not a failed decode, decides the fallback, because read_record_index_v2_head gives
    // nothing both for a missing and a malformed head; only has_attribute tells the two apart.
    if (has_attribute(root, attribute::record_index_v2)) {
        if (auto v2 = read_record_index_v2_head(root))
            return std::move(*v2);
        return std::monostate {};
    }
    if (auto v1 = read_record_index_v1(root))
        return std::move(*v1);
    return std::monostate {};
}

}
