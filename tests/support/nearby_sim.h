#pragma once

// The stand-in nearby transfer service (tools/nearby-sim) run for one test:
// its service socket and control socket inside the test's folder, scripted
// through the control socket, stopped and started again at will, and ended
// when the test is done.

#include "base/unique_fd.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include <sys/types.h>

namespace test_support {

class NearbySim {
public:
    // Writes `config` ({"devices", "destinations", "step_ms", "hold"}) into
    // `work` and starts the service with its control socket there and its
    // service socket at `socket` (by default there too).
    NearbySim(std::filesystem::path const& work, nlohmann::json const& config,
        std::optional<std::filesystem::path> const& socket = std::nullopt);
    ~NearbySim();
    NearbySim(NearbySim const&) = delete;
    NearbySim& operator=(NearbySim const&) = delete;

    std::filesystem::path const& socket() const { return m_socket; }
    // Sends one control line and returns the answer line.
    std::string command(std::string const& line);
    // Ends the service (as a crash of the desktop's service would look to
    // its clients) and starts it again.
    void stop();
    void start();
    bool running() const { return m_pid > 0; }

private:
    std::filesystem::path m_work;
    std::filesystem::path m_socket;
    std::filesystem::path m_control_socket;
    pid_t m_pid { -1 };
    base::UniqueFd m_control;
};

}
