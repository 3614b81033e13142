/*
 * A test client for a line-based JSON socket. connect retries a single Unix-socket connect every
 * 20 ms until its deadline, but only while the socket is missing or refuses connections. request
 * writes the dumped JSON plus a newline through send_raw and then reads one answer. m_buffer keeps
 * any bytes read past the first newline, so the next read_answer starts from them.
 */
#include "support/automation_client.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test_support {

namespace {

    base::Result<int> connect_once(std::filesystem::path const& socket_path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // sun_path also needs room for the terminating NUL, hence >= rather than >.
        if (socket_path.native().size() >= sizeof address.sun_path)
            return base::fail("socket path is too long");
        std::strcpy(address.sun_path, socket_path.c_str());
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return base::fail_errno(errno, "socket");
        if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0) {
            int error = errno;
            close(fd);
            return base::fail_errno(error, "connect");
        }
        return fd;
    }

}

base::Result<AutomationClient> AutomationClient::connect(
    std::filesystem::path const& socket, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto fd = connect_once(socket);
        if (fd)
            return AutomationClient(*fd);
        // Any other error, such as a path that is too long, is returned on the first attempt
        // without retrying.
        bool retry = fd.error().is_errno(ENOENT) || fd.error().is_errno(ECONNREFUSED);
        if (!retry || std::chrono::steady_clock::now() >= deadline)
            return std::unexpected(fd.error());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

AutomationClient::AutomationClient(AutomationClient&& other) noexcept
    : m_fd(other.m_fd)
    , m_buffer(std::move(other.m_buffer))
{
    // Setting the moved-from fd to -1 keeps that object's destructor from closing the socket this
    // one now owns.
    other.m_fd = -1;
}

AutomationClient::~AutomationClient()
{
    if (m_fd >= 0)
        close(m_fd);
}

base::Result<void> AutomationClient::send_raw(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer report an error here instead of raising SIGPIPE; a
        // partial send loops to send the rest.
        auto sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return base::fail_errno(errno, "send");
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

base::Result<nlohmann::json> AutomationClient::request(nlohmann::json const& request)
{
    TRY_VOID(send_raw(request.dump() + "\n"));
    return read_answer();
}

base::Result<nlohmann::json> AutomationClient::read_answer(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // A line already in the buffer is answered without polling, which matters when one read
        // brought several answers.
        if (auto end = m_buffer.find('\n'); end != std::string::npos) {
            auto line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            // Parsing without exceptions yields a discarded value on bad input, which is reported
            // with the offending line.
            auto answer = nlohmann::json::parse(line, nullptr, false);
            if (answer.is_discarded())
                return base::fail("answer is not JSON: " + line);
            return answer;
        }
        // The time left is recomputed on every pass, so retries after EINTR or after partial reads
        // still end by the original deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry { m_fd, POLLIN, 0 };
        // Once no time is left, ready is treated as 0, which reports the timeout.
        int ready = left.count() > 0 ? poll(&entry, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return base::fail("no answer within the timeout");
        char chunk[65536];
        auto got = read(m_fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return base::fail_errno(errno, "read");
        if (got == 0)
            return base::fail("connection closed");
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

nlohmann::json find_node(nlohmann::json const& node, std::function<bool(nlohmann::json const&)> const& wanted)
{
    if (wanted(node))
        return node;
    // A node without "children" is searched as if it had an empty array, so leaves simply end the
    // recursion.
    for (auto const& child : node.value("children", nlohmann::json::array())) {
        if (auto found = find_node(child, wanted); !found.is_null())
            return found;
    }
    return nlohmann::json {};
}

}
