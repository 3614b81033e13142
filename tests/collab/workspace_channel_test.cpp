// The control channel through the real kernel: the workspace simulator is
// mounted with FUSE, and the explorer's own readers, control writes and
// service calls talk to it as they would to the synchronising file system.

#include "collab/control_attributes.h"
#include "collab/service_call.h"
#include "collab/share_endpoint.h"
#include "collab/trusted_identities.h"
#include "demo_workspace.h"
#include "model/attribute_names.h"
#include "model/record_index.h"
#include "model/workspace_metadata.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <atomic>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace files::collaboration {

// Drives the explorer's attribute readers, control-attribute writes and share and received-file
// service calls against a workspace simulator mounted with FUSE, so each request crosses the
// kernel. The WorkspaceChannel fixture mounts a WorkspaceSim seeded from workspace_state() and
// fills its backing files; tests then read projections, write control values, or send the
// simulator text commands ("fail", "heal", "share", "received", "attribute") to inject faults
// before checking what the caller sees. Tests skip when FUSE is unavailable or the mount fails.
// The PrintTo declaration lets gtest print ServiceCallError values when a comparison fails.
void PrintTo(ServiceCallError const& error, std::ostream* out);

namespace {

    using Json = nlohmann::json;
    namespace attribute = model::attribute;

    // Fixed identifiers shared by the seeded state and the assertions; version_b is given
    // version_a as its parent, so the report's history is a two-version chain.
    std::string const report_id = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";
    std::string const draft_id = "1d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";
    std::string const version_a = "11111111-2222-4333-8444-555555555555";
    std::string const version_b = "66666666-7777-4888-9999-aaaaaaaaaaaa";
    std::string const conflict_id = "99999999-8888-4777-8666-555555555555";

    // Builds a JSON array of 32 equal numbers, the shape the seeded state uses for the person,
    // device and hash fields.
    Json bytes32(int fill)
    {
        Json list = Json::array();
        for (int i = 0; i < 32; ++i)
            list.push_back(fill);
        return list;
    }

    // Only the id and parents vary between versions; record, actor, timestamp, hashes and
    // provenance are fixed to the report record.
    Json version(std::string const& id, Json parents)
    {
        return { { "id", id }, { "record_id", report_id }, { "parents", std::move(parents) },
            { "actor", { { "person", bytes32(1) }, { "device", bytes32(2) } } }, { "timestamp_ms", 1700000000000 },
            { "content_hash", bytes32(3) }, { "metadata_hash", bytes32(4) }, { "provenance", "Edit" } };
    }

    Json workspace_state()
    {
        // The report carries both versions, one open conflict between them, a merge preflight
        // keyed by the conflict id and a review, which the history and preflight reads below
        // depend on.
        Json report { { "record_id", report_id }, { "sync", "local" },
            { "availability", { { "residency", "resident" }, { "bytes", 6 }, { "durable", 1 } } },
            { "versions", { version(version_b, { version_a }), version(version_a, Json::array()) } },
            { "conflicts",
                { { { "id", conflict_id }, { "record_id", report_id }, { "versions", { version_a, version_b } },
                    { "status", "Open" } } } },
            { "merge_preflights", { { conflict_id, { { "schema_version", 1 }, { "conflict_id", conflict_id } } } } },
            { "review",
                { { "schema_version", 1 }, { "workspace_id", version_a }, { "mount_lifetime", version_b },
                    { "record_id", report_id }, { "frontier", Json::array() } } } };
        // The draft is resident but has durable set to 0, which is why a plain eviction of it is
        // refused with EBUSY in ControlWritesChangeTheState.
        Json draft { { "record_id", draft_id }, { "sync", "local" },
            { "availability", { { "residency", "resident" }, { "bytes", 5 }, { "durable", 0 } } } };
        // Keys are absolute paths from the mount root; plain.txt gets an empty object, so it has
        // no record id and is left out of the record index.
        return { { "files",
            { { "/report.txt", report }, { "/draft.txt", draft }, { "/plain.txt", Json::object() } } } };
    }

    class WorkspaceChannel : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The skip comes before the simulator is built, so no mount is attempted on a host
            // without FUSE.
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
            m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace", workspace_state());
            // A non-empty failure() means the simulator did not come up, and the test is skipped
            // rather than failed.
            if (!m_sim->failure().empty())
                GTEST_SKIP() << m_sim->failure();
            // Each backing file gets "hello\n" so reads through the mount find content.
            for (char const* name : { "report.txt", "draft.txt", "plain.txt" })
                std::ofstream(m_sim->backing() / name) << "hello\n";
        }

        // Absolute path string of a name under the mounted root.
        std::string path(char const* name) const { return (m_sim->root() / name).string(); }
        ShareEndpoint endpoint() const
        {
            // The socket is looked up from report.txt with the mount root as the only allowed
            // root; a missing socket fails the expectation and falls back to "/nonexistent" so a
            // value is still returned.
            auto const socket = share_service_endpoint(m_sim->root() / "report.txt", { m_sim->root() });
            EXPECT_TRUE(socket.has_value());
            return { socket.value_or("/nonexistent") };
        }

        // The whole call, with the answer checked against the request.
        ServiceResult<ShareResponse> answer_to(ShareRequest const& request) const
        {
            auto response = service_call(endpoint(), request);
            // A transport failure passes through unchanged; only a received response reaches
            // expect_answer.
            return response ? expect_answer(request, std::move(*response)) : std::unexpected(response.error());
        }

        // Declared before m_sim, so members are destroyed in reverse order and the simulator is
        // torn down before the temporary directory is removed.
        test_support::TempDir m_dir;
        std::unique_ptr<test_support::WorkspaceSim> m_sim;
    };

    // Each reader must decode the seeded state; the index counts 2 records because only report.txt
    // and draft.txt have a record_id, and plain.txt yields no record id.
    TEST_F(WorkspaceChannel, ProjectionsDecodeWithTheExplorersReaders)
    {
        EXPECT_EQ(model::read_sync_state(path("report.txt")), model::SyncState::Local);
        EXPECT_EQ(model::read_record_id(path("report.txt")), Uuid::parse(report_id));
        auto const availability = model::read_availability(path("report.txt"));
        ASSERT_TRUE(availability.has_value());
        EXPECT_EQ(availability->residency, model::ResidencyState::Resident);
        EXPECT_TRUE(model::read_share_summary(path("report.txt")).has_value());
        EXPECT_TRUE(model::read_file_metadata(path("report.txt")).has_value());
        auto const history = model::read_history_summary(path("report.txt"));
        ASSERT_TRUE(history.has_value());
        ASSERT_EQ(history->conflicts.size(), 1U);
        EXPECT_EQ(history->conflicts[0].status, ::collab::ConflictStatus::Open);
        EXPECT_FALSE(model::read_record_id(path("plain.txt")).has_value());
        auto const index = model::read_record_index_v1(m_sim->root().string());
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(index->records.size(), 2U);
    }

    TEST_F(WorkspaceChannel, ControlWritesChangeTheState)
    {
        // Pinning and then returning to automatic checks that each write changes the policy
        // read_availability reports.
        ASSERT_TRUE(write_control_attribute(path("report.txt"), attribute::pin, "pinned").has_value());
        EXPECT_EQ(model::read_availability(path("report.txt"))->policy, model::AvailabilityPolicy::Pinned);
        ASSERT_TRUE(write_control_attribute(path("report.txt"), attribute::pin, "automatic").has_value());
        EXPECT_EQ(model::read_availability(path("report.txt"))->policy, model::AvailabilityPolicy::Automatic);

        // No durable copy elsewhere: a plain eviction asks for confirmation.
        EXPECT_EQ(
            write_control_attribute(path("draft.txt"), attribute::availability_control, "evict").error().code(), EBUSY);
        // The destructive form goes through, leaving the draft not resident and its sync state
        // Projected.
        ASSERT_TRUE(write_control_attribute(path("draft.txt"), attribute::availability_control, "evict-destructive")
                        .has_value());
        EXPECT_EQ(model::read_availability(path("draft.txt"))->residency, model::ResidencyState::NotResident);
        EXPECT_EQ(model::read_sync_state(path("draft.txt")), model::SyncState::Projected);

        // Resolving the open conflict by keeping version_a flips its status to Resolved; sending
        // the same body again fails with EALREADY.
        std::string const resolve = R"({"schema_version":1,"operation":{"operation":"resolve_conflict","conflict_id":")"
            + conflict_id + R"(","strategy":"KeepCurrent","version_id":")" + version_a + R"("}})";
        ASSERT_TRUE(write_control_attribute(path("report.txt"), attribute::history_control, resolve).has_value());
        EXPECT_EQ(
            model::read_history_summary(path("report.txt"))->conflicts[0].status, ::collab::ConflictStatus::Resolved);
        EXPECT_EQ(
            write_control_attribute(path("report.txt"), attribute::history_control, resolve).error().code(), EALREADY);

        // The preflight attribute is named by the prefix plus the conflict id, read with a
        // 4096-byte limit, and must mention that conflict id.
        auto const preflight = read_result_attribute(
            path("report.txt"), (std::string(attribute::merge_preflight_prefix) + conflict_id).c_str(), 4096);
        ASSERT_TRUE(preflight.has_value());
        EXPECT_NE(preflight->find(conflict_id), std::string::npos);

        // The review, restore and result steps share one descriptor so they address the same open
        // file through the fd variants.
        int const fd = ::open(path("report.txt").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(read_result_attribute(fd, attribute::history_review, 61440).has_value());
        std::string const intent = "22222222-3333-4444-8555-666666666666";
        // The intent id names the result attribute read next: history_result_prefix plus the
        // intent; a repeat of the same restore fails with EALREADY.
        std::string const restore = R"({"schema_version":1,"intent_id":")" + intent
            + R"(","review":{},"operation":{"operation":"restore","version_id":")" + version_a + "\"}}";
        ASSERT_TRUE(write_control_attribute_fd(fd, attribute::history_restore, restore).has_value());
        auto const result
            = read_result_attribute(fd, (std::string(attribute::history_result_prefix) + intent).c_str(), 61440);
        ASSERT_TRUE(result.has_value());
        EXPECT_NE(result->find("\"applied\""), std::string::npos);
        EXPECT_EQ(write_control_attribute_fd(fd, attribute::history_restore, restore).error().code(), EALREADY);
        ::close(fd);
    }

    // Each row arms a failure on writes to report.txt and on reads of draft.txt, checks the errno
    // each side sees, then heals before the next row.
    TEST_F(WorkspaceChannel, InjectedErrorsReachTheCallerWithTheirErrno)
    {
        // The kernel hands a file system's EAGAIN on an attribute write back
        // as EOPNOTSUPP, so EAGAIN is checked on reads only.
        struct Case {
            char const* name;
            int code;
            bool on_write;
        };
        Case const cases[] = { { "EBUSY", EBUSY, true }, { "EACCES", EACCES, true }, { "EALREADY", EALREADY, true },
            { "EIO", EIO, true }, { "EAGAIN", EAGAIN, false }, { "EOPNOTSUPP", EOPNOTSUPP, true } };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            ASSERT_EQ(m_sim->command(std::string("fail setxattr /report.txt ") + row.name), "ok");
            ASSERT_EQ(m_sim->command(std::string("fail getxattr /draft.txt ") + row.name), "ok");
            auto const written = write_control_attribute(path("report.txt"), attribute::pin, "pinned");
            // The write must fail for every row, but its code is compared only where on_write is
            // true, leaving out EAGAIN.
            ASSERT_FALSE(written.has_value());
            if (row.on_write) {
                EXPECT_EQ(written.error().code(), row.code);
            }
            auto const read = read_result_attribute(path("draft.txt"), attribute::availability, 2048);
            // Reads must report OsError with the injected code for every row, EAGAIN included.
            EXPECT_EQ(read.error(), (AttributeReadError { AttributeReadFailure::OsError, row.code }));
            // Healing here keeps one row's failure from reaching the next row or the checks after
            // the loop.
            ASSERT_EQ(m_sim->command("heal"), "ok");
        }
        // After the loop writes work again, and plain.txt, which has no availability attribute,
        // reads as Absent rather than as an OS error.
        EXPECT_TRUE(write_control_attribute(path("report.txt"), attribute::pin, "pinned").has_value());
        EXPECT_EQ(read_result_attribute(path("plain.txt"), attribute::availability, 2048).error().failure,
            AttributeReadFailure::Absent);
    }

    TEST_F(WorkspaceChannel, AMebibyteValueIsRefusedBeforeParsing)
    {
        // The history attribute is filled with 1048576 bytes, far above the 61440-byte limit, so
        // the read must stop with TooLarge and code 0, and read_history_summary returns no value.
        ASSERT_EQ(m_sim->command("attribute-fill /report.txt user.kesu.history 1048576"), "ok");
        EXPECT_EQ(read_result_attribute(path("report.txt"), attribute::history, 61440).error(),
            (AttributeReadError { AttributeReadFailure::TooLarge, 0 }));
        EXPECT_FALSE(model::read_history_summary(path("report.txt")).has_value());
    }

    TEST_F(WorkspaceChannel, ShareControlValuesOnTheRoot)
    {
        // Before any override the lookup must give the simulator's own share socket.
        EXPECT_EQ(share_service_endpoint(m_sim->root() / "report.txt", { m_sim->root() }), m_sim->share_socket());
        // Hex-encodes each byte as two lowercase digits, e.g. "ab" becomes "6162", for the
        // simulator's attribute command.
        auto const hex = [](std::string const& text) {
            std::string out;
            char digits[3];
            for (unsigned char c : text) {
                // A three-byte buffer holds the two digits plus the terminating NUL.
                std::snprintf(digits, sizeof digits, "%02x", c);
                out += digits;
            }
            return out;
        };
        // One slash plus 4095 characters makes exactly 4096 bytes, the longest value the cases
        // expect to be accepted; one more byte is refused.
        std::string const longest = "/" + std::string(4095, 's');
        struct Case {
            char const* name;
            std::string value;
            std::optional<std::filesystem::path> expected;
        };
        // Only an absolute, valid UTF-8 value of at most 4096 bytes becomes an endpoint; the
        // relative, 4097-byte and malformed-UTF-8 rows must all yield nullopt.
        Case const cases[] = {
            { "relative", "run/share.sock", std::nullopt },
            { "4096 bytes", longest, std::filesystem::path(longest) },
            { "4097 bytes", longest + "s", std::nullopt },
            { "not UTF-8", "/run/\xC3\x28.sock", std::nullopt },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            ASSERT_EQ(
                m_sim->command("attribute / " + std::string(attribute::share_control) + " " + hex(row.value)), "ok");
            EXPECT_EQ(share_service_endpoint(m_sim->root() / "report.txt", { m_sim->root() }), row.expected);
        }
        // Hiding the attribute on the root leaves no endpoint at all.
        ASSERT_EQ(m_sim->command("hide-attribute / " + std::string(attribute::share_control)), "ok");
        EXPECT_EQ(share_service_endpoint(m_sim->root() / "report.txt", { m_sim->root() }), std::nullopt);
    }

    TEST_F(WorkspaceChannel, ShareServiceCreatesAndRevokesGrants)
    {
        auto const record = *Uuid::parse(report_id);
        // answer_to checks the response against the request before the link text is read.
        ShareRequest const link { 2, CreateLink { record, 0, 1900000000000, 1 } };
        auto const created = answer_to(link);
        ASSERT_TRUE(created.has_value()) << created.error().message_id;
        std::string const text = std::get<LinkCreated>(created->body).link;
        EXPECT_TRUE(text.starts_with("kesu://share/"));

        // Creating the link must add exactly one grant to the report's share summary, whose id is
        // then revoked.
        auto const summary = model::read_share_summary(path("report.txt"));
        ASSERT_TRUE(summary.has_value());
        ASSERT_EQ(summary->grants.size(), 1U);
        auto const grant = summary->grants[0].grant_id;

        ShareRequest const revoke { 2, Revoke { grant } };
        // Revoking twice: the first answer reports the grant was active, the second that it no
        // longer was.
        auto const first = service_call(endpoint(), revoke);
        EXPECT_TRUE(std::get<Revoked>(first->body).was_active);
        auto const second = service_call(endpoint(), revoke);
        EXPECT_FALSE(std::get<Revoked>(second->body).was_active);

        Key32 person {};
        person.fill(7);
        // The person key is used both as the recipient and as its own one-entry list.
        ShareRequest const with_person { 2, ShareWithPerson { record, person, { person }, 1, std::nullopt } };
        auto const shared = service_call(endpoint(), with_person);
        ASSERT_TRUE(shared.has_value());
        EXPECT_EQ(std::get<ShareCreated>(shared->body).recipient, person);
        EXPECT_TRUE(std::get<ShareCreated>(shared->body).delivered);

        // A default Uuid names no record the simulator holds, so the service refuses with
        // RecordNotFound.
        ShareRequest const unknown { 2, CreateLink { Uuid {}, 0, 1, 1 } };
        EXPECT_EQ(expect_answer(unknown, *service_call(endpoint(), unknown)).error(),
            (ServiceCallError { "files-share-refused", {}, "RecordNotFound" }));
    }

    TEST_F(WorkspaceChannel, ShareServiceFaults)
    {
        ShareRequest const revoke { 2, Revoke { Uuid {} } };
        struct Case {
            char const* mode;
            ServiceCallError error;
        };
        // Each mode makes the simulator answer badly; decoding faults carry the parser's detail
        // text, size faults carry none, and a zero-length frame is reported as too large.
        Case const cases[] = {
            { "bad-frame", { "files-share-response-invalid", "value ends 1 bytes early", {} } },
            { "short-frame", { "files-share-response-truncated", "End of file", {} } },
            { "zero-length", { "files-share-response-too-large", {}, {} } },
            { "oversize", { "files-share-response-too-large", {}, {} } },
            { "huge", { "files-share-response-too-large", {}, {} } },
            { "trailing-byte", { "files-share-response-invalid", "1 trailing bytes after value", {} } },
            { "wrong-variant", { "files-share-wrong-response", {}, {} } },
            { "refuse 4", { "files-share-refused", {}, "FrameTooLarge" } },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.mode);
            // The mode set for a row stays in force until the next row replaces it.
            ASSERT_EQ(m_sim->command(std::string("share ") + row.mode), "ok");
            auto const result = answer_to(revoke);
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), row.error);
        }
    }

    TEST_F(WorkspaceChannel, AHangingShareServiceHoldsOnlyItsJobThread)
    {
        // In hang mode the share service never answers, so the call below blocks until normal mode
        // is restored.
        ASSERT_EQ(m_sim->command("share hang"), "ok");
        auto const where = endpoint();
        std::atomic<bool> finished { false };
        // The error is written by the job thread but read only after join, which orders the write
        // before the read.
        std::optional<ServiceCallError> error;
        std::thread job([&] {
            auto const result = service_call(where, { 2, Revoke { Uuid {} } });
            if (!result)
                error = result.error();
            finished = true;
        });
        // Meanwhile the file system and this thread carry on.
        for (int round = 0; round < 10; ++round) {
            EXPECT_EQ(model::read_sync_state(path("report.txt")), model::SyncState::Local);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        // The call must still be pending; it ends with files-share-no-response only after normal
        // mode is restored.
        EXPECT_FALSE(finished.load());
        ASSERT_EQ(m_sim->command("share normal"), "ok");
        job.join();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message_id, "files-share-no-response");
    }

    TEST_F(WorkspaceChannel, ReceivedFileServiceThroughThePortal)
    {
        auto const record = *Uuid::parse(report_id);
        ShareRequest const link { 2, CreateLink { record, 1, 1900000000000, 2 } };
        auto const created = service_call(endpoint(), link);
        ASSERT_TRUE(created.has_value());
        std::string const text = std::get<LinkCreated>(created->body).link;

        // Each admission opens a new received-file connection, wraps its descriptor as an "fs:"
        // portal, sends AdmitLink and checks the reply with expect_admitted.
        auto admit = [&](std::string const& link_text) {
            auto const connection = m_sim->connect_received();
            EXPECT_TRUE(connection.valid());
            auto const portal = portal::RuntimePortal::parse("fs:" + std::to_string(connection.get()));
            auto response = service_call(ReceivedFileEndpoint { portal }, { 1, AdmitLink { link_text } });
            return response ? expect_admitted(std::move(*response)) : std::unexpected(response.error());
        };
        auto const admitted = admit(text);
        ASSERT_TRUE(admitted.has_value()) << admitted.error().message_id;
        ASSERT_TRUE(admitted->record.local_file.has_value());
        // The admitted link maps back to report.txt under the mount, and the record is writable.
        EXPECT_EQ(admitted->record.local_file->first, path("report.txt"));
        EXPECT_TRUE(admitted->record.local_file->second);
        EXPECT_TRUE(admitted->record.writable);

        EXPECT_EQ(admit("kesu://share/not-a-grant").error(),
            (ServiceCallError { "files-received-refused", {}, "InvalidLink" }));
        // After this command the received-file service returns zero-length frames, reported as too
        // large.
        ASSERT_EQ(m_sim->command("received zero-length"), "ok");
        EXPECT_EQ(admit(text).error(), (ServiceCallError { "files-received-response-too-large", {}, {} }));
    }

}
}

namespace files::collaboration {
namespace {

    // What `make demo-workspace` shows must be what the explorer accepts.
    TEST(DemoWorkspace, EveryFileAndPersonIsAccepted)
    {
        // Identities are checked before the FUSE skip, so that part runs even on hosts without
        // FUSE.
        test_support::TempDir dir;
        workspace_sim::write_demo_workspace(dir.path());
        // The file must load with the current time and give three people with the listed device
        // counts.
        auto const people = load_trusted_identities(dir / "trusted-identities.json", now_epoch_ns());
        ASSERT_TRUE(people.has_value()) << people.error().text();
        ASSERT_EQ(people->size(), 3U);
        EXPECT_EQ((*people)[0].display_name, "Alice Martin");
        EXPECT_EQ((*people)[0].devices.size(), 2U);
        EXPECT_EQ((*people)[1].devices.size(), 1U);

        if (auto why = test_support::fuse_unavailable())
            GTEST_SKIP() << *why;
        std::ifstream state_file(dir / "state.json");
        auto const state = nlohmann::json::parse(state_file);
        test_support::WorkspaceSim sim(dir / "mounted", state);
        if (!sim.failure().empty())
            GTEST_SKIP() << sim.failure();
        // The demo backing files are copied into the simulator's backing directory before any
        // reads through the mount.
        std::filesystem::copy(dir / "backing", sim.backing(), std::filesystem::copy_options::recursive);
        for (auto const& [path, file] : state["files"].items()) {
            SCOPED_TRACE(path);
            // The leading slash is stripped because appending an absolute path with operator/
            // would replace the root.
            auto const mounted = (sim.root() / path.substr(1)).string();
            EXPECT_TRUE(model::read_record_id(mounted).has_value());
            EXPECT_TRUE(model::read_availability(mounted).has_value());
            EXPECT_TRUE(model::read_share_summary(mounted).has_value());
            EXPECT_TRUE(model::read_file_metadata(mounted).has_value());
            // A history summary must exist exactly when the state entry has "versions".
            EXPECT_EQ(model::read_history_summary(mounted).has_value(), file.contains("versions"));
        }
        // Quarterly report.txt must show two grants, and the index must list five records.
        EXPECT_EQ(model::read_share_summary((sim.root() / "Quarterly report.txt").string())->grants.size(), 2U);
        EXPECT_EQ(model::read_record_index_v1(sim.root().string())->records.size(), 5U);
    }

}
}
