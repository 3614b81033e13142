/*
 * Reads a directory entry's workspace attributes and decodes each into its typed record, either
 * all at once into Entry::workspace_fields for a listing or one at a time by path. The listing
 * path sends the four JSON records through per-kind decode memos shared by all threads, while the
 * single-path readers call the decoders directly and never touch the memos. Every read passes a
 * per-attribute byte bound to read_attribute_view. An absent or empty value, or one the decoder
 * refuses, becomes nothing. Directories are never asked for sync state, content hash or file
 * metadata.
 */
#include "model/workspace_metadata.h"

#include "model/attribute_names.h"
#include "model/attributes.h"
#include "model/detail_decode_memo.h"
#include "model/workspace_decoders.h"

namespace files::model {

namespace {

    // Enough slots for the values of a folder of several thousand files.
    constexpr std::size_t memo_slots = 32768;
    constexpr std::size_t mebibyte = 1024 * 1024;

    // The JSON records are the expensive ones to decode; each kind keeps its
    // own memo, shared by every thread that reads attributes. The budgets
    // hold the values of a folder of 10,000 typical workspace files.
    struct Memos {
        detail::DecodeMemo<FileMetadataRecord> metadata { memo_slots, 4 * mebibyte };
        detail::DecodeMemo<AvailabilityRecord> availability { memo_slots, 8 * mebibyte };
        detail::DecodeMemo<ShareSummary> share { memo_slots, 8 * mebibyte };
        detail::DecodeMemo<HistorySummary> history { memo_slots, 16 * mebibyte };
    };

    // The reference is bound on the first call, and the language guarantees that this
    // initialization runs once even when several threads make that first call together.
    Memos& memos()
    {
        // Never destroyed, so a thread still reading at exit finds it intact.
        static Memos& shared = *new Memos;
        return shared;
    }

    // The decoded value, or nothing when the attribute is absent or refused.
    template<typename Source, typename Decode>
    auto read_and_decode(Source const& item, char const* name, std::size_t bound, Decode&& decode)
        -> std::optional<typename decltype(decode(std::string_view()))::value_type>
    {
        // Source is an ItemInFolder for listings or a path string for the single readers. The
        // return type is the value type of whatever the decoder returns, so decoders returning
        // std::optional and decoders returning base::Result both end as an optional, and a
        // Result's error is dropped here.
        auto value = read_attribute_view(item, name, bound);
        // An empty value counts as absent, so no decoder is ever handed an empty string.
        if (!value || value->empty())
            return std::nullopt;
        auto decoded = decode(*value);
        if (!decoded)
            return std::nullopt;
        return std::move(*decoded);
    }

    template<typename T, typename Decode>
    OptionalRecord<T> read_record(
        ItemInFolder const& item, char const* name, std::size_t bound, detail::DecodeMemo<T>& memo, Decode&& decode)
    {
        // Same absent-or-empty rule as read_and_decode, but the decoding goes through the kind's
        // shared memo, and its result is wrapped as OptionalRecord<T>.
        auto value = read_attribute_view(item, name, bound);
        if (!value || value->empty())
            return std::nullopt;
        return OptionalRecord<T>(memo.decode(*value, decode));
    }

    // One byte over the exact size is enough to reject a longer value.
    constexpr std::size_t record_id_bound = 17;
    constexpr std::size_t content_hash_bound = 33;

}

void read_workspace_fields(ItemInFolder const& item, Entry& entry)
{
    Memos& memo = memos();
    // Built from scratch each time, so a field whose attribute has since disappeared is not
    // carried over from an earlier read of the entry.
    WorkspaceFields fields;
    if (!entry.is_dir) {
        fields.sync = read_and_decode(item, attribute::sync, max_sync_state_size, decode_sync_state);
        fields.content_hash = read_and_decode(item, attribute::content_hash, content_hash_bound, decode_content_hash);
    }
    fields.record_id = read_and_decode(item, attribute::record_id, record_id_bound, decode_record_id);
    fields.availability
        = read_record(item, attribute::availability, max_availability_size, memo.availability, decode_availability);
    fields.share = read_record(item, attribute::share, max_share_size, memo.share, decode_share_summary);
    fields.history = read_record(item, attribute::history, max_history_size, memo.history, decode_history_summary);
    if (!entry.is_dir)
        fields.metadata
            = read_record(item, attribute::metadata, max_metadata_size, memo.metadata, decode_file_metadata);
    // When not a single field was found, the entry holds no workspace fields at all rather than an
    // empty set, and any earlier set is dropped.
    if (fields == WorkspaceFields {})
        entry.workspace_fields.reset();
    else
        entry.workspace_fields = std::move(fields);
}

// The single-path readers below use the same bounds as the listing but skip the memos.
std::optional<SyncState> read_sync_state(std::string const& path)
{
    return read_and_decode(path, attribute::sync, max_sync_state_size, decode_sync_state);
}

std::optional<ContentHash> read_content_hash(std::string const& path)
{
    return read_and_decode(path, attribute::content_hash, content_hash_bound, decode_content_hash);
}

std::optional<RecordId> read_record_id(std::string const& path)
{
    return read_and_decode(path, attribute::record_id, record_id_bound, decode_record_id);
}

std::optional<std::string> read_thumbnail(std::string const& path)
{
    // Unlike the other readers, no size bound is passed here, and the raw value is returned
    // undecoded.
    auto value = read_attribute(path, attribute::thumbnail);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

std::optional<AvailabilityRecord> read_availability(std::string const& path)
{
    return read_and_decode(path, attribute::availability, max_availability_size, decode_availability);
}

std::optional<ShareSummary> read_share_summary(std::string const& path)
{
    return read_and_decode(path, attribute::share, max_share_size, decode_share_summary);
}

std::optional<HistorySummary> read_history_summary(std::string const& path)
{
    return read_and_decode(path, attribute::history, max_history_size, decode_history_summary);
}

std::optional<FileMetadataRecord> read_file_metadata(std::string const& path)
{
    return read_and_decode(path, attribute::metadata, max_metadata_size, decode_file_metadata);
}

}
