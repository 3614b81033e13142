// The history transport through the real kernel: the workspace simulator
// keeps the version graph, and the transport reads, reviews and restores
// through one open handle as a history view would. Every error row is the
// simulator failing the attribute access with that errno.

#include "history/history_transport.h"
#include "history/version_label.h"
#include "history_fixture.h"
#include "model/attribute_names.h"

#include <cerrno>

namespace files::history {
namespace {

    using namespace history_fixture;
    using Query = collab::FileHistoryReadQueryV1;
    using namespace collab;

    // Drives HistoryTransport against the workspace simulator on notes.txt. The Transport fixture
    // opens the file with its record id, reads pages, takes a review and builds restore requests
    // from it, and injects getxattr or setxattr failures with a chosen errno until heal is sent.
    // The tests check how each errno becomes a ReadError or a CheckedOutcome, the size bound on
    // each attribute read, and that restore, undo and redo rewrite the file and append versions.
    // They also check that a stale review, an invalid request or an already-known intent leaves
    // the file as it was.
    collab::Uuid id(std::string const& text) { return *collab::Uuid::parse(text); }

    class Transport : public Workspace {
    protected:
        // On failure, records the error text and returns null, so every test ASSERTs on the
        // pointer before using it.
        std::shared_ptr<HistoryTransport> open_notes()
        {
            auto transport = HistoryTransport::open(path("notes.txt"), id(notes_id));
            EXPECT_TRUE(transport) << transport.error().text();
            return transport ? *transport : nullptr;
        }
        // Reads the first page. On failure the test is already marked failed, and an empty page
        // lets the caller's comparisons go on.
        HistoryPage page(HistoryTransport const& transport)
        {
            auto read = transport.read(Query::page());
            EXPECT_TRUE(read);
            return read ? std::get<HistoryPage>(*read) : HistoryPage {};
        }
        // Each request gets a fresh random intent and the review current at call time. A request
        // built before the history moves therefore carries a review that later goes stale.
        RestoreRequest request(HistoryTransport const& transport, RestoreOperation operation)
        {
            auto review = transport.review();
            EXPECT_TRUE(review);
            return { 1, random_uuid(), review.value_or(RestoreReview {}), operation };
        }
        // Tells the simulator to fail the named attribute operation on /notes.txt with this errno.
        // Each test sends heal afterwards to clear it.
        void fail(char const* operation, int error)
        {
            expect_ok(std::string("fail ") + operation + " /notes.txt " + std::to_string(error));
        }
    };

    TEST_F(Transport, RestoresAVersionAndUndoesAndRedoesIt)
    {
        auto const transport = open_notes();
        ASSERT_TRUE(transport);
        // The fixture file starts with three versions, third is current, and everything fits on
        // one page.
        auto const before = page(*transport);
        ASSERT_EQ(before.versions.size(), 3U);
        EXPECT_EQ(before.current_revision, id(third));
        EXPECT_FALSE(before.next_after);
        EXPECT_EQ(transport->read_content(Query::content(id(first))), first_text);
        auto const version = transport->read(Query::version_record(id(second)));
        ASSERT_TRUE(version);
        // The second version's only parent is the first.
        EXPECT_EQ(std::get<VersionRead>(*version).version.parents, std::vector { id(first) });

        auto const restore = request(*transport, RestoreVersion { id(first) });
        auto const restored = transport->restore(restore);
        ASSERT_TRUE(std::holds_alternative<outcome::Applied>(restored)) << outcome_name(restored);
        auto const& receipt = std::get<outcome::Applied>(restored).receipt;
        EXPECT_EQ(receipt.selected_version, id(first));
        EXPECT_EQ(receipt.prior_revision, id(third));
        EXPECT_EQ(on_disk("notes.txt"), first_text);
        auto const after = page(*transport);
        ASSERT_EQ(after.versions.size(), 4U);
        // The new version is listed first, and its provenance names a restore.
        EXPECT_EQ(version_action_message(after.versions.front().provenance), "files-history-action-restored");
        EXPECT_EQ(after.current_revision, receipt.restored_revision);
        // The same intent again changes nothing.
        EXPECT_TRUE(std::holds_alternative<outcome::Unchanged>(transport->restore(restore)));

        // Undo names the restore's intent. Its receipt compensates that intent, and the file
        // returns to the text it had before the restore.
        auto const undo = request(*transport, UndoRestore { restore.intent_id });
        auto const undone = transport->restore(undo);
        ASSERT_TRUE(std::holds_alternative<outcome::Applied>(undone)) << outcome_name(undone);
        EXPECT_EQ(std::get<outcome::Applied>(undone).receipt.compensates, restore.intent_id);
        EXPECT_EQ(on_disk("notes.txt"), third_text);

        auto const redone = transport->restore(request(*transport, RedoRestore { undo.intent_id }));
        ASSERT_TRUE(std::holds_alternative<outcome::Applied>(redone)) << outcome_name(redone);
        EXPECT_EQ(on_disk("notes.txt"), first_text);
        // Three original versions, plus one each for restore, undo and redo, make six.
        EXPECT_EQ(page(*transport).total_versions, 6U);

        // A review taken before the history moved on needs a new review.
        auto stale = restore;
        // A fresh intent keeps this from matching the already-applied restore, so what gets
        // refused is the stale review itself.
        stale.intent_id = random_uuid();
        EXPECT_EQ(transport->restore(stale), CheckedOutcome(outcome::ReviewRequired {}));
    }

    TEST_F(Transport, PagesFurtherWithNextAfter)
    {
        // Replaces the file's version list in the simulator with a single chain of fourteen
        // versions, listed newest first.
        Json many = state()["files"]["/notes.txt"];
        Json versions = Json::array();
        std::string parent;
        std::vector<std::string> ids;
        for (int i = 0; i < 14; ++i) {
            char text[37];
            // The ids differ only in their first eight hex digits, 0x100 through 0x10d.
            std::snprintf(text, sizeof text, "%08x-2222-4333-8444-555555555555", 0x100 + i);
            ids.emplace_back(text);
        }
        // Each version's parent is the one before it, and index 0 is the parentless Create.
        for (int i = 13; i >= 0; --i)
            versions.push_back(version(notes_id, ids[static_cast<std::size_t>(i)],
                i == 0 ? Json::array() : Json { ids[static_cast<std::size_t>(i - 1)] }, i == 0 ? "Create" : "Edit"));
        many["versions"] = versions;
        expect_ok("set-file /notes.txt " + many.dump());
        auto const transport = open_notes();
        auto const first_page = page(*transport);
        // Twelve of fourteen fit on the first page and next_after points on. The second page holds
        // the last two and ends with the oldest.
        ASSERT_EQ(first_page.versions.size(), 12U);
        EXPECT_EQ(first_page.total_versions, 14U);
        ASSERT_TRUE(first_page.next_after);
        auto const rest = transport->read(Query::page(first_page.next_after));
        ASSERT_TRUE(rest);
        auto const& second_page = std::get<HistoryPage>(*rest);
        ASSERT_EQ(second_page.versions.size(), 2U);
        EXPECT_EQ(second_page.versions.back().id, id(ids[0]));
        EXPECT_FALSE(second_page.next_after);
    }

    TEST_F(Transport, MapsEveryReadErrorOfTheFileSystem)
    {
        auto const transport = open_notes();
        ASSERT_TRUE(transport);
        // ENODATA maps to a missing version and EBUSY to stale. Permission errors and absence all
        // read as not visible, E2BIG as too large, and EIO and ENOSPC as unavailable.
        struct Case {
            int error;
            ReadError read;
        } const cases[] = {
            { ENODATA, ReadError::MissingVersion },
            { EBUSY, ReadError::Stale },
            { EPERM, ReadError::NotVisible },
            { ENOENT, ReadError::NotVisible },
            { EACCES, ReadError::NotVisible },
            { EINVAL, ReadError::InvalidRequest },
            { E2BIG, ReadError::TooLarge },
            { EIO, ReadError::Unavailable },
            { ENOSPC, ReadError::Unavailable },
        };
        for (auto const& c : cases) {
            fail("getxattr", c.error);
            EXPECT_EQ(transport->read(Query::page()), std::unexpected(c.read)) << c.error;
            // Content reads map each errno the same way as page reads.
            EXPECT_EQ(transport->read_content(Query::content(id(first))), std::unexpected(c.read)) << c.error;
            expect_ok("heal");
        }
        // An unknown version's content is absent.
        EXPECT_EQ(transport->read_content(Query::content(id(conflict))), std::unexpected(ReadError::MissingVersion));
        // Paging after an unknown version also reports it missing, with no failure injected.
        EXPECT_EQ(transport->read(Query::page(id(conflict))), std::unexpected(ReadError::MissingVersion));
    }

    TEST_F(Transport, BoundsEveryValueItReads)
    {
        auto const transport = open_notes();
        ASSERT_TRUE(transport);
        auto const content = Query::content(id(first)).xattr_name();
        // Content is accepted at exactly 49152 bytes and refused as TooLarge one byte over.
        expect_ok("attribute-fill /notes.txt " + content + " 49152");
        EXPECT_EQ(transport->read_content(Query::content(id(first))).value_or("").size(), 49152U);
        expect_ok("attribute-fill /notes.txt " + content + " 49153");
        EXPECT_EQ(transport->read_content(Query::content(id(first))), std::unexpected(ReadError::TooLarge));

        auto const page_name = Query::page().xattr_name();
        // A page value past the bound is TooLarge, while a well-formed but empty object is
        // InvalidRequest.
        expect_ok("attribute-fill /notes.txt " + page_name + " 61441");
        EXPECT_EQ(transport->read(Query::page()), std::unexpected(ReadError::TooLarge));
        expect_ok("attribute /notes.txt " + page_name + " 7b7d"); // "{}"
        EXPECT_EQ(transport->read(Query::page()), std::unexpected(ReadError::InvalidRequest));

        // For the review attribute, both an oversized value and a malformed one map to the
        // InvalidRequest outcome, not to a ReadError.
        expect_ok("attribute-fill /notes.txt user.xan.history-review 61441");
        EXPECT_EQ(transport->review(), std::unexpected(CheckedOutcome(outcome::InvalidRequest {})));
        expect_ok("attribute /notes.txt user.xan.history-review 7b7d");
        EXPECT_EQ(transport->review(), std::unexpected(CheckedOutcome(outcome::InvalidRequest {})));

        Uuid const intent = random_uuid();
        // The result attribute is named by the prefix plus the intent's text. result() returns
        // Unavailable directly, not an expected, for both oversized and malformed values.
        auto const result_name = std::string(model::attribute::history_result_prefix) + intent.to_text();
        expect_ok("attribute-fill /notes.txt " + result_name + " 61441");
        EXPECT_EQ(transport->result(intent), CheckedOutcome(outcome::Unavailable {}));
        expect_ok("attribute /notes.txt " + result_name + " 7b7d");
        EXPECT_EQ(transport->result(intent), CheckedOutcome(outcome::Unavailable {}));
    }

    TEST_F(Transport, MapsEveryRequestErrorToAnOutcome)
    {
        auto const transport = open_notes();
        ASSERT_TRUE(transport);
        // One valid request is reused for every errno row. None of them may apply it, which the
        // check on the file text after the loop confirms.
        auto const valid = request(*transport, RestoreVersion { id(first) });
        // The same errno maps to the same outcome on the review, result and request paths.
        // EOPNOTSUPP carries the fixture's unsupported_owner_mapping.
        struct Case {
            int error;
            CheckedOutcome outcome;
        } const cases[] = {
            { EPERM, outcome::ReadOnly {} },
            { EACCES, outcome::ReadOnly {} },
            { EROFS, outcome::ReadOnly {} },
            { ENOENT, outcome::NotVisible {} },
            { EAGAIN, outcome::PendingWrites {} },
            { EBUSY, outcome::ReviewRequired {} },
            { EINVAL, outcome::InvalidRequest {} },
            { EOPNOTSUPP, outcome::UnsupportedOwner { unsupported_owner_mapping } },
            { EIO, outcome::Unavailable {} },
        };
        for (auto const& c : cases) {
            fail("getxattr", c.error);
            // review() wraps a failure in unexpected, while result() returns the outcome itself.
            EXPECT_EQ(transport->review(), std::unexpected(c.outcome)) << c.error;
            EXPECT_EQ(transport->result(valid.intent_id), c.outcome) << c.error;
            expect_ok("heal");
            // The kernel answers a FUSE setxattr that fails with EAGAIN as
            // EOPNOTSUPP; that row is covered by the reads above.
            if (c.error == EAGAIN)
                continue;
            fail("setxattr", c.error);
            EXPECT_EQ(transport->restore(valid), c.outcome) << c.error;
            expect_ok("heal");
        }
        EXPECT_EQ(on_disk("notes.txt"), third_text);
    }

    TEST_F(Transport, AnAlreadyKnownIntentIsUnchangedWithoutReadingAResult)
    {
        auto const transport = open_notes();
        ASSERT_TRUE(transport);
        auto const sent = request(*transport, RestoreVersion { id(first) });
        // A write failing with EALREADY means the simulator already knows this intent.
        fail("setxattr", EALREADY);
        // Any read now would fail: the answer must come from the request.
        fail("getxattr", EIO);
        // Unchanged is built from the request's own intent and review, since no read can succeed
        // here.
        EXPECT_EQ(transport->restore(sent), CheckedOutcome(outcome::Unchanged { sent.intent_id, sent.review }));
    }

    TEST_F(Transport, RefusesAnInvalidRequestWithoutWritingIt)
    {
        auto const transport = open_notes();
        ASSERT_TRUE(transport);
        auto invalid = request(*transport, RestoreVersion { id(first) });
        // Only the review schema is wrong. The transport refuses before writing, so neither the
        // file text nor the version count changes.
        invalid.review.schema_version = 2;
        EXPECT_EQ(transport->restore(invalid), CheckedOutcome(outcome::InvalidRequest {}));
        EXPECT_EQ(on_disk("notes.txt"), third_text);
        EXPECT_EQ(page(*transport).total_versions, 3U);
    }

    TEST_F(Transport, EachTargetHasItsOwnInstance)
    {
        auto const one = open_notes();
        auto const two = open_notes();
        ASSERT_TRUE(one && two);
        // Two opens of the same file get different instance ids.
        EXPECT_NE(one->instance_id(), two->instance_id());
        // A high nibble of 4 in byte 6 is the UUID version field, so the instance id is a
        // version-4 UUID.
        EXPECT_EQ(one->instance_id().bytes[6] >> 4, 4);
        // Opening a path that does not exist fails.
        EXPECT_FALSE(HistoryTransport::open(path("missing.txt"), id(notes_id)));
    }

}
}
