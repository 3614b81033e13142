#pragma once

// The real program started headless for a benchmark, and a client of its
// automation endpoint: start it on a folder, ask it a request line, read its
// memory, end it.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The build folder: the benchmarks live in build/bench.
inline std::filesystem::path build_folder()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

inline int connect_to(std::filesystem::path const& socket_path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0)
        return fd;
    close(fd);
    return -1;
}

// Sends one request line and reads one answer line; empty when the
// connection failed.
inline std::string ask(int fd, std::string const& request)
{
    std::string line = request + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return {};
    std::string answer;
    std::vector<char> buffer(1 << 20);
    // Only what just arrived is searched for the end of the line, so a long
    // answer is read in linear time.
    while (true) {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        auto const start = answer.size();
        answer.append(buffer.data(), static_cast<std::size_t>(got));
        if (answer.find('\n', start) != std::string::npos)
            return answer;
    }
}

// A value in kB from /proc/PID/status ("VmHWM", "VmRSS"), or -1.
inline long status_kilobytes(pid_t pid, std::string const& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// The program running headless on a folder, with its own home and
// configuration under `scratch`, and a connection to its endpoint.
class Program {
public:
    Program(std::filesystem::path const& scratch, std::filesystem::path const& folder)
        : m_started(Clock::now())
    {
        auto const& socket_path = m_socket_path = scratch / "automation.sock";
        std::filesystem::remove(socket_path);
        auto program = (build_folder() / "kesu-files").string();
        std::vector<std::string> env_strings { "KESU_HOST=headless", "KESU_AUTOMATION_SOCKET=" + socket_path.string(),
            "HOME=" + (scratch / "home").string(), "XDG_CONFIG_HOME=" + (scratch / "config").string(),
            "XDG_STATE_HOME=" + (scratch / "state").string(), "XDG_DATA_HOME=" + (scratch / "data").string(),
            "XDG_CACHE_HOME=" + (scratch / "cache").string(), "KESU_WORKSPACE_ROOTS=", "LANG=C.UTF-8",
            "PATH=/usr/bin:/bin" };
        std::vector<char*> env;
        for (auto& e : env_strings)
            env.push_back(e.data());
        env.push_back(nullptr);
        std::string folder_text = folder.string();
        char* argv[] = { program.data(), folder_text.data(), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, env.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        while (m_pid > 0 && m_fd < 0 && Clock::now() - m_started < std::chrono::seconds(20)) {
            m_fd = connect_to(socket_path);
            if (m_fd < 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    Program(Program const&) = delete;
    Program& operator=(Program const&) = delete;

    ~Program()
    {
        if (m_fd >= 0) {
            bench::ask(m_fd, R"({"op":"quit"})");
            close(m_fd);
        }
        if (m_pid <= 0)
            return;
        int status = 0;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool connected() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    std::filesystem::path const& socket_path() const { return m_socket_path; }
    Clock::time_point started() const { return m_started; }
    pid_t pid() const { return m_pid; }
    std::string ask(std::string const& request) const { return bench::ask(m_fd, request); }

private:
    std::filesystem::path m_socket_path;
    Clock::time_point m_started;
    pid_t m_pid { -1 };
    int m_fd { -1 };
};

// One start of the program on `folder` until its first frame: the endpoint
// answers the first `wait_idle` with the folder's `entries` listed. The clock
// starts just before the process is spawned; the peak memory is read then.
struct FirstFrame {
    double milliseconds { -1 };
    long peak_kb { -1 };
    bool listed { false };
};

inline FirstFrame first_frame(
    std::filesystem::path const& scratch, std::filesystem::path const& folder, std::size_t entries)
{
    FirstFrame run;
    Program program(scratch, folder);
    if (!program.connected())
        return run;
    auto idle = program.ask(R"({"op":"wait_idle","timeout":600000})");
    run.milliseconds = milliseconds_since(program.started());
    run.peak_kb = status_kilobytes(program.pid(), "VmHWM");
    auto snapshot = program.ask(R"({"op":"snapshot"})");
    run.listed = idle.find("\"ok\":true") != std::string::npos
        && snapshot.find("\"entry_count\":" + std::to_string(entries) + ",") != std::string::npos
        && snapshot.find("\"ready\":true") != std::string::npos;
    return run;
}

}
