#include "host/automation.h"

#include "host/automation_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fmt/format.h>
#include <malloc.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace host {

namespace {

    constexpr std::size_t max_connections = 32;
    // A client that stops reading is dropped rather than let the answers grow.
    constexpr std::size_t max_pending_output = 256u * 1024 * 1024;
    constexpr std::size_t read_chunk = 64 * 1024;
    constexpr std::size_t released_output_capacity = 16u * 1024 * 1024;
    // A streamed answer gets its next piece once less than this is waiting
    // for the socket, so the socket's pace sets the answer's and a piece is
    // ready whenever the socket can take more.
    constexpr std::size_t stream_low_water = 256u * 1024;
    // Bounds one pass so a flood on one connection cannot starve the frames.
    constexpr std::size_t max_read_per_pass = 4u * 1024 * 1024;

    std::string const& over_long_error()
    {
        static std::string const text = fmt::format("request line exceeds {} bytes", max_request_line);
        return text;
    }

    // The socket file of the endpoint that is listening, for the handler of
    // SIGTERM and SIGINT: it unlinks the file, which is async-signal-safe,
    // and lets the signal end the process as it would have. The handler
    // reads only this fixed buffer and a flag set after the buffer is filled.
    char g_socket_path[sizeof(sockaddr_un::sun_path)] {};
    volatile sig_atomic_t g_socket_armed = 0;

    extern "C" void remove_socket_on_signal(int number)
    {
        int saved = errno;
        if (g_socket_armed)
            unlink(g_socket_path);
        // The disposition was reset on entry, so the signal raised again
        // ends the process once this handler returns.
        raise(number);
        errno = saved;
    }

    void arm_socket_removal(std::filesystem::path const& path)
    {
        g_socket_armed = 0;
        auto const& text = path.native();
        if (text.size() >= sizeof g_socket_path)
            return;
        std::memcpy(g_socket_path, text.c_str(), text.size() + 1);
        g_socket_armed = 1;
        for (int number : { SIGTERM, SIGINT }) {
            struct sigaction current { };
            // A signal the parent chose to ignore stays ignored.
            if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
                continue;
            struct sigaction action { };
            action.sa_handler = remove_socket_on_signal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(number, &action, nullptr);
        }
    }

    void disarm_socket_removal(std::filesystem::path const& path)
    {
        if (g_socket_armed && path.native() == g_socket_path)
            g_socket_armed = 0;
    }

    bool epoll_set(int epoll, int operation, int fd, std::uint32_t events)
    {
        epoll_event event {};
        event.events = events;
        event.data.fd = fd;
        return epoll_ctl(epoll, operation, fd, &event) == 0;
    }

}

base::Result<std::unique_ptr<AutomationServer>> AutomationServer::create(
    std::filesystem::path path, AutomationTarget& target)
{
    int listener = TRY(listen_unix_socket(path));
    int epoll = epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0 || !epoll_set(epoll, EPOLL_CTL_ADD, listener, EPOLLIN)) {
        int error = errno;
        if (epoll >= 0)
            close(epoll);
        close(listener);
        unlink(path.c_str());
        return base::fail_errno(error, "epoll");
    }
    arm_socket_removal(path);
    return std::unique_ptr<AutomationServer>(new AutomationServer(std::move(path), listener, epoll, target));
}

AutomationServer::AutomationServer(std::filesystem::path path, int listener, int epoll, AutomationTarget& target)
    : m_path(std::move(path))
    , m_listener(listener)
    , m_epoll(epoll)
    , m_target(target)
{
}

AutomationServer::~AutomationServer()
{
    for (auto const& connection : m_connections)
        close(connection->fd);
    close(m_listener);
    close(m_epoll);
    disarm_socket_removal(m_path);
    unlink(m_path.c_str());
}

void AutomationServer::process(Clock::time_point now)
{
    std::array<epoll_event, 32> events {};
    int count = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 0);
    for (int i = 0; i < count; ++i) {
        auto const& event = events[static_cast<std::size_t>(i)];
        if (event.data.fd == m_listener) {
            accept_connections();
            continue;
        }
        auto* connection = find(event.data.fd);
        if (!connection)
            continue;
        if (event.events & EPOLLOUT) {
            write_pending(*connection);
            produce(*connection);
            // Requests that arrived behind a finished answer are answered now.
            if (!answering(*connection))
                answer_lines(*connection, now);
        }
        if (event.events & (EPOLLIN | EPOLLRDHUP))
            read_from(*connection, now);
        // Both directions are gone: nobody is left to answer.
        if (event.events & (EPOLLHUP | EPOLLERR))
            connection->broken = true;
        update_watch(*connection);
    }
    close_finished();
}

void AutomationServer::accept_connections()
{
    while (true) {
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!peer_is_same_user(fd)) {
            spdlog::warn("automation: refused a connection from another user");
            close(fd);
            continue;
        }
        if (m_connections.size() >= max_connections || !epoll_set(m_epoll, EPOLL_CTL_ADD, fd, EPOLLIN | EPOLLRDHUP)) {
            close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        m_connections.push_back(std::move(connection));
    }
}

void AutomationServer::read_from(Connection& connection, Clock::time_point now)
{
    std::array<char, read_chunk> buffer {};
    std::size_t total = 0;
    while (!answering(connection) && !connection.peer_closed && total < max_read_per_pass) {
        auto got = read(connection.fd, buffer.data(), buffer.size());
        if (got == 0) {
            connection.peer_closed = true;
        } else if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                connection.broken = true;
            break;
        } else {
            total += static_cast<std::size_t>(got);
            connection.input.append(buffer.data(), static_cast<std::size_t>(got));
            // Lines are taken as they arrive, so the buffer never holds much
            // more than one bounded line.
            answer_lines(connection, now);
        }
    }
    answer_lines(connection, now);
}

void AutomationServer::answer_lines(Connection& connection, Clock::time_point now)
{
    std::size_t start = 0;
    auto& input = connection.input;
    while (!answering(connection) && !connection.broken) {
        auto end = input.find('\n', start);
        if (connection.discarding) {
            if (end == std::string::npos) {
                start = input.size();
                break;
            }
            connection.discarding = false;
            start = end + 1;
            continue;
        }
        if (end == std::string::npos) {
            if (input.size() - start > max_request_line) {
                send(connection, error_reply(over_long_error()));
                connection.discarding = true;
                start = input.size();
            }
            break;
        }
        std::string_view line(input.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > max_request_line)
            send(connection, error_reply(over_long_error()));
        else if (!line.empty())
            answer_line(connection, line, now);
    }
    input.erase(0, start);
}

void AutomationServer::answer_line(Connection& connection, std::string_view line, Clock::time_point now)
{
    auto answer = handle_request(line, m_target, now);
    if (auto* reply = std::get_if<Reply>(&answer)) {
        send(connection, std::move(reply->line));
        return;
    }
    if (auto* streamed = std::get_if<Streamed>(&answer)) {
        connection.stream = std::move(streamed->stream);
        connection.streamed = 0;
        produce(connection);
        return;
    }
    connection.wait = std::get<WaitIdle>(std::move(answer));
    update_watch(connection);
}

void AutomationServer::produce(Connection& connection)
{
    // One piece per turn of the loop: the socket's readiness brings the
    // loop back for the next one, with frames and other clients in between.
    if (!connection.stream || connection.broken || connection.output.size() - connection.output_sent > stream_low_water)
        return;
    std::size_t const before = connection.output.size();
    bool const more = connection.stream->next(connection.output);
    connection.streamed += connection.output.size() - before;
    if (!more) {
        connection.output += '\n';
        // The list the answer was taken from goes now; give its memory, and
        // that of the pieces, back once the answer was a long one.
        connection.stream.reset();
        if (connection.streamed > released_output_capacity)
            malloc_trim(0);
    }
    write_pending(connection);
    update_watch(connection);
}

void AutomationServer::send(Connection& connection, std::string line)
{
    if (connection.broken)
        return;
    // A long answer is moved, not copied, into an idle connection's buffer.
    if (connection.output.empty())
        connection.output.swap(line);
    else
        connection.output += line;
    connection.output += '\n';
    if (connection.output.size() > max_pending_output) {
        connection.broken = true;
        return;
    }
    write_pending(connection);
    update_watch(connection);
}

void AutomationServer::write_pending(Connection& connection)
{
    auto& output = connection.output;
    auto& sent = connection.output_sent;
    while (sent < output.size() && !connection.broken) {
        auto written = ::send(connection.fd, output.data() + sent, output.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0)
            sent += static_cast<std::size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            connection.broken = true;
    }
    if (sent < output.size()) {
        // The sent part is dropped only once it is the larger one, so that a
        // long answer going out a socket buffer at a time is not moved again
        // and again.
        if (sent > output.size() / 2) {
            output.erase(0, sent);
            sent = 0;
        }
        return;
    }
    sent = 0;
    output.clear();
    // Give the memory of a long answer back once it is out; a streamed
    // answer's buffer is kept only while the stream lasts.
    if (output.capacity() > released_output_capacity) {
        std::string().swap(output);
        malloc_trim(0);
    } else if (!connection.stream && output.capacity() > stream_low_water) {
        std::string().swap(output);
    }
}

void AutomationServer::update_watch(Connection& connection)
{
    if (connection.broken)
        return;
    std::uint32_t events = 0;
    // Reading pauses while a wait holds the connection's later requests back,
    // and after the peer closed its side, so the level-triggered poll rests.
    if (!answering(connection) && !connection.peer_closed)
        events |= EPOLLIN | EPOLLRDHUP;
    if (!connection.output.empty() || connection.stream)
        events |= EPOLLOUT;
    epoll_set(m_epoll, EPOLL_CTL_MOD, connection.fd, events);
}

bool AutomationServer::finished(Connection const& connection) const
{
    if (connection.broken)
        return true;
    return connection.peer_closed && !answering(connection) && connection.output.empty();
}

void AutomationServer::close_finished()
{
    bool trim = false;
    std::erase_if(m_connections, [&](auto const& connection) {
        if (!finished(*connection))
            return false;
        // A client that left in the middle of a long answer.
        trim = trim || (connection->stream && connection->streamed > released_output_capacity);
        close(connection->fd);
        return true;
    });
    if (trim)
        malloc_trim(0);
}

void AutomationServer::service_waits(Clock::time_point now)
{
    for (auto const& connection : m_connections) {
        if (!connection->wait)
            continue;
        bool idle = m_target.is_idle();
        if (!idle && now < connection->wait->deadline)
            continue;
        auto wait = std::move(*connection->wait);
        connection->wait.reset();
        send(*connection, idle_reply(wait, idle));
        // Requests that arrived behind the wait are answered now.
        answer_lines(*connection, now);
        update_watch(*connection);
    }
    close_finished();
}

std::optional<Clock::time_point> AutomationServer::next_deadline() const
{
    std::optional<Clock::time_point> next;
    for (auto const& connection : m_connections) {
        if (connection->wait)
            next = ui::earliest(next, connection->wait->deadline);
    }
    return next;
}

void AutomationServer::flush(std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    for (auto const& connection : m_connections) {
        while ((!connection->output.empty() || connection->stream) && !connection->broken) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd entry { connection->fd, POLLOUT, 0 };
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0)
                break;
            write_pending(*connection);
            produce(*connection);
        }
    }
}

AutomationServer::Connection* AutomationServer::find(int fd)
{
    for (auto const& connection : m_connections) {
        if (connection->fd == fd)
            return connection.get();
    }
    return nullptr;
}

}
