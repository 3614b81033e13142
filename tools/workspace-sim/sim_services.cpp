/*
 * Runs one simulated service on a Unix stream socket. The constructor binds and listens, then an
 * accept thread gives each connection its own detached thread, which reads one request frame, asks
 * the fault settings how to behave, and either writes one reply frame or holds the connection.
 * answer decodes the request for the service's kind, logs it, and builds the response from
 * WorkspaceState unless a fault overrides it, then shapes the frame by fault mode. The destructor
 * shuts the listener down so accept fails and the accept thread ends before the join.
 */
#include "sim_services.h"

#include "collab/frame.h"

#include <functional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace workspace_sim {

namespace {

    using namespace files::collaboration;

    // The header announces `announced` bytes whatever the payload's real length, while the buffer
    // holds header plus the actual payload; the fault modes use this to send frames whose header
    // and body disagree.
    Bytes with_header(Bytes const& payload, std::uint32_t announced)
    {
        Bytes frame(frame_header_size + payload.size());
        auto const header = frame_header(announced);
        std::copy(header.begin(), header.end(), frame.begin());
        std::copy(payload.begin(), payload.end(), frame.begin() + frame_header_size);
        return frame;
    }

    // A well-formed frame, whose header announces exactly the payload length.
    Bytes framed(Bytes const& payload) { return with_header(payload, static_cast<std::uint32_t>(payload.size())); }

    // Chooses a reply that is valid protocol but answers a different command: a link for a Revoke,
    // and Revoked for anything else.
    ShareResponse wrong_share_variant(ShareRequest const& request)
    {
        if (std::holds_alternative<Revoke>(request.command))
            return { share_schema_version, LinkCreated { "kesu://share/not-what-was-asked" } };
        return { share_schema_version, Revoked {} };
    }

    // A service that never answers: waits until the peer goes away, or
    // until it is told to stop hanging, then closes without a word.
    void hold(int connection, std::function<bool()> const& still_hanging)
    {
        pollfd watch { connection, POLLIN, 0 };
        char byte = 0;
        // Polls in 50 ms slices, so a fault change away from Hang is noticed within about that
        // time. An interrupted poll is retried, and a poll error ends the hold.
        while (still_hanging()) {
            int const ready = ::poll(&watch, 1, 50);
            if (ready < 0 && errno != EINTR)
                return;
            // Bytes the peer sends are read one at a time and discarded; a recv of 0 (peer closed)
            // or an error ends the hold.
            if (ready > 0 && ::recv(connection, &byte, 1, 0) <= 0)
                return;
        }
    }

}

Service::Service(ServiceKind kind, std::filesystem::path socket_path, WorkspaceState& state, Faults const& faults)
    : m_kind(kind)
    , m_path(std::move(socket_path))
    , m_state(state)
    , m_faults(faults)
{
    // The error is ignored so that a missing file at the path is not a failure.
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
    base::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for its terminating NUL. A failed socket or an over-long path leaves
    // m_listener invalid, so listening() reports false and no accept thread starts.
    if (!listener.valid() || m_path.native().size() >= sizeof address.sun_path)
        return;
    // The address was zero-initialised, so the byte after the copied path is already the
    // terminator.
    m_path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(listener.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0
        || ::listen(listener.get(), 64) != 0)
        return;
    // The listener is stored only after bind and listen succeed, so listening() is true only for a
    // socket that accepts.
    m_listener = std::move(listener);
    m_accepting = std::thread([this] {
        while (true) {
            int const connection = ::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                // EINTR and ECONNABORTED are transient and retried. Any other error ends the loop,
                // including the failure that follows the destructor's shutdown.
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            // Counted before any byte is read, so connections that never send a whole request
            // still show.
            m_log.connected();
            // One thread per connection, so a hanging answer holds only its own.
            std::thread([this, connection] {
                // The connection thread owns the descriptor and closes it once serve returns,
                // whether or not a reply was written.
                serve(connection);
                ::close(connection);
            }).detach();
        }
    });
}

Service::~Service()
{
    // Shutting down the listening socket makes the blocked accept4 fail, so the loop returns and
    // the join below can finish.
    if (m_listener.valid())
        ::shutdown(m_listener.get(), SHUT_RDWR);
    if (m_accepting.joinable())
        m_accepting.join();
}

void Service::serve(int connection)
{
    // A bad length is the client's protocol failure: drop the connection.
    auto request = read_frame(connection);
    // A failed read ends the connection with no reply and without counting a request.
    if (!request)
        return;
    // Counted once a whole frame has arrived, before the fault decides whether it is answered.
    ++m_requests;
    // The behaviour is read once per request, so a fault change takes effect for the next
    // connection. The exception is hold, which rechecks.
    auto const behaviour = m_kind == ServiceKind::Share ? m_faults.share() : m_faults.received();
    if (behaviour.mode == ServiceMode::Hang) {
        // The predicate re-reads the live fault setting on each round rather than the snapshot.
        // Clearing Hang ends the hold, and the connection closes with no reply.
        hold(connection, [this] {
            auto const now = m_kind == ServiceKind::Share ? m_faults.share() : m_faults.received();
            return now.mode == ServiceMode::Hang;
        });
        return;
    }
    (void)write_all(connection, answer(*request, behaviour));
}

std::vector<std::uint8_t> Service::answer(std::vector<std::uint8_t> const& request, ServiceBehaviour behaviour)
{
    Bytes payload;
    if (m_kind == ServiceKind::Share) {
        auto decoded = decode_share_request(request);
        if (decoded)
            m_log.received(*decoded);
        // InvalidRequest is the default, so undecodable bytes get it unless the mode is Refuse.
        ShareResponse response { share_schema_version, ShareRefused { ShareRefusal::InvalidRequest } };
        // Precedence: WrongVariant needs a decoded request, Refuse applies even to undecodable
        // bytes, and otherwise only a decoded request reaches the state. For example, garbage
        // bytes under WrongVariant still get InvalidRequest.
        if (decoded && behaviour.mode == ServiceMode::WrongVariant)
            response = wrong_share_variant(*decoded);
        else if (behaviour.mode == ServiceMode::Refuse)
            response.body = ShareRefused { static_cast<ShareRefusal>(behaviour.refusal_code) };
        else if (decoded)
            response = m_state.share(*decoded);
        (void)encode_share_response(response, payload);
    } else {
        auto decoded = decode_received_file_request(request);
        if (decoded)
            m_log.received(*decoded);
        ReceivedFileResponse response { received_file_schema_version,
            ReceivedFileRefused { ReceivedFileRefusal::InvalidRequest } };
        // On this service the wrong variant is AdmissionUpdated, whatever the command was.
        if (decoded && behaviour.mode == ServiceMode::WrongVariant)
            response.body = AdmissionUpdated {};
        else if (behaviour.mode == ServiceMode::Refuse)
            response.body = ReceivedFileRefused { static_cast<ReceivedFileRefusal>(behaviour.refusal_code) };
        else if (decoded)
            response = m_state.receive(*decoded);
        (void)encode_received_file_response(response, payload);
    }
    // The body is already encoded; the mode now decides only how it is framed.
    switch (behaviour.mode) {
    case ServiceMode::Normal:
    case ServiceMode::Hang:
    case ServiceMode::WrongVariant:
    case ServiceMode::Refuse:
        return framed(payload);
    case ServiceMode::BadFrame:
        // A varint cut short: the payload decodes to nothing.
        return framed({ 0x80 });
    case ServiceMode::ShortFrame:
        // The header claims 16 more bytes than follow. For example, a 20-byte payload is announced
        // as 36, so the reader waits for bytes that never arrive.
        return with_header(payload, static_cast<std::uint32_t>(payload.size() + 16));
    case ServiceMode::ZeroLength:
        // A header announcing zero bytes, with no body.
        return with_header({}, 0);
    case ServiceMode::Oversize:
        // One byte past the largest payload the protocol allows.
        return with_header({}, static_cast<std::uint32_t>(max_frame_payload + 1));
    case ServiceMode::Huge:
        // The largest length a 32-bit header can announce.
        return with_header({}, 0xFFFFFFFF);
    case ServiceMode::TrailingByte:
        // One zero byte after a valid encoding; the header counts it, so the frame is whole but
        // the payload has a trailing byte.
        payload.push_back(0);
        return framed(payload);
    }
    // Reached only if the mode holds a value outside the enumerators.
    return framed(payload);
}

}
