// Service calls against real Unix sockets: each step's failure message, the
// frame bounds in both directions, the portal's descriptor, and what a
// hostile service can and cannot do to the caller.

#include "collab/frame.h"
#include "collab/scripted_service.h"
#include "collab/service_call.h"
#include "support/allocation_counter.h"
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <future>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace files::collaboration {

// GoogleTest picks this overload to print a ServiceCallError in failed expectations; an empty
// optional prints as a dash.
void PrintTo(ServiceCallError const& error, std::ostream* out)
{
    *out << error.message_id << " error=" << error.error.value_or("-") << " code=" << error.code.value_or("-");
}

namespace {

    using testing::read_request;
    using testing::ScriptedService;
    using testing::send_bytes;
    using Script = ScriptedService::Script;

    // Default request for call_share, whose accepted answer kind is Revoked.
    ShareRequest const revoke_request { 2, Revoke { Uuid {} } };

    // Prepends a header that announces the payload's own length, so {2, 9} becomes a complete
    // frame of header plus two bytes.
    Bytes framed(Bytes payload)
    {
        auto const header = frame_header(static_cast<std::uint32_t>(payload.size()));
        payload.insert(payload.begin(), header.begin(), header.end());
        return payload;
    }

    Bytes encoded(ShareResponse const& response)
    {
        Bytes payload;
        EXPECT_TRUE(encode_share_response(response, payload).has_value());
        return payload;
    }

    // A header alone, announcing `length` bytes that never follow; it is used to reach the length
    // checks and the truncation path.
    Bytes raw_header(std::uint32_t length)
    {
        auto const header = frame_header(length);
        return Bytes(header.begin(), header.end());
    }

    // Answers one request with `bytes`, then closes.
    Script answer_with(Bytes bytes)
    {
        // The script reads the request before it answers. The limit admits a frame of the largest
        // payload together with its header.
        return [bytes = std::move(bytes)](int connection) {
            read_request(connection, max_frame_payload + 8);
            send_bytes(connection, bytes);
        };
    }

    // Each call gets a fresh directory and socket. The service is joined when it leaves scope,
    // before the directory is removed, so the script has ended by the time the result is returned.
    ServiceResult<ShareResponse> call_share(Script script, ShareRequest const& request = revoke_request)
    {
        test_support::TempDir dir;
        auto const socket = dir / "share.sock";
        ScriptedService service(socket, std::move(script));
        return service_call(ShareEndpoint { socket }, request);
    }

    TEST(ShareServiceCall, EachStepFailsWithItsMessage)
    {
        Revoked const revoked { Uuid {}, true };
        Bytes const good = encoded({ 2, revoked });
        // The frame length covers the extra zero, so the frame arrives whole but decoding leaves
        // one byte over.
        Bytes trailing = good;
        trailing.push_back(0);
        Bytes short_frame = raw_header(10);
        // Announces 10 payload bytes but sends 3, and the close then ends the read early.
        short_frame.insert(short_frame.end(), { 2, 2, 0x10 });

        struct Case {
            char const* name;
            Bytes answer;
            ServiceCallError error;
        };
        // Half a header reads the same as no answer at all. A zero length is reported as too
        // large, just like 131073. The error field carries the read error or the decoder's
        // message, and the code stays empty in every row.
        Case const cases[] = {
            { "no answer", {}, { "files-share-no-response", "End of file", {} } },
            { "half a header", { 0, 0 }, { "files-share-no-response", "End of file", {} } },
            { "length 0", raw_header(0), { "files-share-response-too-large", {}, {} } },
            { "length 131073", raw_header(131073), { "files-share-response-too-large", {}, {} } },
            { "short frame", short_frame, { "files-share-response-truncated", "End of file", {} } },
            { "one trailing byte", framed(trailing),
                { "files-share-response-invalid", "1 trailing bytes after value", {} } },
            { "bad frame", framed({ 2, 9 }), { "files-share-response-invalid", "unknown variant 9", {} } },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            auto const result = call_share(answer_with(row.answer));
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), row.error);
        }
        // The same helper succeeds with a well-formed frame, so the failures above come from the
        // answers alone.
        auto const answered = call_share(answer_with(framed(good)));
        ASSERT_TRUE(answered.has_value());
        EXPECT_EQ(std::get<Revoked>(answered->body), revoked);
    }

    TEST(ShareServiceCall, AnswersAreCheckedAgainstTheRequest)
    {
        // expect_answer needs no socket. It pairs each request kind with the answer kind it
        // accepts, and a refusal's reason lands in the code field.
        auto const wrong = expect_answer(revoke_request, { 2, LinkCreated { "kesu://x" } });
        EXPECT_EQ(wrong.error(), (ServiceCallError { "files-share-wrong-response", {}, {} }));
        auto const refused = expect_answer(revoke_request, { 2, ShareRefused { ShareRefusal::RecordNotFound } });
        EXPECT_EQ(refused.error(), (ServiceCallError { "files-share-refused", {}, "RecordNotFound" }));
        EXPECT_TRUE(expect_answer({ 2, CreateLink {} }, { 2, LinkCreated { "kesu://x" } }).has_value());
        EXPECT_TRUE(expect_answer({ 2, ShareWithPerson {} }, { 2, ShareCreated {} }).has_value());
        EXPECT_FALSE(expect_answer({ 2, ShareWithPerson {} }, { 2, Revoked {} }).has_value());
    }

    TEST(ShareServiceCall, NoServiceAtThePath)
    {
        test_support::TempDir dir;
        auto const result = service_call(ShareEndpoint { dir / "nobody.sock" }, revoke_request);
        EXPECT_EQ(
            result.error(), (ServiceCallError { "files-share-unavailable-error", "No such file or directory", {} }));
        // A path of 201 characters is longer than a Unix socket address can hold; only the message
        // id is compared here.
        auto const too_long = service_call(ShareEndpoint { "/" + std::string(200, 'x') }, revoke_request);
        EXPECT_EQ(too_long.error().message_id, "files-share-unavailable-error");
    }

    // A person share whose payload is `size` bytes: the device list fills
    // most of it and the varint width of the expiry tunes the rest.
    ShareRequest request_of_size(std::size_t size)
    {
        ShareWithPerson command;
        // 4094 devices take 131008 bytes. Adding 52 + 2 + 1 fixed bytes and a 9-byte expiry gives
        // 131072, and a 10-byte expiry makes 131073.
        command.devices.resize(4094);
        // 52 fixed bytes, 2 for the device count, 32 per device, 1 presence
        // byte and the expiry's varint: 9 bytes below 2^63, 10 from there.
        command.expires_at_ms = size == 131072 ? (std::uint64_t { 1 } << 56) : (std::uint64_t { 1 } << 63);
        ShareRequest request { 2, command };
        Bytes bytes;
        // These checks pin the arithmetic, so a change in the encoding fails here instead of
        // silently moving the bound under test.
        EXPECT_TRUE(encode_share_request(request, bytes).has_value());
        EXPECT_EQ(bytes.size(), size);
        return request;
    }

    TEST(ShareServiceCall, RequestPayloadBound)
    {
        // The promise carries the byte count out of the service thread. The service is joined
        // inside call_share, so the value is set before get() runs.
        std::promise<std::size_t> received;
        auto exact = call_share(
            [&](int connection) {
                auto const bytes = read_request(connection, max_frame_payload + 8);
                received.set_value(bytes.size());
                send_bytes(connection, framed(encoded({ 2, ShareRefused { ShareRefusal::LimitReached } })));
            },
            request_of_size(131072));
        // A refusal is still an answer, so the call succeeds at exactly the bound. The service saw
        // the 4-byte header plus the whole payload.
        EXPECT_TRUE(exact.has_value());
        EXPECT_EQ(received.get_future().get(), 4U + 131072U);

        std::promise<std::size_t> nothing;
        auto over = call_share(
            [&](int connection) { nothing.set_value(read_request(connection, max_frame_payload + 8).size()); },
            request_of_size(131073));
        // One byte over the bound, the call fails before writing anything. The service's read then
        // meets end of file inside the header and reports zero bytes.
        EXPECT_EQ(over.error(), (ServiceCallError { "files-share-request-too-large", {}, {} }));
        EXPECT_EQ(nothing.get_future().get(), 0U) << "the connection was made and nothing written";
    }

    TEST(HostileService, AFrameAnnouncingFourGibibytesAllocatesNothingForIt)
    {
        test_support::TempDir dir;
        auto const socket = dir / "share.sock";
        ScriptedService service(socket, answer_with(raw_header(0xFFFFFFFF)));
        // The watch starts after the service is set up, so its statistics span the call that reads
        // the 0xFFFFFFFF header.
        test_support::AllocationWatch watch;
        auto const result = service_call(ShareEndpoint { socket }, revoke_request);
        auto const stats = watch.stats();
        EXPECT_EQ(result.error().message_id, "files-share-response-too-large");
        EXPECT_LT(stats.largest, 4096U) << "no buffer was sized by the announced length";
    }

    TEST(HostileService, AServiceThatNeverAnswersHoldsOnlyTheCallingThread)
    {
        test_support::TempDir dir;
        auto const socket = dir / "share.sock";
        int release[2];
        ASSERT_EQ(::pipe(release), 0);
        // The script reads the request and then blocks on the pipe, holding the connection open
        // without answering.
        ScriptedService service(socket, [&](int connection) {
            read_request(connection, max_frame_payload + 8);
            char byte = 0;
            (void)::read(release[0], &byte, 1);
        });
        std::atomic<bool> finished { false };
        // The call runs on its own thread, so this thread can show that it keeps working while the
        // call waits.
        std::thread job([&] {
            auto const result = service_call(ShareEndpoint { socket }, revoke_request);
            EXPECT_EQ(result.error().message_id, "files-share-no-response");
            finished = true;
        });
        // Meanwhile this thread goes on working.
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        int rounds = 0;
        while (std::chrono::steady_clock::now() < until) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(finished.load()) << "the call still waits";
        // About 30 rounds of 10 ms fit into 300 ms; more than 10 shows this thread was never
        // blocked.
        EXPECT_GT(rounds, 10);
        (void)::write(release[1], "x", 1);
        job.join();
        EXPECT_TRUE(finished.load());
        ::close(release[0]);
        ::close(release[1]);
    }

    // A connected pair: the caller's end goes to the portal, the other to the
    // scripted service.
    struct PortalPair {
        // A plain descriptor that only this destructor closes, so a test can check after the call
        // that it is still open.
        int caller { -1 };
        base::UniqueFd service;
        PortalPair()
        {
            int ends[2];
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            caller = ends[0];
            // This end is later moved into a ScriptedService, whose thread closes it after the
            // script.
            service = base::UniqueFd(ends[1]);
        }
        ~PortalPair() { ::close(caller); }
    };

    Bytes encoded(ReceivedFileResponse const& response)
    {
        Bytes payload;
        EXPECT_TRUE(encode_received_file_response(response, payload).has_value());
        return payload;
    }

    ReceivedFileRequest const admit_request { 1, AdmitLink { "kesu://share/abc" } };

    TEST(ReceivedFileServiceCall, AsksThePortalForKesuFsThenFs)
    {
        AdmissionRecord record;
        record.local_file = std::pair<std::string, bool> { "/w/a.txt", true };
        Bytes const answer = framed(encoded({ 1, Admitted { true, record } }));
        for (char const* name : { "kesu-fs", "fs" }) {
            SCOPED_TRACE(name);
            PortalPair pair;
            std::promise<Bytes> request;
            // The portal text has the form name:descriptor.
            auto const portal = portal::RuntimePortal::parse(std::string(name) + ":" + std::to_string(pair.caller));
            {
                // The inner scope joins the service before the sent bytes and the portal
                // descriptor are checked.
                ScriptedService service(std::move(pair.service), [&](int connection) {
                    request.set_value(read_request(connection, 1024));
                    send_bytes(connection, answer);
                });
                auto const result = service_call(ReceivedFileEndpoint { portal }, admit_request);
                ASSERT_TRUE(result.has_value());
                EXPECT_EQ(expect_admitted(*result).value().record, record);
            }
            Bytes sent = request.get_future().get();
            ASSERT_GE(sent.size(), 4U);
            // The first four bytes are the frame header; the rest must decode back to the request
            // that was sent.
            EXPECT_EQ(decode_received_file_request(std::span(sent).subspan(4)).value(), admit_request);
            // The portal's descriptor is still its own and still open.
            EXPECT_GE(::fcntl(pair.caller, F_GETFD), 0);
        }
    }

    TEST(ReceivedFileServiceCall, DescriptorStepsAndFailuresCarryNoText)
    {
        test_support::TempDir dir;
        auto const regular_file = dir.write("plain", "x");
        int const plain = ::open(regular_file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(plain, 0);
        // Far above what the call's own runtime opens meanwhile.
        int const closed = ::fcntl(plain, F_DUPFD_CLOEXEC, 900);
        ::close(closed);

        struct Case {
            char const* name;
            std::string portal;
            std::string_view message_id;
        };
        // Three failures occur before any exchange: a portal holding only another name, a number
        // that names no open descriptor, and a regular file where a socket is needed.
        Case const cases[] = {
            { "no descriptor", "other:" + std::to_string(plain), "files-received-not-available" },
            { "closed descriptor", "kesu-fs:" + std::to_string(closed), "files-received-fd-clone-failed" },
            { "not a socket", "kesu-fs:" + std::to_string(plain), "files-received-fd-invalid" },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            auto const portal = portal::RuntimePortal::parse(row.portal);
            auto const result = service_call(ReceivedFileEndpoint { portal }, admit_request);
            EXPECT_EQ(result.error(), (ServiceCallError { row.message_id, {}, {} }));
        }
        // The failed calls left the regular file's descriptor open.
        EXPECT_GE(::fcntl(plain, F_GETFD), 0);
        ::close(plain);

        struct Answer {
            char const* name;
            Bytes bytes;
            std::string_view message_id;
        };
        // Unlike the share calls, these failures carry neither an error text nor a code. An 8-byte
        // announcement with no payload counts as truncated.
        Answer const answers[] = {
            { "no answer", {}, "files-received-no-response" },
            { "length 0", raw_header(0), "files-received-response-too-large" },
            { "short frame", raw_header(8), "files-received-response-truncated" },
            { "bad variant", framed({ 1, 3 }), "files-received-response-invalid" },
        };
        for (auto const& row : answers) {
            SCOPED_TRACE(row.name);
            PortalPair pair;
            auto const portal = portal::RuntimePortal::parse("kesu-fs:" + std::to_string(pair.caller));
            ScriptedService service(std::move(pair.service), answer_with(row.bytes));
            auto const result = service_call(ReceivedFileEndpoint { portal }, admit_request);
            EXPECT_EQ(result.error(), (ServiceCallError { row.message_id, {}, {} }));
        }

        // A refusal's reason still goes into the code field, and an answer of another kind is a
        // wrong response.
        EXPECT_EQ(expect_admitted({ 1, ReceivedFileRefused { ReceivedFileRefusal::InvalidLink } }).error(),
            (ServiceCallError { "files-received-refused", {}, "InvalidLink" }));
        EXPECT_EQ(expect_admitted({ 1, AdmissionUpdated {} }).error().message_id, "files-received-wrong-response");
    }

    TEST(RuntimePortal, ParsesNamedDescriptors)
    {
        // fs:x has no number and audio:-1 has a negative one, so neither names a descriptor. The
        // repeated name keeps its first value, 3, and video:7 still parses after the malformed
        // entries.
        auto const portal = portal::RuntimePortal::parse("kesu-fs:3,fs:x,:5,audio:-1,video:7,kesu-fs:9,bad");
        EXPECT_EQ(portal.service_descriptor("kesu-fs"), 3);
        EXPECT_EQ(portal.service_descriptor("fs"), std::nullopt);
        EXPECT_EQ(portal.service_descriptor("audio"), std::nullopt);
        EXPECT_EQ(portal.service_descriptor("video"), 7);
        // A default-constructed portal names no descriptors.
        EXPECT_EQ(portal::RuntimePortal().service_descriptor("kesu-fs"), std::nullopt);
    }

}
}
