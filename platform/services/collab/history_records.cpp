/*
 * Decodes the JSON documents the synchronising file system writes for history reads, restore
 * reviews and checked restore outcomes, and encodes restore requests. Each object reader walks its
 * members with ObjectFields, which maps each member name to its index in a local names table. The
 * reader takes the value with a typed field reader, stops at the first false, then passes complete
 * the members it requires. The public decoders run these readers through json::decode_document
 * under max_history_response_size and keep only the record, not the reason for a refusal. Requests
 * are built as nlohmann ordered_json so members come out in the order they are assigned.
 */
#include "services/collab/history_records.h"

#include "services/collab/collab_json.h"
#include "services/collab/json_fields.h"

#include <nlohmann/json.hpp>

namespace collab {

using json::ObjectFields;
using json::Reader;

namespace {

    bool read_schema(Reader& reader)
    {
        std::uint16_t version = 0;
        // A version other than history_schema_version becomes a failure through reader.fail(), so
        // the enclosing document is refused instead of being read under another schema.
        return reader.read_unsigned(version) && (version == history_schema_version || reader.fail());
    }

    bool read_scope(Reader& reader, ReadScope& out)
    {
        static constexpr std::string_view names[] = { "workspace_id", "mount_lifetime", "record_id", "frontier" };
        // The enumerators index names, so both lists must keep the same order; the same holds for
        // every Field enum below.
        enum Field : std::size_t { Workspace, Mount, Record, Frontier };
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Workspace:
                ok = json::read_uuid(reader, out.workspace_id);
                break;
            case Mount:
                ok = json::read_uuid(reader, out.mount_lifetime);
                break;
            case Record:
                ok = json::read_uuid(reader, out.record_id);
                break;
            case Frontier:
                // The frontier is refused at its ninth entry, max_frontier being 8.
                ok = json::read_uuid_list(reader, max_frontier, out.frontier);
                break;
            }
            if (!ok)
                return false;
        }
        // All four members are required, so a scope missing any identifier or its frontier is
        // refused.
        return fields.complete({ Workspace, Mount, Record, Frontier });
    }

    // The value of a successful read: a page or a version, told apart by
    // "kind"; the members of both are read and the kind decides which must
    // be there.
    std::optional<ReadValue> read_value(Reader& reader)
    {
        static constexpr std::string_view names[]
            = { "kind", "scope", "versions", "total_versions", "heads", "current_revision", "next_after", "version" };
        enum Field : std::size_t { Kind, Scope, Versions, Total, Heads, Current, NextAfter, Version };
        enum class ValueKind { Page, Version };
        static constexpr std::pair<std::string_view, ValueKind> kinds[]
            = { { "Page", ValueKind::Page }, { "Version", ValueKind::Version } };
        // kind starts as Page, but the Kind member is required below, so the default never decides
        // on its own.
        ValueKind kind {};
        HistoryPage page;
        std::optional<FileVersionV1> version;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Kind:
                ok = json::read_enum(reader, kinds, kind);
                break;
            case Scope:
                ok = read_scope(reader, page.scope);
                break;
            case Versions:
                // Each element is decoded by decode_file_version; an element it rejects, or a 65th
                // one, refuses the page.
                ok = json::read_list(
                    reader, max_page_versions, page.versions, [](Reader& r) { return decode_file_version(r); });
                break;
            case Total:
                ok = reader.read_u64(page.total_versions);
                break;
            case Heads:
                ok = json::read_uuid_list(reader, max_frontier, page.heads);
                break;
            case Current:
                // current_revision and next_after accept null as well as absence, and both leave
                // them empty.
                ok = json::read_optional_uuid(reader, page.current_revision);
                break;
            case NextAfter:
                ok = json::read_optional_uuid(reader, page.next_after);
                break;
            case Version:
                // The version member is read whatever the kind, so a Page answer that also carries
                // one is accepted and the version is dropped.
                version = decode_file_version(reader);
                ok = version.has_value();
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        // Kind and Scope are required for both kinds of answer.
        if (!fields.complete({ Kind, Scope }))
            return std::nullopt;
        // A Version answer needs its version, and that version's record_id must equal the scope's
        // record; the page members are read but ignored.
        if (kind == ValueKind::Version) {
            if (!version || version->record_id != page.scope.record_id)
                return std::nullopt;
            return VersionRead { page.scope, *version };
        }
        // A page needs versions, total_versions and heads, and the total may not be below the
        // listed count: a total of 3 with 5 versions listed is refused, while 5 with 3 listed is
        // accepted.
        if (!fields.complete({ Versions, Total, Heads }) || page.total_versions < page.versions.size())
            return std::nullopt;
        // Every listed version must belong to the scope's record; one stray entry refuses the
        // whole page.
        for (auto const& listed : page.versions) {
            if (listed.record_id != page.scope.record_id)
                return std::nullopt;
        }
        return page;
    }

    std::optional<std::variant<ReadValue, ReadError>> read_result(Reader& reader)
    {
        static constexpr std::string_view names[] = { "Ok", "Err" };
        // The names follow ReadError's declared order, but lookup is by name, so that order is not
        // relied on here.
        static constexpr std::pair<std::string_view, ReadError> errors[] = {
            { "Stale", ReadError::Stale },
            { "NotVisible", ReadError::NotVisible },
            { "MissingVersion", ReadError::MissingVersion },
            { "InvalidRequest", ReadError::InvalidRequest },
            { "Unavailable", ReadError::Unavailable },
            { "TooLarge", ReadError::TooLarge },
            { "NoContent", ReadError::NoContent },
        };
        // Stays empty until Ok or Err is read; a document with neither still passes complete({})
        // and returns nothing.
        std::optional<std::variant<ReadValue, ReadError>> result;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            // Exactly one of the two.
            if (result)
                return std::nullopt;
            // Index 0 is "Ok", carrying a page or a version; index 1 is "Err", carrying a
            // ReadError name.
            if (*field == 0) {
                // A malformed Ok value refuses the whole response rather than being reported as an
                // error.
                auto value = read_value(reader);
                if (!value)
                    return std::nullopt;
                result = std::move(*value);
            } else {
                ReadError error {};
                // An Err name outside errors fails through read_enum, refusing the whole document.
                if (!json::read_enum(reader, errors, error))
                    return std::nullopt;
                result = error;
            }
        }
        if (!fields.complete({}))
            return std::nullopt;
        return result;
    }

    bool read_review(Reader& reader, RestoreReview& out)
    {
        static constexpr std::string_view names[]
            = { "schema_version", "workspace_id", "mount_lifetime", "record_id", "frontier" };
        enum Field : std::size_t { Schema, Workspace, Mount, Record, Frontier };
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader);
                break;
            case Workspace:
                ok = json::read_uuid(reader, out.workspace_id);
                break;
            case Mount:
                ok = json::read_uuid(reader, out.mount_lifetime);
                break;
            case Record:
                ok = json::read_uuid(reader, out.record_id);
                break;
            case Frontier:
                ok = json::read_uuid_list(reader, max_frontier, out.frontier);
                break;
            }
            if (!ok)
                return false;
        }
        // The schema member is only checked; out.schema_version keeps its default, which equals
        // the checked value.
        return fields.complete({ Schema, Workspace, Mount, Record, Frontier });
    }

    bool read_prior_reference(Reader& reader, PriorReference& out)
    {
        static constexpr std::string_view names[] = { "observed_revision", "legacy_content_representative" };
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            // Index 0 is observed_revision; the only other index is legacy_content_representative,
            // an array of 32 integers.
            bool const ok = *field == 0 ? json::read_optional_uuid(reader, out.observed_revision)
                                        : json::read_optional_digest(reader, out.legacy_content_representative);
            if (!ok)
                return false;
        }
        // Neither member is required; a missing one leaves its field as it was, which is empty in
        // a fresh receipt.
        return fields.complete({});
    }

    // Fills out member by member; on failure out may be partly written, and callers then return
    // nothing.
    bool read_receipt(Reader& reader, RestoreReceipt& out)
    {
        static constexpr std::string_view names[] = { "schema_version", "intent_id", "workspace_id", "mount_lifetime",
            "record_id", "selected_version", "prior_revision", "prior_reference", "restored_revision", "compensates" };
        enum Field : std::size_t {
            Schema,
            Intent,
            Workspace,
            Mount,
            Record,
            Selected,
            PriorRevision,
            Prior,
            Restored,
            Compensates
        };
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Schema:
                ok = read_schema(reader);
                break;
            case Intent:
                ok = json::read_uuid(reader, out.intent_id);
                break;
            case Workspace:
                ok = json::read_uuid(reader, out.workspace_id);
                break;
            case Mount:
                ok = json::read_uuid(reader, out.mount_lifetime);
                break;
            case Record:
                ok = json::read_uuid(reader, out.record_id);
                break;
            case Selected:
                ok = json::read_uuid(reader, out.selected_version);
                break;
            case PriorRevision:
                ok = json::read_optional_uuid(reader, out.prior_revision);
                break;
            case Prior:
                ok = read_prior_reference(reader, out.prior_reference);
                break;
            case Restored:
                ok = json::read_uuid(reader, out.restored_revision);
                break;
            case Compensates:
                ok = json::read_optional_uuid(reader, out.compensates);
                break;
            }
            if (!ok)
                return false;
        }
        // prior_revision and compensates may be missing, which leaves them empty.
        return fields.complete({ Schema, Intent, Workspace, Mount, Record, Selected, Prior, Restored });
    }

    // The outcome object, tagged by "outcome"; the members of every kind are
    // read and the tag decides which must be there.
    std::optional<CheckedOutcome> read_outcome(Reader& reader)
    {
        static constexpr std::string_view names[] = { "outcome", "receipt", "intent_id", "review", "mapping" };
        enum Field : std::size_t { Tag, Receipt, Intent, Review, Mapping };
        enum class Kind {
            Applied,
            Unchanged,
            RecoveryPending,
            ReviewRequired,
            NotVisible,
            ReadOnly,
            PendingWrites,
            UnsupportedOwner,
            Unavailable,
            InvalidRequest
        };
        // Tags are matched case-sensitively by read_enum, so "Applied" would be refused.
        static constexpr std::pair<std::string_view, Kind> kinds[] = {
            { "applied", Kind::Applied },
            { "unchanged", Kind::Unchanged },
            { "recovery_pending", Kind::RecoveryPending },
            { "review_required", Kind::ReviewRequired },
            { "not_visible", Kind::NotVisible },
            { "read_only", Kind::ReadOnly },
            { "pending_writes", Kind::PendingWrites },
            { "unsupported_owner", Kind::UnsupportedOwner },
            { "unavailable", Kind::Unavailable },
            { "invalid_request", Kind::InvalidRequest },
        };
        // Holders for the members of every kind; those the tag does not use are read, checked and
        // dropped.
        Kind kind {};
        RestoreReceipt receipt;
        Uuid intent;
        RestoreReview review;
        std::string mapping;
        ObjectFields fields(reader, names);
        while (auto field = fields.next()) {
            bool ok = false;
            switch (static_cast<Field>(*field)) {
            case Tag:
                ok = json::read_enum(reader, kinds, kind);
                break;
            case Receipt:
                ok = read_receipt(reader, receipt);
                break;
            case Intent:
                ok = json::read_uuid(reader, intent);
                break;
            case Review:
                ok = read_review(reader, review);
                break;
            case Mapping:
                ok = json::read_string(reader, mapping);
                break;
            }
            if (!ok)
                return std::nullopt;
        }
        if (!fields.complete({ Tag }))
            return std::nullopt;
        // For example, "applied" without a receipt, or "unchanged" missing either intent_id or
        // review, gives nothing, while "read_only" needs no other member.
        switch (kind) {
        case Kind::Applied:
            return fields.seen(Receipt) ? std::optional<CheckedOutcome>(outcome::Applied { receipt }) : std::nullopt;
        case Kind::Unchanged:
            if (!fields.complete({ Intent, Review }))
                return std::nullopt;
            return outcome::Unchanged { intent, review };
        case Kind::RecoveryPending:
            // recovery_pending needs its intent_id, the only member it keeps.
            return fields.seen(Intent) ? std::optional<CheckedOutcome>(outcome::RecoveryPending { intent })
                                       : std::nullopt;
        case Kind::ReviewRequired:
            // The tags from review_required on carry no data, so any other members present are
            // ignored.
            return outcome::ReviewRequired {};
        case Kind::NotVisible:
            return outcome::NotVisible {};
        case Kind::ReadOnly:
            return outcome::ReadOnly {};
        case Kind::PendingWrites:
            return outcome::PendingWrites {};
        case Kind::UnsupportedOwner:
            return fields.seen(Mapping) ? std::optional<CheckedOutcome>(outcome::UnsupportedOwner { mapping })
                                        : std::nullopt;
        case Kind::Unavailable:
            return outcome::Unavailable {};
        case Kind::InvalidRequest:
            return outcome::InvalidRequest {};
        }
        return std::nullopt;
    }

    // A decoded document, or nothing whatever the refusal.
    template<typename T> std::optional<T> as_optional(base::Result<T> result)
    {
        // A failed Result yields nothing, so callers cannot tell a size refusal from a malformed
        // document.
        if (!result)
            return std::nullopt;
        return std::move(*result);
    }

    using Ordered = nlohmann::ordered_json;

    Ordered uuid_list(std::vector<Uuid> const& ids)
    {
        // Starts from an explicit array so an empty list is written as [] rather than null.
        Ordered list = Ordered::array();
        for (auto const& id : ids)
            list.push_back(id.to_text());
        return list;
    }

    Ordered review_json(RestoreReview const& review)
    {
        // Members are written in assignment order, which matches the review's field order.
        Ordered out;
        // schema_version is written as the review holds it; encode_restore_request refuses a
        // review with another version first, through is_valid.
        out["schema_version"] = review.schema_version;
        out["workspace_id"] = review.workspace_id.to_text();
        out["mount_lifetime"] = review.mount_lifetime.to_text();
        out["record_id"] = review.record_id.to_text();
        out["frontier"] = uuid_list(review.frontier);
        return out;
    }

    Ordered operation_json(RestoreOperation const& operation)
    {
        Ordered out;
        // Each operation is tagged by "operation" and carries the id its kind needs: the version
        // to restore, the restore to undo, or the undo to redo.
        if (auto const* restore = std::get_if<RestoreVersion>(&operation)) {
            out["operation"] = "restore";
            out["version_id"] = restore->version_id.to_text();
        } else if (auto const* undo = std::get_if<UndoRestore>(&operation)) {
            out["operation"] = "undo";
            out["restore_intent"] = undo->restore_intent.to_text();
        } else {
            out["operation"] = "redo";
            out["undo_intent"] = std::get<RedoRestore>(operation).undo_intent.to_text();
        }
        return out;
    }

}

std::optional<std::variant<ReadValue, ReadError>> decode_read_response(std::string_view text)
{
    return as_optional(json::decode_document(
        text, max_history_response_size, [](Reader& reader) -> std::optional<std::variant<ReadValue, ReadError>> {
            // Index 0 is schema_version and index 1 is result, and both are required.
            static constexpr std::string_view names[] = { "schema_version", "result" };
            std::optional<std::variant<ReadValue, ReadError>> result;
            ObjectFields fields(reader, names);
            while (auto field = fields.next()) {
                if (*field == 0) {
                    if (!read_schema(reader))
                        return std::nullopt;
                } else if (!(result = read_result(reader))) {
                    return std::nullopt;
                }
            }
            if (!fields.complete({ 0, 1 }))
                return std::nullopt;
            return result;
        }));
}

bool is_usable(RestoreReview const& review)
{
    // The frontier is not checked, so an empty one is still usable.
    return review.schema_version == history_schema_version && !review.workspace_id.is_nil()
        && !review.mount_lifetime.is_nil() && !review.record_id.is_nil();
}

std::optional<RestoreReview> decode_review(std::string_view text)
{
    // Unlike the other decoders, this keeps the Result until is_usable has also passed, so a
    // well-formed review with a nil record_id still gives nothing.
    auto review
        = json::decode_document(text, max_history_response_size, [](Reader& reader) -> std::optional<RestoreReview> {
              RestoreReview decoded;
              if (!read_review(reader, decoded))
                  return std::nullopt;
              return decoded;
          });
    if (!review || !is_usable(*review))
        return std::nullopt;
    return *review;
}

bool is_valid(RestoreRequest const& request)
{
    // A request is refused for nil ids only when all four are nil together: a nil intent_id with a
    // non-nil workspace_id still passes.
    bool const all_nil = request.intent_id.is_nil() && request.review.workspace_id.is_nil()
        && request.review.mount_lifetime.is_nil() && request.review.record_id.is_nil();
    return request.schema_version == history_schema_version && request.review.schema_version == history_schema_version
        && !all_nil;
}

std::optional<std::string> encode_restore_request(RestoreRequest const& request)
{
    if (!is_valid(request))
        return std::nullopt;
    Ordered out;
    // intent_id goes out in Uuid's text form; the review is nested as an object, and the operation
    // as its own tagged object.
    out["schema_version"] = request.schema_version;
    out["intent_id"] = request.intent_id.to_text();
    out["review"] = review_json(request.review);
    out["operation"] = operation_json(request.operation);
    // dump() with no indent gives compact JSON with no whitespace between members.
    return out.dump();
}

std::optional<CheckedOutcome> decode_checked_response(std::string_view text)
{
    // Same shape as decode_read_response, with outcome in place of result.
    return as_optional(
        json::decode_document(text, max_history_response_size, [](Reader& reader) -> std::optional<CheckedOutcome> {
            static constexpr std::string_view names[] = { "schema_version", "outcome" };
            std::optional<CheckedOutcome> outcome;
            ObjectFields fields(reader, names);
            while (auto field = fields.next()) {
                if (*field == 0) {
                    if (!read_schema(reader))
                        return std::nullopt;
                } else if (!(outcome = read_outcome(reader))) {
                    return std::nullopt;
                }
            }
            if (!fields.complete({ 0, 1 }))
                return std::nullopt;
            return outcome;
        }));
}

std::string_view outcome_name(CheckedOutcome const& outcome)
{
    static constexpr std::string_view names[] = { "applied", "unchanged", "recovery_pending", "review_required",
        "not_visible", "read_only", "pending_writes", "unsupported_owner", "unavailable", "invalid_request" };
    // Indexed by the variant's alternative, so the names must follow CheckedOutcome's order:
    // ReadOnly is alternative 5 and gives "read_only".
    return names[outcome.index()];
}

}
