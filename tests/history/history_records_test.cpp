// The history documents without a file system: what the decoders accept and
// refuse, the exact bytes of the requests, and the names the explorer shows.

#include "history/conflict_request.h"
#include "history/merge_preflight.h"
#include "history/version_label.h"
#include "history_fixture.h"
#include "services/collab/history_query.h"
#include "services/collab/history_records.h"

#include <gtest/gtest.h>

namespace files::history {
namespace {

    using Json = nlohmann::json;
    using namespace collab;
    using namespace history_fixture;

    // Exercises the history record codecs as plain functions over strings. Restore requests must
    // encode to exact compact JSON. Read, checked, review and merge preflight texts must decode
    // only when every schema and identifier rule holds. Labels, short forms and query attribute
    // names must map both ways. Small JSON builders (scope_json, page_json, response, with)
    // assemble one valid document, and most refusal cases patch a single field of it so the rule
    // under test is isolated. The id helper dereferences the parse result without a check, so
    // every string passed to it must be a well-formed UUID.
    Uuid id(std::string const& text) { return *Uuid::parse(text); }

    // Builds the schema-1 review that scope_json describes: workspace first, mount lifetime
    // second, the given record, and a frontier of only third. Decode tests compare against it with
    // whole-value equality.
    RestoreReview review_of(std::string const& record)
    {
        return { 1, id(first), id(second), id(record), { id(third) } };
    }

    TEST(RestoreRequestEncoding, WritesEachOperationCompactInItsFieldOrder)
    {
        // The expected review is spelled out as text so that key order and the absence of
        // whitespace are checked, not just the values that would decode back.
        std::string const review = R"({"schema_version":1,"workspace_id":")" + first + R"(","mount_lifetime":")"
            + second + R"(","record_id":")" + notes_id + R"(","frontier":[")" + third + R"("]})";
        // All three requests share this head. Only the operation object differs, and it comes
        // last, after the review.
        std::string const head = R"({"schema_version":1,"intent_id":")" + conflict + R"(","review":)" + review;
        // Each case pairs an operation variant with its tag and the one identifier it carries:
        // restore writes version_id, undo writes restore_intent, and redo writes undo_intent.
        struct Case {
            RestoreOperation operation;
            std::string operation_text;
        } const cases[] = {
            { RestoreVersion { id(first) }, R"({"operation":"restore","version_id":")" + first + "\"}" },
            { UndoRestore { id(second) }, R"({"operation":"undo","restore_intent":")" + second + "\"}" },
            { RedoRestore { id(third) }, R"({"operation":"redo","undo_intent":")" + third + "\"}" },
        };
        for (auto const& c : cases) {
            RestoreRequest const request { 1, id(conflict), review_of(notes_id), c.operation };
            // Comparing the whole string also checks that the request object closes right after
            // the operation object, with nothing following it.
            EXPECT_EQ(encode_restore_request(request), head + R"(,"operation":)" + c.operation_text + "}");
        }
    }

    TEST(RestoreRequestEncoding, RefusesOtherSchemasAndAnAllNilRequest)
    {
        // Every identifier starts default-constructed, in both the request and its nested review,
        // and encoding refuses that state.
        RestoreRequest request { 1, Uuid {}, { 1, Uuid {}, Uuid {}, Uuid {}, {} }, RestoreVersion { id(first) } };
        EXPECT_FALSE(encode_restore_request(request));
        request.intent_id = id(conflict); // one identifier is enough
        EXPECT_TRUE(encode_restore_request(request));
        // A review schema other than 1 is refused even while the outer schema is 1, so the two
        // version fields are checked separately.
        request.review.schema_version = 2;
        EXPECT_FALSE(encode_restore_request(request));
        request.review.schema_version = 1;
        // The reverse also holds: a valid review schema does not rescue an outer schema of 2.
        request.schema_version = 2;
        EXPECT_FALSE(encode_restore_request(request));
    }

    // Merges patch into value at the top level only: keys are added or replaced. A key patched to
    // null stays present with a null value, which is how the "page without versions" case keeps
    // the key but breaks its type.
    Json with(Json value, Json const& patch)
    {
        value.update(patch);
        return value;
    }

    // Scope fields without schema_version; review tests add that key with with().
    Json scope_json()
    {
        return { { "workspace_id", first }, { "mount_lifetime", second }, { "record_id", notes_id },
            { "frontier", { third } } };
    }

    // A valid page built from one fixture version of notes_id identified by third, with
    // total_versions 3 (not below the one listed), third as the single head and the current
    // revision, and next_after set.
    Json page_json()
    {
        return { { "kind", "Page" }, { "scope", scope_json() },
            { "versions", { version(notes_id, third, { second }, "Edit") } }, { "total_versions", 3 },
            { "heads", { third } }, { "current_revision", third }, { "next_after", third } };
    }

    // Wraps a result in the top-level envelope. The schema defaults to 1, so the schema-2 case
    // changes only this argument.
    std::string response(Json result, int schema = 1)
    {
        return Json { { "schema_version", schema }, { "result", std::move(result) } }.dump();
    }

    TEST(ReadResponseDecoding, AcceptsPagesVersionsAndErrorsOfSchemaOne)
    {
        auto const page = decode_read_response(response({ { "Ok", page_json() } }));
        ASSERT_TRUE(page);
        // A decoded read nests two variants: the outer one holds either a ReadValue or a
        // ReadError, and the inner one tells a HistoryPage from a VersionRead.
        auto const& value = std::get<HistoryPage>(std::get<ReadValue>(*page));
        EXPECT_EQ(value.total_versions, 3U);
        EXPECT_EQ(value.next_after, id(third));
        EXPECT_EQ(value.scope.frontier, std::vector { id(third) });

        Json const version_value { { "kind", "Version" }, { "scope", scope_json() },
            { "version", version(notes_id, first, Json::array(), "Create") } };
        auto const read = decode_read_response(response({ { "Ok", version_value } }));
        ASSERT_TRUE(read);
        EXPECT_EQ(std::get<VersionRead>(std::get<ReadValue>(*read)).version.id, id(first));

        // The order of this array must match ReadError's enumerators, because each decoded error
        // is compared by its underlying value to its index: Stale must be 0 and NoContent 6.
        char const* const errors[]
            = { "Stale", "NotVisible", "MissingVersion", "InvalidRequest", "Unavailable", "TooLarge", "NoContent" };
        for (std::size_t i = 0; i < std::size(errors); ++i) {
            auto const error = decode_read_response(response({ { "Err", errors[i] } }));
            ASSERT_TRUE(error) << errors[i];
            EXPECT_EQ(static_cast<std::size_t>(std::get<ReadError>(*error)), i);
        }
    }

    TEST(ReadResponseDecoding, RefusesWhatBreaksARule)
    {
        // A version whose record id is not the scope's record_id. Listing it in the page must make
        // the whole response undecodable.
        Json const foreign = version("00000000-0000-4000-8000-000000000001", third, { second }, "Edit");
        struct Case {
            char const* what;
            std::string text;
        } const cases[] = {
            { "schema 2", response({ { "Ok", page_json() } }, 2) },
            { "both results", response({ { "Ok", page_json() }, { "Err", "Stale" } }) },
            { "unknown error", response({ { "Err", "Gone" } }) },
            { "total below the listed count", response({ { "Ok", with(page_json(), { { "total_versions", 0 } }) } }) },
            { "version of another record", response({ { "Ok", with(page_json(), { { "versions", { foreign } } }) } }) },
            { "page without versions", response({ { "Ok", with(page_json(), { { "versions", nullptr } }) } }) },
            { "unknown kind", response({ { "Ok", with(page_json(), { { "kind", "Pages" } }) } }) },
            { "no result", Json { { "schema_version", 1 } }.dump() },
            { "over the bound", response({ { "Ok", with(page_json(), { { "pad", std::string(61440, 'x') } }) } }) },
        };
        // Each row breaks one rule of an otherwise valid response, and its label is streamed so a
        // failure names the rule that was not enforced.
        for (auto const& c : cases)
            EXPECT_FALSE(decode_read_response(c.text)) << c.what;
    }

    TEST(CheckedResponseDecoding, ReadsEveryOutcomeAndRefusesIncompleteOnes)
    {
        // A complete receipt. prior_reference's representative and compensates are explicit nulls,
        // which shows that null is accepted for those keys.
        Json const receipt { { "schema_version", 1 }, { "intent_id", conflict }, { "workspace_id", first },
            { "mount_lifetime", second }, { "record_id", notes_id }, { "selected_version", first },
            { "prior_revision", third },
            { "prior_reference", { { "observed_revision", third }, { "legacy_content_representative", nullptr } } },
            { "restored_revision", second }, { "compensates", nullptr } };
        // Wraps an outcome object in the schema-1 envelope. The object carries its own inner
        // "outcome" tag beside that tag's fields.
        auto const checked = [](Json outcome) {
            return decode_checked_response(Json { { "schema_version", 1 }, { "outcome", std::move(outcome) } }.dump());
        };
        auto const applied = checked({ { "outcome", "applied" }, { "receipt", receipt } });
        ASSERT_TRUE(applied);
        EXPECT_EQ(std::get<outcome::Applied>(*applied).receipt.restored_revision, id(second));
        auto const unchanged = checked({ { "outcome", "unchanged" }, { "intent_id", conflict },
            { "review", with(scope_json(), { { "schema_version", 1 } }) } });
        ASSERT_TRUE(unchanged);
        // The unchanged outcome embeds the full review, which must equal review_of(notes_id) built
        // from scope_json plus schema_version.
        EXPECT_EQ(std::get<outcome::Unchanged>(*unchanged).review, review_of(notes_id));
        EXPECT_EQ(checked({ { "outcome", "unsupported_owner" }, { "mapping", "m" } }),
            CheckedOutcome(outcome::UnsupportedOwner { "m" }));
        // Outcomes without fields decode from the tag alone, and outcome_name gives back exactly
        // the tag that was read.
        for (char const* tag :
            { "review_required", "not_visible", "read_only", "pending_writes", "unavailable", "invalid_request" }) {
            auto const simple = checked({ { "outcome", tag } });
            ASSERT_TRUE(simple) << tag;
            EXPECT_EQ(outcome_name(*simple), tag);
        }
        // Tags that need fields are refused without them (applied without a receipt,
        // unsupported_owner without a mapping). Tags outside the set, such as recovery_pending and
        // restored, are refused too.
        EXPECT_FALSE(checked({ { "outcome", "applied" } }));
        EXPECT_FALSE(checked({ { "outcome", "recovery_pending" } }));
        EXPECT_FALSE(checked({ { "outcome", "unsupported_owner" } }));
        EXPECT_FALSE(checked({ { "outcome", "restored" } }));
        EXPECT_FALSE(decode_checked_response(
            Json { { "schema_version", 2 }, { "outcome", { { "outcome", "unavailable" } } } }.dump()));
    }

    TEST(ReviewDecoding, NeedsSchemaOneAndRealIdentifiers)
    {
        Json review = with(scope_json(), { { "schema_version", 1 } });
        EXPECT_EQ(decode_review(review.dump()), review_of(notes_id));
        // Replacing any one of the three scope identifiers with the nil UUID makes the review
        // undecodable, while the rest of the document stays valid.
        for (char const* field : { "workspace_id", "mount_lifetime", "record_id" })
            EXPECT_FALSE(decode_review(with(review, { { field, "00000000-0000-0000-0000-000000000000" } }).dump()))
                << field;
        EXPECT_FALSE(decode_review(with(review, { { "schema_version", 2 } }).dump()));
    }

    TEST(MergePreflightDecoding, IsUnavailableUnlessEveryRuleHolds)
    {
        Json const good { { "schema_version", 1 }, { "conflict_id", conflict }, { "safe", true },
            { "explanation", "Both edits touch different lines" }, { "diff_summary", "+1 line" } };
        // Returns good with one field set or replaced, already serialized, because
        // decode_merge_preflight takes text.
        auto const changed = [&](char const* field, Json value) { return with(good, { { field, value } }).dump(); };
        std::string const nil = "00000000-0000-0000-0000-000000000000";
        // Each row gives the text, the conflict id the caller asked about, and whether a preflight
        // comes back. Together the rows pin the bounds: the explanation must be 1 to 512 bytes and
        // the diff summary 0 to 1024 bytes. A text over 4096 bytes is refused. conflict_id must
        // equal the asked id and is refused when nil, even if the asked id is nil too.
        struct Case {
            char const* what;
            std::string text;
            std::string asked;
            bool available;
        } const cases[] = {
            { "good", good.dump(), conflict, true },
            { "512-byte explanation", changed("explanation", std::string(512, 'e')), conflict, true },
            { "1024-byte diff summary", changed("diff_summary", std::string(1024, 'd')), conflict, true },
            { "empty diff summary", changed("diff_summary", ""), conflict, true },
            { "nil id, nil asked", changed("conflict_id", nil), nil, false },
            { "another conflict", good.dump(), first, false },
            { "empty explanation", changed("explanation", ""), conflict, false },
            { "513-byte explanation", changed("explanation", std::string(513, 'e')), conflict, false },
            { "1025-byte diff summary", changed("diff_summary", std::string(1025, 'd')), conflict, false },
            { "schema 2", changed("schema_version", 2), conflict, false },
            { "not JSON", "{", conflict, false },
            { "over 4096 bytes", changed("pad", std::string(4096, 'p')), conflict, false },
        };
        for (auto const& c : cases)
            EXPECT_EQ(decode_merge_preflight(c.text, id(c.asked)).has_value(), c.available) << c.what;
        // Removing the safe key makes the text unavailable, so the flag must be present and is not
        // defaulted.
        Json missing = good;
        missing.erase("safe");
        EXPECT_FALSE(decode_merge_preflight(missing.dump(), id(conflict)));
    }

    TEST(MergeReviewText, OffersTheApplyButtonOnlyForASafeMerge)
    {
        // Fields in order: conflict id, safe flag, explanation, diff summary.
        MergePreflight preflight { id(conflict), true, "Different lines", "+1 line" };
        auto const safe = answered_text(preflight);
        EXPECT_TRUE(safe.can_apply);
        // A safe answer produces three detail lines, and the explanation comes first.
        ASSERT_EQ(safe.detail_lines.size(), 3U);
        EXPECT_EQ(safe.detail_lines[0], "Different lines");
        preflight.safe = false;
        EXPECT_FALSE(answered_text(preflight).can_apply);
        // With no preflight, the summary is the same as for an unsafe one, and neither offers
        // apply.
        auto const unavailable = answered_text(std::nullopt);
        EXPECT_FALSE(unavailable.can_apply);
        EXPECT_EQ(unavailable.summary, answered_text(preflight).summary);
        // Merge review is offered by file extension. The upper-case .TXT is accepted, and .md is
        // not offered.
        EXPECT_TRUE(offers_merge_review("/w/Plan.TXT"));
        EXPECT_TRUE(offers_merge_review("/w/a.lumo"));
        EXPECT_FALSE(offers_merge_review("/w/a.md"));
    }

    TEST(ResolveRequestEncoding, WritesTheStrategyAndVersionInOrder)
    {
        // The strategy is written by its enumerator name and followed by the version id, inside an
        // operation object that sits after schema_version.
        auto const text = encode_resolve_request({ id(conflict), ConflictStrategy::UseOther, id(incoming) });
        EXPECT_EQ(text,
            R"({"schema_version":1,"operation":{"operation":"resolve_conflict","conflict_id":")" + conflict
                + R"(","strategy":"UseOther","version_id":")" + incoming + R"("}})");
        // While a strategy is pending, it maps to a message id; Merge and KeepBoth each get their
        // own.
        EXPECT_EQ(strategy_pending_message(ConflictStrategy::Merge), "files-merging-versions");
        EXPECT_EQ(strategy_pending_message(ConflictStrategy::KeepBoth), "files-strategy-keep-both");
    }

    TEST(VersionLabels, NameEveryChangeKindAndShortenIdentifiers)
    {
        // Provenance is raw JSON text. A bare string names a simple kind, and Restore is
        // recognised only as an object whose single key is Restore. A bare "Restore", an extra key
        // or an unknown kind all fall back to the generic changed message.
        struct Case {
            char const* provenance;
            char const* message;
        } const cases[] = {
            { R"("Create")", "files-history-action-created" },
            { R"("Edit")", "files-history-action-edited" },
            { R"("Rename")", "files-history-action-renamed" },
            { R"("Move")", "files-history-action-moved" },
            { R"("Delete")", "files-history-action-deleted" },
            { R"("ConflictResolution")", "files-history-action-conflict-resolved" },
            { R"({"Restore":{"from":"x"}})", "files-history-action-restored" },
            { R"({"Restore":{},"Edit":1})", "files-history-action-changed" },
            { R"("Restore")", "files-history-action-changed" },
            { R"("Teleport")", "files-history-action-changed" },
        };
        for (auto const& c : cases)
            EXPECT_EQ(version_action_message(c.provenance), c.message) << c.provenance;
        // The conflict short form is the first eight hex digits of the UUID, lower-cased even when
        // the input is upper case.
        EXPECT_EQ(conflict_short_form(id("9ABCDEF0-8888-4777-8666-555555555555")), "9abcdef0");
        collab::Digest32 key {};
        // Fills the digest with 0xa0, 0xa1 and so on. The short form is the first six bytes as
        // twelve lower-case hex digits.
        for (std::size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<std::uint8_t>(0xa0 + i);
        EXPECT_EQ(key_short_form(key), "a0a1a2a3a4a5");
    }

    TEST(HistoryQueries, NameTheirAttributeAndAreReadBackFromIt)
    {
        using Query = collab::FileHistoryReadQueryV1;
        // Covers each constructor, including page with and without a starting version, so
        // from_xattr_name must invert xattr_name for all of them.
        Query const queries[]
            = { Query::page(), Query::page(id(first)), Query::version_record(id(second)), Query::content(id(third)) };
        for (auto const& query : queries)
            EXPECT_EQ(Query::from_xattr_name(query.xattr_name()), query) << query.xattr_name();
        // A content query's attribute name is the fixed content prefix followed by the version
        // id's text.
        EXPECT_EQ(Query::content(id(third)).xattr_name(), "user.xan.history-read.content." + third);
        // A known prefix with no id after it is refused, and so is an unknown query word.
        EXPECT_FALSE(Query::from_xattr_name("user.xan.history-read.version."));
        EXPECT_FALSE(Query::from_xattr_name("user.xan.history-read.pages"));
    }

}
}
