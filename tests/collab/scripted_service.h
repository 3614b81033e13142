#pragma once

// A one-connection service for transport tests: it listens on a Unix socket
// path (or serves one end of a socket pair), accepts one connection and
// hands it to a script that reads and writes raw bytes.

#include "base/unique_fd.h"

#include <filesystem>
#include <functional>
#include <thread>

namespace files::collaboration::testing {

class ScriptedService {
public:
    using Script = std::function<void(int connection)>;

    // Listens on `socket_path` and runs `script` on the first connection.
    ScriptedService(std::filesystem::path const& socket_path, Script script);
    // Runs `script` on `connection`, one end of a connected pair.
    ScriptedService(base::UniqueFd connection, Script script);
    // Waits for the script to end.
    ~ScriptedService();
    ScriptedService(ScriptedService const&) = delete;
    ScriptedService& operator=(ScriptedService const&) = delete;

private:
    base::UniqueFd m_listener;
    std::thread m_thread;
};

// Reads everything the peer sends until it stops writing or `limit` bytes
// arrived; for scripts that check what a request looked like.
std::vector<std::uint8_t> read_request(int connection, std::size_t limit);
void send_bytes(int connection, std::vector<std::uint8_t> const& bytes);

}
