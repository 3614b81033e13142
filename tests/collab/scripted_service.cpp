/*
 * Runs a test script on one Unix stream connection in its own thread. The connection is either
 * accepted from a socket bound at a path or taken from one end of an already connected pair. The
 * destructor joins that thread, so a test's scope lasts until the script has ended. read_request
 * rebuilds one frame whose first four header bytes hold a big-endian payload length.
 */
#include "collab/scripted_service.h"

#include "collab/frame.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace files::collaboration::testing {

ScriptedService::ScriptedService(std::filesystem::path const& socket_path, Script script)
    : m_listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socket_path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    // If bind or listen fails, the constructor returns without starting a thread, so the
    // destructor has nothing to join and the test keeps the recorded failure.
    if (::bind(m_listener.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0
        || ::listen(m_listener.get(), 4) != 0) {
        ADD_FAILURE() << "cannot listen on " << socket_path;
        return;
    }
    m_thread = std::thread([listener = m_listener.get(), script = std::move(script)] {
        // Only one connection is accepted. Its descriptor closes when the script returns, and the
        // peer reads that close as end of file.
        base::UniqueFd connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.valid())
            script(connection.get());
    });
}

ScriptedService::ScriptedService(base::UniqueFd connection, Script script)
{
    m_thread
        = std::thread([connection = std::move(connection), script = std::move(script)] { script(connection.get()); });
}

ScriptedService::~ScriptedService()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<std::uint8_t> read_request(int connection, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    FrameHeader header {};
    std::size_t got = 0;
    while (got < header.size()) {
        ssize_t const n = ::read(connection, header.data() + got, header.size() - got);
        // A peer that stops inside the header yields an empty vector, not the partial header
        // bytes.
        if (n <= 0)
            return bytes;
        got += static_cast<std::size_t>(n);
    }
    bytes.assign(header.begin(), header.end());
    // For header bytes 00 00 01 00 the length is 256.
    std::uint32_t const length = (std::uint32_t { header[0] } << 24) | (std::uint32_t { header[1] } << 16)
        | (std::uint32_t { header[2] } << 8) | header[3];
    std::vector<std::uint8_t> chunk(65536);
    while (bytes.size() < std::min<std::size_t>(limit, header.size() + length)) {
        ssize_t const n = ::read(connection, chunk.data(), chunk.size());
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    return bytes;
}

void send_bytes(int connection, std::vector<std::uint8_t> const& bytes) { (void)write_all(connection, bytes); }

}
