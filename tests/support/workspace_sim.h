#pragma once

// The workspace simulator (tools/workspace-sim) run for one test: a FUSE
// workspace mounted from a backing folder, with its share and received-file
// services, scripted through its control socket. Unmounted and stopped when
// the test is done.

#include "base/unique_fd.h"
#include "support/fuse_program.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace test_support {

class WorkspaceSim {
public:
    // Mounts `work`/mount over `work`/backing, with the sockets in `work`/sim
    // and `state` ({"files": {…}}) as the initial state.
    explicit WorkspaceSim(std::filesystem::path const& work, nlohmann::json const& state = nlohmann::json::object());
    ~WorkspaceSim();
    WorkspaceSim(WorkspaceSim const&) = delete;
    WorkspaceSim& operator=(WorkspaceSim const&) = delete;

    // Why it could not be mounted (tests skip then); empty once it is.
    std::string const& failure() const { return m_program->failure(); }
    std::filesystem::path const& root() const { return m_program->mount_point(); }
    std::filesystem::path const& backing() const { return m_backing; }
    std::filesystem::path share_socket() const { return m_control / "share.sock"; }

    // Sends one control command and returns the answer line.
    std::string command(std::string const& line);
    // A connection to the received-file service, as a launcher would hand it
    // over through the portal.
    base::UniqueFd connect_received() const;

private:
    std::filesystem::path m_backing;
    std::filesystem::path m_control;
    std::unique_ptr<FuseProgram> m_program;
    base::UniqueFd m_connection;
};

// Connects to a Unix stream socket; invalid on failure.
base::UniqueFd connect_unix(std::filesystem::path const& socket);

}
