#pragma once

// What a simulated service saw: how many connections it accepted (also
// those that never sent a whole request) and the last request it decoded,
// described as JSON, so a test can tell what the explorer sent and whether
// it connected at all.

#include "collab/received_file_protocol.h"
#include "collab/share_protocol.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace workspace_sim {

class RequestLog {
public:
    void connected() { ++m_connections; }
    void received(files::collaboration::ShareRequest const& request);
    void received(files::collaboration::ReceivedFileRequest const& request);

    std::uint64_t connections() const { return m_connections.load(); }
    // The last decoded request as JSON text; "null" before the first.
    std::string last() const;

private:
    std::atomic<std::uint64_t> m_connections { 0 };
    mutable std::mutex m_mutex;
    std::string m_last { "null" };
};

}
