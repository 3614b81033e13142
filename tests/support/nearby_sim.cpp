/*
 * Runs the program named by NEARBY_SIM_PROGRAM as a child process for one test, with its config,
 * log and both sockets under the test's nearby folder. The constructor writes the config and calls
 * start. start spawns the program and keeps one connection to its control socket. command sends a
 * line over that connection and reads one line back. stop drops the connection and ends the
 * process, after which start may run again.
 */
#include "support/nearby_sim.h"

#include "support/workspace_sim.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace test_support {

namespace fs = std::filesystem;

NearbySim::NearbySim(fs::path const& work, nlohmann::json const& config, std::optional<fs::path> const& socket)
    : m_work(work)
    , m_socket(socket.value_or(work / "nearby" / "nearby-transfer.sock"))
    , m_control_socket(work / "nearby" / "control.sock")
{
    fs::create_directories(work / "nearby");
    // The config must exist before start, since the spawned program reads it from the path passed
    // with --config.
    std::ofstream(work / "nearby" / "config.json") << config.dump();
    start();
}

NearbySim::~NearbySim() { stop(); }

void NearbySim::start()
{
    if (m_pid > 0)
        return;
    std::string program = NEARBY_SIM_PROGRAM;
    std::string socket = m_socket.string();
    std::string control = m_control_socket.string();
    std::string config = (m_work / "nearby" / "config.json").string();
    std::string log = (m_work / "nearby" / "log.txt").string();
    char socket_flag[] = "--socket", control_flag[] = "--control", config_flag[] = "--config";
    char* argv[] = { program.data(), socket_flag, socket.data(), control_flag, control.data(), config_flag,
        config.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error is appended to log.txt, so the output of every start in one test stays in one
    // file.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Ready once its control socket answers.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A failed spawn skips the loop. If 10 s pass with no answer, start returns with the process
    // running but no control connection, and command then reports the service as not running.
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        m_control = connect_unix(m_control_socket);
        if (m_control.valid())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void NearbySim::stop()
{
    m_control = {};
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    (void)::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string NearbySim::command(std::string const& line)
{
    if (!m_control.valid())
        return "error: the service is not running";
    std::string const sent = line + "\n";
    if (::send(m_control.get(), sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size()))
        return "error: the service is not reachable";
    std::string reply;
    char byte = 0;
    // Reads one byte at a time up to the newline, which is left out of the reply; end of stream or
    // a read error also ends the reply.
    while (::read(m_control.get(), &byte, 1) == 1 && byte != '\n')
        reply.push_back(byte);
    return reply;
}

}
