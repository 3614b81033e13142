/*
 * Runs one service connection on a worker thread. submit queues requests in m_outgoing and nudges
 * the thread through the wake pipe; the thread sends them, polls the socket and the pipe, and
 * turns each event into a ChannelReport queued for take. m_mutex guards the queue, the reports and
 * m_stopping. The condition variable only cuts short the pause between attempts.
 */
#include "services/request_channel/request_channel.h"

#include "base/result.h"
#include "base/unique_fd.h"
#include "services/request_channel/channel_frame.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace services {

namespace {

    // A service that stops in the middle of a message is given this long.
    constexpr timeval message_timeout { 2, 0 };
    constexpr auto retry_interval = std::chrono::seconds(1);

    base::Result<base::UniqueFd> connect_to(std::filesystem::path const& socket)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        auto const& text = socket.native();
        // The test uses >= because sun_path also needs room for the terminating zero copied below.
        if (text.size() >= sizeof address.sun_path)
            return base::fail("the service's socket path is too long");
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.valid())
            return base::fail_last_errno();
        if (::connect(fd.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0)
            return base::fail_errno(errno, "cannot reach the service");
        // Only a service of this user (or the system's) is spoken to.
        ucred credentials {};
        socklen_t length = sizeof credentials;
        // A failure to read the peer's credentials counts the same as another user; root is
        // accepted besides this user.
        if (getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
            || (credentials.uid != getuid() && credentials.uid != 0))
            return base::fail("the service's socket belongs to another user");
        (void)setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &message_timeout, sizeof message_timeout);
        (void)setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &message_timeout, sizeof message_timeout);
        return fd;
    }

}

std::optional<std::filesystem::path> desktop_service_socket(char const* override_variable, std::string_view name)
{
    if (char const* value = std::getenv(override_variable); value && *value)
        return std::filesystem::path(value);
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "kesu" / (std::string(name) + ".sock");
    return std::nullopt;
}

RequestChannel::RequestChannel(std::filesystem::path socket, std::function<void()> wake)
    : m_socket(std::move(socket))
    , m_wake(std::move(wake))
{
    // On failure both ends are marked -1. Writes check for that, and poll ignores a negative
    // descriptor.
    if (::pipe2(m_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake_pipe[0] = m_wake_pipe[1] = -1;
    // The thread starts last, so every member it touches is already built; m_thread is also
    // declared last.
    m_thread = std::thread([this] { run(); });
}

RequestChannel::~RequestChannel()
{
    {
        std::lock_guard lock(m_mutex);
        // It is set under the lock, so the thread, which checks it under the same lock, cannot
        // miss it between its check and its wait.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_wake_pipe[1] >= 0)
        (void)!::write(m_wake_pipe[1], "x", 1);
    // The pipe is closed only after the join, because the thread may still be polling its read
    // end.
    m_thread.join();
    for (int fd : m_wake_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

void RequestChannel::submit(std::vector<ChannelRequest> requests)
{
    if (requests.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        for (auto& request : requests)
            m_outgoing.push_back(std::move(request));
    }
    m_changed.notify_all();
    if (m_wake_pipe[1] >= 0)
        (void)!::write(m_wake_pipe[1], "x", 1);
}

std::vector<ChannelReport> RequestChannel::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_reports, {});
}

void RequestChannel::report(ChannelReport report)
{
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(std::move(report));
    }
    // wake runs after the lock is released, so it may call take at once without deadlocking on
    // m_mutex.
    if (m_wake)
        m_wake();
}

// Waits a retry interval, answering what is submitted meanwhile as not
// delivered. False when the channel is stopping.
bool RequestChannel::wait_before_retry()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, retry_interval, [&] { return m_stopping; });
    return !m_stopping;
}

void RequestChannel::run()
{
    // These two flags make Lost appear once per outage: on the first failed attempt, or when an
    // open connection ends, but not on each retry that keeps failing.
    bool was_connected = false;
    bool told_unreachable = false;
    std::string lost_reason;
    while (true) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        auto connected = connect_to(m_socket);
        if (!connected) {
            lost_reason = connected.error().text();
            if (was_connected || !told_unreachable)
                report({ ChannelReport::Kind::Lost, lost_reason, 0 });
            was_connected = false;
            told_unreachable = true;
            std::deque<ChannelRequest> undelivered;
            {
                std::lock_guard lock(m_mutex);
                undelivered.swap(m_outgoing);
            }
            // Each failed attempt answers every queued request as Undelivered, so nothing waits
            // across the pause.
            for (auto const& request : undelivered)
                report({ ChannelReport::Kind::Undelivered, lost_reason, request.id });
            if (!wait_before_retry())
                return;
            continue;
        }
        auto fd = std::move(*connected);
        was_connected = true;
        told_unreachable = false;
        report({ ChannelReport::Kind::Connected, {}, 0 });
        std::string why;
        while (why.empty()) {
            std::deque<ChannelRequest> sending;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
                // Requests are taken out under the lock and sent without it, so submit never waits
                // on a slow service.
                sending.swap(m_outgoing);
            }
            for (std::size_t i = 0; i < sending.size(); ++i) {
                if (auto sent = write_channel_message(fd.get(), sending[i].message); !sent) {
                    why = "the service stopped listening: " + sent.error().text();
                    // The request that failed and all those after it are answered. The ones sent
                    // before it get no report here.
                    for (std::size_t j = i; j < sending.size(); ++j)
                        report({ ChannelReport::Kind::Undelivered, why, sending[j].id });
                    break;
                }
            }
            if (!why.empty())
                break;
            std::array<pollfd, 2> watched { { { fd.get(), POLLIN, 0 }, { m_wake_pipe[0], POLLIN, 0 } } };
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
                why = std::strerror(errno);
                break;
            }
            if (watched[1].revents & POLLIN) {
                std::array<char, 64> drain {};
                // Drains every queued wake byte. The read end is non-blocking, so the loop ends
                // once the pipe is empty.
                while (::read(m_wake_pipe[0], drain.data(), drain.size()) > 0) { }
            }
            // Hang-up and error also lead into a read, which reports the end or the failure and
            // sets why. One message is read per wake.
            if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                auto message = read_channel_message(fd.get());
                if (!message)
                    why = "the connection to the service failed: " + message.error().text();
                else if (!*message)
                    why = "the service closed the connection";
                else
                    report({ ChannelReport::Kind::Received, std::move(**message), 0 });
            }
        }
        report({ ChannelReport::Kind::Lost, why, 0 });
        // Lost was just reported, so the next failed attempt reports only the undelivered
        // requests.
        told_unreachable = true;
        was_connected = false;
        if (!wait_before_retry())
            return;
    }
}

}
