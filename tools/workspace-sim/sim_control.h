#pragma once

// The simulator's control socket: a test or a person connects and sends
// commands, one a line, each answered with one line ("ok", "error: …", or
// the value asked for):
//
//   fail OPERATION PATTERN ERRNO     fail an operation on matching paths
//   heal                             nothing fails, services answer normally
//   share MODE [CODE]                how the share service answers
//   received MODE [CODE]             how the received-file service answers
//   set-file PATH JSON               replace one file's state
//   file PATH                        one file's state, as JSON
//   attribute PATH NAME HEX          show this value for the attribute
//   attribute-fill PATH NAME SIZE    show SIZE bytes of "x" for it
//   hide-attribute PATH NAME         show no such attribute
//   reset-attribute PATH NAME        back to the computed value
//   requests share|received          requests each service has received
//   writes                           every control attribute write so far,
//                                    as a JSON list of {path, name, value, errno}
//   forget-writes                    start that list afresh
//   connections share|received       connections each service has accepted
//   last-request share|received      the last request decoded, as JSON
//   record-index v1|v2|v3            the version of the root's record index
//   record-index-bump                a new revision of the record index
//
// MODE is normal, hang, bad-frame, short-frame, zero-length, oversize, huge,
// trailing-byte, wrong-variant or refuse (with the refusal CODE).

#include "base/unique_fd.h"
#include "sim_faults.h"
#include "sim_services.h"
#include "sim_state.h"

#include <filesystem>
#include <string>
#include <thread>

namespace workspace_sim {

struct Simulation {
    WorkspaceState& state;
    Faults& faults;
    Service const& share;
    Service const& received;
};

// The answer line to one command line.
std::string run_command(Simulation& simulation, std::string const& line);

class ControlSocket {
public:
    ControlSocket(std::filesystem::path const& socket_path, Simulation simulation);
    ~ControlSocket();
    ControlSocket(ControlSocket const&) = delete;
    ControlSocket& operator=(ControlSocket const&) = delete;

    bool listening() const { return m_listener.valid(); }

private:
    Simulation m_simulation;
    base::UniqueFd m_listener;
    std::thread m_accepting;
};

}
