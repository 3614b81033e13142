/*
 * Runs the workspace simulator through FuseProgram, with a backing folder, a mount point and a
 * control folder under one work folder, and talks to it over Unix stream sockets in the control
 * folder. The initial state is written as JSON to a file passed with --state. command opens one
 * control connection on first use and reuses it, reading one reply line per command.
 */
#include "support/workspace_sim.h"

#include <fstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

namespace {

    std::vector<std::string> arguments(fs::path const& work, nlohmann::json const& state)
    {
        // Called while m_program is initialised, so the folders and the state file exist before
        // FuseProgram receives this command line.
        fs::create_directories(work / "backing");
        fs::create_directories(work / "sim");
        auto const state_file = work / "sim" / "state.json";
        std::ofstream(state_file) << state.dump();
        return { WORKSPACE_SIM_PROGRAM, (work / "backing").string(), (work / "mount").string(), (work / "sim").string(),
            "--state", state_file.string() };
    }

}

base::UniqueFd connect_unix(fs::path const& socket)
{
    base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The last byte of sun_path is left untouched and stays zero from the value-initialisation, so
    // the path is always terminated.
    socket.native().copy(address.sun_path, sizeof address.sun_path - 1);
    if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0)
        return {};
    return fd;
}

WorkspaceSim::WorkspaceSim(fs::path const& work, nlohmann::json const& state)
    : m_backing(work / "backing")
    , m_control(work / "sim")
    , m_program(std::make_unique<FuseProgram>(arguments(work, state), work / "mount", work / "sim.log"))
{
}

WorkspaceSim::~WorkspaceSim() = default;

std::string WorkspaceSim::command(std::string const& line)
{
    // The control connection is made lazily and then kept for later commands.
    if (!m_connection.valid())
        m_connection = connect_unix(m_control / "control.sock");
    std::string const sent = line + "\n";
    // MSG_NOSIGNAL makes a closed peer show up as a failed send instead of a SIGPIPE that would
    // end the test process.
    if (::send(m_connection.get(), sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size()))
        return "error: the simulator is not reachable";
    std::string reply;
    char byte = 0;
    // Reading one byte at a time stops exactly at the newline, so nothing after the reply line is
    // consumed; end of stream also ends the reply with whatever was read.
    while (::read(m_connection.get(), &byte, 1) == 1 && byte != '\n')
        reply.push_back(byte);
    return reply;
}

base::UniqueFd WorkspaceSim::connect_received() const { return connect_unix(m_control / "received.sock"); }

}
