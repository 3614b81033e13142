/*
 * Turns stored attribute values into model records. Three plain decoders take raw bytes or short
 * text, and four document decoders pass a size cap and a top-level reader to
 * json::decode_document. Each reader walks one object with ObjectFields, whose next() yields the
 * index of a known field in its names array; it dispatches on that index and returns failure as
 * soon as one value fails. After the loop, complete() is given the fields that must have appeared,
 * and checks that tie several fields together run only then, so they hold whatever order the
 * fields arrive in.
 */
#include "model/workspace_decoders.h"

#include "base/utf8.h"
#include "services/collab/collab_json.h"
#include "services/collab/json_fields.h"

#include <algorithm>
#include <limits>

namespace files::model {

namespace json = collab::json;
using json::ObjectFields;
using json::Reader;

namespace {

    // Matches only the six ASCII whitespace bytes, so no byte of a multi-byte UTF-8 character is
    // ever stripped.
    bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

    // Strips those bytes from both ends; empty or all-space input yields an empty view, which
    // matches none of the sync state words.
    std::string_view trim(std::string_view text)
    {
        while (!text.empty() && is_space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && is_space(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // The || calls fail_because only when the version differs, and its result becomes the return
    // value; a value that is not an unsigned number already fails inside read_unsigned.
    bool read_schema(Reader& reader, std::uint16_t expected)
    {
        std::uint16_t version = 0;
        return reader.read_unsigned(version)
            && (version == expected || reader.fail_because("an unknown schema_version"));
    }

    // Reads an unsigned count that matters only for some tags of its object:
    // a value of another type is remembered as absent instead of refusing the
    // record, and the caller decides once the tag is known.
    std::optional<std::uint64_t> read_tag_dependent_count(Reader& reader)
    {
        std::uint64_t value = 0;
        // The read runs inside attempt, so a string, boolean or other non-number here yields
        // nullopt rather than ending the whole decode.
        if (reader.attempt([&] { return reader.read_u64(value); }))
            return value;
        return std::nullopt;
    }

    // Sets the residency state and, for any state but not_resident, the resident byte count. The
    // count is held in bytes until the loop ends because it may come before state:
    // {"bytes":"x","state":"not_resident"} is accepted, while the same object with "partial" fails
    // for lack of bytes.
    bool read_residency(Reader& reader, AvailabilityRecord& record)
    {
        static constexpr std::string_view names[] = { "state", "bytes" };
        // The enumerators index names, so their order must match the array; the same holds for
        // every Field enum in this file.
        enum Field : std::size_t { State, Bytes };
        static constexpr std::pair<std::string_view, ResidencyState> states[] = {
            { "not_resident", ResidencyState::NotResident },
            { "partial", ResidencyState::Partial },
            { "resident", ResidencyState::Resident },
        };
        std::optional<std::uint64_t> bytes;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            if (*field == Bytes)
                bytes = read_tag_dependent_count(reader);
            else if (!json::read_enum(reader, states, record.residency))
                return false;
        }
        // Only state is required; bytes may be missing entirely.
        if (!fields.complete({ State }))
            return false;
        if (record.residency == ResidencyState::NotResident)
            return true;
        if (!bytes)
            return reader.fail_because("a resident copy without its bytes");
        record.resident_bytes = *bytes;
        return true;
    }

    // A JSON null clears the progress; otherwise an object with a required completed_bytes and an
    // optional total_bytes replaces it.
    bool read_progress(Reader& reader, std::optional<TransferProgress>& out)
    {
        // Checked before ObjectFields opens an object, since null is a value of its own and not an
        // empty object.
        if (reader.peek() == json::ValueKind::Null) {
            out.reset();
            return reader.read_null();
        }
        static constexpr std::string_view names[] = { "completed_bytes", "total_bytes" };
        enum Field : std::size_t { Completed, Total };
        // Built in a local so that out changes only once the whole object has been read; a failure
        // leaves the earlier value in place.
        TransferProgress progress;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool const ok = *field == Completed ? reader.read_u64(progress.completed_bytes)
                                                : json::read_optional_u64(reader, progress.total_bytes);
            if (!ok)
                return false;
        }
        if (!fields.complete({ Completed }))
            return false;
        out = progress;
        return true;
    }

    // Reads straight into the record. Phase and error_truncated are required; progress, last_error
    // and last_error_at_ms may be missing, and whether they agree is left to check_consistent
    // after the whole record is read.
    bool read_transfer(Reader& reader, AvailabilityRecord& record)
    {
        static constexpr std::string_view names[]
            = { "phase", "progress", "last_error", "last_error_at_ms", "error_truncated" };
        enum Field : std::size_t { Phase, Progress, LastError, LastErrorAt, ErrorTruncated };
        static constexpr std::pair<std::string_view, TransferPhase> phases[] = {
            { "idle", TransferPhase::Idle },
            { "queued", TransferPhase::Queued },
            { "downloading", TransferPhase::Downloading },
            { "uploading", TransferPhase::Uploading },
            { "verifying", TransferPhase::Verifying },
        };
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            // Every Field enumerator has a case, so ok stays false only when the reader for that
            // field fails.
            switch (static_cast<Field>(*field)) {
            case Phase:
                ok = json::read_enum(reader, phases, record.phase);
                break;
            case Progress:
                ok = read_progress(reader, record.progress);
                break;
            case LastError:
                ok = json::read_optional_string(reader, record.last_error);
                break;
            case LastErrorAt:
                ok = json::read_optional_u64(reader, record.last_error_at_ms);
                break;
            case ErrorTruncated:
                ok = reader.read_bool(record.error_truncated);
                break;
            }
            if (!ok)
                return false;
        }
        return fields.complete({ Phase, ErrorTruncated });
    }

    // Works like read_residency: counts are kept raw until state is known. An unknown state
    // ignores them; a known state needs both, each within uint32. For example reachable 3 with
    // durable 4294967296 fails, since the latter exceeds 4294967295.
    bool read_replicas(Reader& reader, AvailabilityRecord& record)
    {
        static constexpr std::string_view names[] = { "state", "reachable", "durable" };
        enum Field : std::size_t { State, Reachable, Durable };
        static constexpr std::pair<std::string_view, ReplicaState> states[] = {
            { "unknown", ReplicaState::Unknown },
            { "known", ReplicaState::Known },
        };
        // counts[0] holds reachable and counts[1] durable.
        std::optional<std::uint64_t> counts[2];
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            if (*field != State)
                counts[*field == Reachable ? 0 : 1] = read_tag_dependent_count(reader);
            else if (!json::read_enum(reader, states, record.replicas))
                return false;
        }
        if (!fields.complete({ State }))
            return false;
        if (record.replicas == ReplicaState::Unknown)
            return true;
        // Counts are read as 64-bit so that values above this bound are reported instead of being
        // cut short by the casts below.
        constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
        if (!counts[0] || !counts[1] || *counts[0] > most || *counts[1] > most)
            return reader.fail_because("known replicas without counts in range");
        record.reachable_replicas = static_cast<std::uint32_t>(*counts[0]);
        record.durable_replicas = static_cast<std::uint32_t>(*counts[1]);
        return true;
    }

    // targets lines up with names, so the field index picks the optional to fill; complete({})
    // requires none of the three.
    bool read_freshness(Reader& reader, AvailabilityRecord& record)
    {
        static constexpr std::string_view names[]
            = { "metadata_observed_at_ms", "local_verified_at_ms", "replicas_observed_at_ms" };
        std::optional<std::uint64_t>* const targets[]
            = { &record.metadata_observed_at_ms, &record.local_verified_at_ms, &record.replicas_observed_at_ms };
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            if (!json::read_optional_u64(reader, *targets[*field]))
                return false;
        }
        return fields.complete({});
    }

    // Runs after every field is read. An error text and its time must be both present or both
    // absent, and completed bytes may not exceed a known total: completed 10 of total 8 fails,
    // while completed 10 with no total passes.
    bool check_consistent(Reader& reader, AvailabilityRecord const& record)
    {
        if (record.last_error.has_value() != record.last_error_at_ms.has_value())
            return reader.fail_because("last_error and last_error_at_ms disagree");
        auto const& progress = record.progress;
        if (progress && progress->total_bytes && progress->completed_bytes > *progress->total_bytes)
            return reader.fail_because("more bytes completed than the total");
        return true;
    }

    // All nine fields are required and schema_version must equal 1; the record is returned only if
    // check_consistent also passes.
    std::optional<AvailabilityRecord> read_availability(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "record_id", "current_version", "residency",
            "transfer", "policy", "policy_inherited", "replicas", "freshness" };
        enum Field : std::size_t {
            Schema,
            Record,
            CurrentVersion,
            Residency,
            Transfer,
            Policy,
            PolicyInherited,
            Replicas,
            Freshness
        };
        static constexpr std::pair<std::string_view, AvailabilityPolicy> policies[] = {
            { "automatic", AvailabilityPolicy::Automatic },
            { "pinned", AvailabilityPolicy::Pinned },
        };
        AvailabilityRecord record;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 1);
                break;
            case Record:
                ok = json::read_uuid(reader, record.record_id);
                break;
            case CurrentVersion:
                ok = json::read_uuid(reader, record.current_version);
                break;
            case Residency:
                ok = read_residency(reader, record);
                break;
            case Transfer:
                ok = read_transfer(reader, record);
                break;
            case Policy:
                ok = json::read_enum(reader, policies, record.policy);
                break;
            case PolicyInherited:
                ok = reader.read_bool(record.policy_inherited);
                break;
            case Replicas:
                ok = read_replicas(reader, record);
                break;
            case Freshness:
                ok = read_freshness(reader, record);
                break;
            }
            // The first failing field ends the decode, and the partly built record is dropped.
            if (!ok)
                return std::nullopt;
        }
        bool const complete = fields.complete(
            { Schema, Record, CurrentVersion, Residency, Transfer, Policy, PolicyInherited, Replicas, Freshness });
        if (!complete || !check_consistent(reader, record))
            return std::nullopt;
        return record;
    }

    // A subject is either a person with a digest key or a bearer link. The person key is read
    // leniently and judged only once kind is known, so a link with a malformed person field is
    // accepted and leaves grant.person untouched.
    bool read_subject(Reader& reader, ShareGrant& grant)
    {
        static constexpr std::string_view names[] = { "kind", "person" };
        enum Field : std::size_t { Kind, Person };
        enum class SubjectKind : std::uint8_t { Person, BearerLink };
        static constexpr std::pair<std::string_view, SubjectKind> kinds[] = {
            { "person", SubjectKind::Person },
            { "bearer_link", SubjectKind::BearerLink },
        };
        // kind starts as Person, but complete() below fails any subject where kind never appeared.
        SubjectKind kind {};
        collab::Digest32 person {};
        bool person_valid = false;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            if (*field == Kind) {
                if (!json::read_enum(reader, kinds, kind))
                    return false;
            } else {
                // A link has no key; whatever stands here is not looked at.
                person_valid = reader.attempt([&] { return json::read_digest(reader, person); });
            }
        }
        if (!fields.complete({ Kind }))
            return false;
        switch (kind) {
        case SubjectKind::BearerLink:
            return true;
        case SubjectKind::Person:
            if (!person_valid)
                return reader.fail_because("a person without a valid key");
            grant.person = person;
            return true;
        }
        // Reached only if kind holds a value outside SubjectKind.
        return false;
    }

    // expires_at_ms and max_redemptions may be absent; the other nine fields are required. Status
    // and the four flags are each stored as read, with no comparison between them.
    std::optional<ShareGrant> read_grant(Reader& reader)
    {
        static constexpr std::string_view names[] = { "grant_id", "subject", "permission", "expires_at_ms", "revoked",
            "expired", "used", "exhausted", "status", "redemptions", "max_redemptions" };
        enum Field : std::size_t {
            GrantId,
            Subject,
            Permission,
            ExpiresAt,
            Revoked,
            Expired,
            Used,
            Exhausted,
            Status,
            Redemptions,
            MaxRedemptions
        };
        // The permission names are capitalised, unlike the lower-case names in the other tables
        // here.
        static constexpr std::pair<std::string_view, GrantPermission> permissions[] = {
            { "View", GrantPermission::View },
            { "Edit", GrantPermission::Edit },
        };
        static constexpr std::pair<std::string_view, GrantStatus> statuses[] = {
            { "active", GrantStatus::Active },
            { "expired", GrantStatus::Expired },
            { "revoked", GrantStatus::Revoked },
            { "exhausted", GrantStatus::Exhausted },
        };
        ShareGrant grant;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case GrantId:
                ok = json::read_uuid(reader, grant.grant_id);
                break;
            case Subject:
                ok = read_subject(reader, grant);
                break;
            case Permission:
                ok = json::read_enum(reader, permissions, grant.permission);
                break;
            case ExpiresAt:
                ok = json::read_optional_u64(reader, grant.expires_at_ms);
                break;
            case Revoked:
                ok = reader.read_bool(grant.revoked);
                break;
            case Expired:
                ok = reader.read_bool(grant.expired);
                break;
            case Used:
                ok = reader.read_bool(grant.used);
                break;
            case Exhausted:
                ok = reader.read_bool(grant.exhausted);
                break;
            case Status:
                ok = json::read_enum(reader, statuses, grant.status);
                break;
            case Redemptions:
                ok = reader.read_unsigned(grant.redemptions);
                break;
            case MaxRedemptions:
                ok = json::read_optional_unsigned(reader, grant.max_redemptions);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        bool const complete
            = fields.complete({ GrantId, Subject, Permission, Revoked, Expired, Used, Exhausted, Status, Redemptions });
        return complete ? std::optional(grant) : std::nullopt;
    }

    // All four fields are required and schema_version must equal 1. Grants are read through
    // read_list with ShareSummary::max_grants as its bound and read_grant for each element.
    std::optional<ShareSummary> read_share_summary(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "record_id", "observed_at_ms", "grants" };
        enum Field : std::size_t { Schema, Record, ObservedAt, Grants };
        ShareSummary summary;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 1);
                break;
            case Record:
                ok = json::read_uuid(reader, summary.record_id);
                break;
            case ObservedAt:
                ok = reader.read_u64(summary.observed_at_ms);
                break;
            case Grants:
                ok = json::read_list(reader, ShareSummary::max_grants, summary.grants, read_grant);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        if (!fields.complete({ Schema, Record, ObservedAt, Grants }))
            return std::nullopt;
        return summary;
    }

    // All eight fields are required and schema_version must equal 1. The lists get their bounds
    // from HistorySummary and their elements from the collab decoders; totals and ownership are
    // checked once the loop ends.
    std::optional<HistorySummary> read_history_summary(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "record_id", "total_versions",
            "versions_truncated", "heads", "versions", "conflicts_truncated", "conflicts" };
        enum Field : std::size_t {
            Schema,
            Record,
            TotalVersions,
            VersionsTruncated,
            Heads,
            Versions,
            ConflictsTruncated,
            Conflicts
        };
        HistorySummary summary;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 1);
                break;
            case Record:
                ok = json::read_uuid(reader, summary.record_id);
                break;
            case TotalVersions:
                ok = reader.read_u64(summary.total_versions);
                break;
            case VersionsTruncated:
                ok = reader.read_bool(summary.versions_truncated);
                break;
            case Heads:
                ok = json::read_uuid_list(reader, HistorySummary::max_heads, summary.heads);
                break;
            case Versions:
                ok = json::read_list(reader, HistorySummary::max_versions, summary.versions,
                    [](Reader& r) { return collab::decode_file_version(r); });
                break;
            case ConflictsTruncated:
                ok = reader.read_bool(summary.conflicts_truncated);
                break;
            case Conflicts:
                ok = json::read_list(reader, HistorySummary::max_conflicts, summary.conflicts,
                    [](Reader& r) { return collab::decode_file_conflict(r); });
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        bool const complete = fields.complete(
            { Schema, Record, TotalVersions, VersionsTruncated, Heads, Versions, ConflictsTruncated, Conflicts });
        if (!complete)
            return std::nullopt;
        // total_versions may exceed the number listed, but not fall below it: a total of 2 with 3
        // versions listed fails.
        if (summary.total_versions < summary.versions.size()) {
            reader.fail_because("fewer total_versions than versions listed");
            return std::nullopt;
        }
        // Each listed version and conflict must carry this summary's record_id. The check waits
        // for the loop because record_id may come after the lists.
        auto const foreign = [&](auto const& item) { return item.record_id != summary.record_id; };
        if (std::any_of(summary.versions.begin(), summary.versions.end(), foreign)
            || std::any_of(summary.conflicts.begin(), summary.conflicts.end(), foreign)) {
            reader.fail_because("a version or conflict of another record");
            return std::nullopt;
        }
        return summary;
    }

    // schema_version must equal 1, record_id must be a non-nil UUID, and properties come from
    // collab::decode_file_properties and are moved into the record.
    std::optional<FileMetadataRecord> read_file_metadata(Reader& reader)
    {
        static constexpr std::string_view names[] = { "schema_version", "record_id", "properties" };
        enum Field : std::size_t { Schema, Record, Properties };
        FileMetadataRecord record;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader, 1);
                break;
            case Record:
                // A nil id parses as a UUID, so it is refused separately with its own reason.
                ok = json::read_uuid(reader, record.record_id)
                    && (!record.record_id.is_nil() || reader.fail_because("a nil record id"));
                break;
            case Properties:
                if (auto properties = collab::decode_file_properties(reader)) {
                    record.properties = std::move(*properties);
                    ok = true;
                }
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        if (!fields.complete({ Schema, Record, Properties }))
            return std::nullopt;
        return record;
    }

}

// The raw value must fit max_sync_state_size and be valid UTF-8 before it is trimmed. The trimmed
// text must then equal one of three lower-case words exactly, so " local\n" gives Local but
// "Local" gives nullopt.
std::optional<SyncState> decode_sync_state(std::string_view value)
{
    if (value.size() > max_sync_state_size || base::first_invalid_utf8(value))
        return std::nullopt;
    auto const text = trim(value);
    if (text == "local")
        return SyncState::Local;
    if (text == "projected")
        return SyncState::Projected;
    if (text == "downloading")
        return SyncState::Downloading;
    return std::nullopt;
}

// The raw bytes go straight to Uuid::from_bytes, with no trimming or text parsing.
std::optional<RecordId> decode_record_id(std::string_view value) { return collab::Uuid::from_bytes(value); }

// Accepts only a value whose length equals the hash size and copies its raw bytes unchanged; any
// other length gives nullopt.
std::optional<ContentHash> decode_content_hash(std::string_view value)
{
    ContentHash hash {};
    if (value.size() != hash.size())
        return std::nullopt;
    std::copy(value.begin(), value.end(), hash.begin());
    return hash;
}

// Each document decoder pairs its own size cap with its top-level reader and leaves the driving of
// that reader to decode_document.
base::Result<FileMetadataRecord> decode_file_metadata(std::string_view value)
{
    return json::decode_document(value, max_metadata_size, read_file_metadata);
}

base::Result<AvailabilityRecord> decode_availability(std::string_view value)
{
    return json::decode_document(value, max_availability_size, read_availability);
}

base::Result<ShareSummary> decode_share_summary(std::string_view value)
{
    return json::decode_document(value, max_share_size, read_share_summary);
}

base::Result<HistorySummary> decode_history_summary(std::string_view value)
{
    return json::decode_document(value, max_history_size, read_history_summary);
}

}
