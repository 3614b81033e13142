#pragma once

// The simulated workspace's two services on Unix stream sockets: the share
// service (its path published on the root) and the received-file service
// (handed to the explorer as a portal descriptor). Each connection carries
// one request frame and one response frame, answered as the faults say.

#include "base/unique_fd.h"
#include "sim_faults.h"
#include "sim_requests.h"
#include "sim_state.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace workspace_sim {

enum class ServiceKind { Share, ReceivedFile };

class Service {
public:
    // Listens on `socket_path` (replacing a stale socket there).
    Service(ServiceKind kind, std::filesystem::path socket_path, WorkspaceState& state, Faults const& faults);
    ~Service();
    Service(Service const&) = delete;
    Service& operator=(Service const&) = delete;

    bool listening() const { return m_listener.valid(); }
    // Requests received whole so far.
    std::uint64_t requests() const { return m_requests.load(); }
    RequestLog const& log() const { return m_log; }

private:
    void serve(int connection);
    std::vector<std::uint8_t> answer(std::vector<std::uint8_t> const& request, ServiceBehaviour behaviour);

    ServiceKind m_kind;
    std::filesystem::path m_path;
    WorkspaceState& m_state;
    Faults const& m_faults;
    base::UniqueFd m_listener;
    std::atomic<std::uint64_t> m_requests { 0 };
    RequestLog m_log;
    std::thread m_accepting;
};

}
