/*
 * Carries one framed request and one framed response per call over a Unix stream socket, for the
 * share service and for the received-file service. Each public service_call starts a private
 * single-threaded runtime and gets a socket: it connects to a path for shares, or adopts a portal
 * descriptor for received files. It then hands the socket to exchange, which writes one frame and
 * reads one frame back. A StepMessages table chooses the catalogue message for each failing step
 * and whether OS or codec text goes with it. expect_answer and expect_admitted then turn refusals
 * and mismatched variants into errors.
 */
#include "collab/service_call.h"

#include "collab/frame.h"

// After inlining, GCC reports a null dereference inside the scheduler's
// operation queue that its own checks exclude.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <asio.hpp>
#pragma GCC diagnostic pop
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace files::collaboration {

namespace {

    using Socket = asio::local::stream_protocol::socket;

    // The message of each step for one service, and whether the steps after
    // the runtime's pass the error text on.
    struct StepMessages {
        // Each field is a catalogue message id that start_runtime and exchange pick when the
        // matching step fails; service_error_text later translates it.
        std::string_view runtime_failed;
        std::string_view encode_failed;
        std::string_view request_too_large;
        std::string_view request_failed;
        std::string_view no_response;
        std::string_view response_too_large;
        std::string_view response_truncated;
        std::string_view response_invalid;
        // When false, step_failure drops the OS or codec text, so the message is shown without an
        // $error argument.
        bool passes_error_text;
        // When true, a request that encodes to zero payload bytes is refused as too large before
        // anything is written.
        bool empty_request_too_large;
    };

    // Share calls pass the OS or encoder text along with each step's message, and they accept an
    // empty payload.
    constexpr StepMessages share_messages {
        "files-share-runtime-failed",
        "files-share-encode-failed",
        "files-share-request-too-large",
        "files-share-request-failed",
        "files-share-no-response",
        "files-share-response-too-large",
        "files-share-response-truncated",
        "files-share-response-invalid",
        true,
        false,
    };

    // Received-file calls report only the message id and refuse an empty request; a failed write
    // reports files-received-unavailable rather than a request failure.
    constexpr StepMessages received_messages {
        "files-received-runtime-failed",
        "files-received-encode-failed",
        "files-received-request-too-large",
        "files-received-unavailable",
        "files-received-no-response",
        "files-received-response-too-large",
        "files-received-response-truncated",
        "files-received-response-invalid",
        false,
        true,
    };

    // Builds an error with no refusal code; the optional text fills the message's $error argument.
    std::unexpected<ServiceCallError> failure(std::string_view message_id, std::optional<std::string> error = {})
    {
        return std::unexpected(ServiceCallError { message_id, std::move(error), std::nullopt });
    }

    // Applies the service's text policy: for a received-file call, a write error such as a broken
    // pipe yields files-received-unavailable with no text.
    std::unexpected<ServiceCallError> step_failure(
        StepMessages const& messages, std::string_view message_id, std::string error)
    {
        if (!messages.passes_error_text)
            return failure(message_id);
        return failure(message_id, std::move(error));
    }

    // The call's runtime: one I/O context run by the calling thread alone,
    // and the socket registered with it.
    struct Runtime {
        // A concurrency hint of one, matching the single calling thread that performs every
        // operation on this context.
        asio::io_context context { 1 };
        // Declared after the context, so it is destroyed first: the socket and any adopted
        // descriptor close before their context goes away.
        Socket socket { context };
    };

    // Building the context or the socket can throw. A system error becomes runtime_failed with its
    // OS text, and an allocation failure becomes the same message with the out-of-memory text.
    ServiceResult<std::unique_ptr<Runtime>> start_runtime(StepMessages const& messages)
    {
        try {
            return std::make_unique<Runtime>();
        } catch (std::system_error const& error) {
            return failure(messages.runtime_failed, error.code().message());
        } catch (std::bad_alloc const&) {
            return failure(messages.runtime_failed, std::make_error_code(std::errc::not_enough_memory).message());
        }
    }

    // Steps 3 to 9 on a connected socket. The frame is built in one buffer:
    // four bytes kept for the header, then the payload encoded behind them.
    template<typename Request, typename Response>
    ServiceResult<Response> exchange(Socket& socket, StepMessages const& messages, Request const& request,
        base::Result<void> (*encode)(Request const&, Bytes&),
        base::Result<Response> (*decode)(std::span<std::uint8_t const>))
    {
        // The placeholder header bytes let the encoder append the payload directly behind them, so
        // the finished frame needs no second copy; the real header overwrites them once the size
        // is known.
        Bytes frame;
        frame.reserve(256);
        frame.resize(frame_header_size);
        if (auto encoded = encode(request, frame); !encoded)
            return step_failure(messages, messages.encode_failed, encoded.error().text());
        // Example: if the encoder appended 38 bytes, frame.size() is frame_header_size + 38 and
        // payload_size is 38.
        std::size_t const payload_size = frame.size() - frame_header_size;
        // The bound is checked before the size is narrowed to 32 bits for the header. An empty
        // payload is refused only where the service's table asks for it.
        if (payload_size > max_frame_payload || (payload_size == 0 && messages.empty_request_too_large))
            return failure(messages.request_too_large);
        auto const header = frame_header(static_cast<std::uint32_t>(payload_size));
        // Overwrites the placeholder bytes at the front of the frame.
        std::copy(header.begin(), header.end(), frame.begin());

        std::error_code error;
        // asio::write returns only once every byte is sent or an error occurs.
        asio::write(socket, asio::buffer(frame), error);
        if (error)
            return step_failure(messages, messages.request_failed, error.message());

        FrameHeader answer {};
        // Reads exactly the header's bytes; a peer that closes first ends here with an end-of-file
        // error, reported as no response.
        asio::read(socket, asio::buffer(answer), error);
        if (error)
            return step_failure(messages, messages.no_response, error.message());
        // announced_length yields nothing for a length beyond the bound, so such an announcement
        // never reaches the allocation below.
        auto const length = announced_length(answer);
        if (!length)
            return failure(messages.response_too_large);

        // Sized only once the length is known to be within the bound.
        Bytes payload(*length);
        // Reads exactly the announced count, and a shorter stream is a truncated response. A
        // zero-length announcement reads nothing and hands decode an empty span.
        asio::read(socket, asio::buffer(payload), error);
        if (error)
            return step_failure(messages, messages.response_truncated, error.message());
        // The decoder sees only the payload bytes, never the header.
        auto decoded = decode(payload);
        if (!decoded)
            return step_failure(messages, messages.response_invalid, decoded.error().text());
        return std::move(*decoded);
    }

    // Received-file descriptor steps: ask the portal, duplicate, switch the
    // duplicate to non-blocking mode and register it with the runtime.
    ServiceResult<void> take_portal_descriptor(portal::RuntimePortal const& portal, Socket& socket)
    {
        auto descriptor = portal.service_descriptor("kesu-fs");
        if (!descriptor)
            descriptor = portal.service_descriptor("fs");
        if (!descriptor)
            return failure("files-received-not-available");
        // The socket takes a close-on-exec duplicate rather than the portal's own descriptor, so
        // closing the socket later leaves the portal's descriptor open.
        int const duplicate = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 0);
        if (duplicate < 0)
            return failure("files-received-fd-clone-failed");
        // Nothing owns the duplicate yet, so each failure from here on must close it by hand.
        int const flags = ::fcntl(duplicate, F_GETFL);
        if (flags < 0 || ::fcntl(duplicate, F_SETFL, flags | O_NONBLOCK) < 0) {
            ::close(duplicate);
            return failure("files-received-fd-invalid");
        }
        // The runtime would take any descriptor it can poll, or even one it
        // cannot; only a Unix stream socket can carry the conversation.
        int type = 0;
        // The first getsockopt may rewrite size, so the comma expression resets it before the
        // domain query; short-circuiting means this happens only after the type check passes.
        int domain = 0;
        socklen_t size = sizeof type;
        bool const stream_socket = ::getsockopt(duplicate, SOL_SOCKET, SO_TYPE, &type, &size) == 0
            && type == SOCK_STREAM && (size = sizeof domain, true)
            && ::getsockopt(duplicate, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && domain == AF_UNIX;
        std::error_code error;
        if (stream_socket)
            socket.assign(asio::local::stream_protocol(), duplicate, error);
        if (!stream_socket || error) {
            ::close(duplicate);
            return failure("files-received-fd-invalid");
        }
        return {};
    }

    ServiceResult<void> connect(ShareEndpoint const& endpoint, Socket& socket)
    {
        std::error_code error;
        try {
            // Building the endpoint can throw, for example for a path too long for a socket
            // address, so thrown and returned errors end in the same message.
            socket.connect(asio::local::stream_protocol::endpoint(endpoint.socket.native()), error);
        } catch (std::system_error const& thrown) {
            error = thrown.code();
        }
        if (error)
            return failure("files-share-unavailable-error", error.message());
        return {};
    }

    template<typename Alternative, typename Variant> bool holds(Variant const& value)
    {
        return std::holds_alternative<Alternative>(value);
    }

}

// A failure in either of the first two steps returns before any byte is sent.
ServiceResult<ShareResponse> service_call(ShareEndpoint const& endpoint, ShareRequest const& request)
{
    auto runtime = TRY(start_runtime(share_messages));
    TRY_VOID(connect(endpoint, runtime->socket));
    return exchange(runtime->socket, share_messages, request, encode_share_request, decode_share_response);
}

ServiceResult<ReceivedFileResponse> service_call(
    ReceivedFileEndpoint const& endpoint, ReceivedFileRequest const& request)
{
    auto runtime = TRY(start_runtime(received_messages));
    // The adopted descriptor is already connected, so no connect step runs on this path.
    TRY_VOID(take_portal_descriptor(endpoint.portal, runtime->socket));
    return exchange(
        runtime->socket, received_messages, request, encode_received_file_request, decode_received_file_response);
}

ServiceResult<ShareResponse> expect_answer(ShareRequest const& request, ShareResponse response)
{
    // A refusal is checked first, so a Refused body is never reported as a wrong variant, whatever
    // command was sent.
    if (auto const* refused = std::get_if<ShareRefused>(&response.body))
        return std::unexpected(ServiceCallError { "files-share-refused", std::nullopt, refusal_name(refused->code) });
    // Each command expects exactly one body variant: ShareWithPerson expects ShareCreated,
    // CreateLink expects LinkCreated, and Revoke, the remaining alternative, expects Revoked.
    bool const expected = std::visit(
        [&](auto const& command) {
            using Command = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<Command, ShareWithPerson>)
                return holds<ShareCreated>(response.body);
            else if constexpr (std::is_same_v<Command, CreateLink>)
                return holds<LinkCreated>(response.body);
            else
                return holds<Revoked>(response.body);
        },
        request.command);
    if (!expected)
        return failure("files-share-wrong-response");
    return response;
}

ServiceResult<Admitted> expect_admitted(ReceivedFileResponse response)
{
    // Uses the same order as expect_answer: the refusal first, then the only acceptable variant,
    // which is moved out of the response.
    if (auto const* refused = std::get_if<ReceivedFileRefused>(&response.body))
        return std::unexpected(
            ServiceCallError { "files-received-refused", std::nullopt, refusal_name(refused->code) });
    if (auto* admitted = std::get_if<Admitted>(&response.body))
        return std::move(*admitted);
    return failure("files-received-wrong-response");
}

}
