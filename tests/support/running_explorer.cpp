/*
 * Launches the built file manager program for one test, with a private home, config, state, data
 * and runtime folder under the test's TempDir, an empty PATH, a fixed stdin and stderr captured to
 * a file. The constructor spawns it; alive and wait reap it and cache the exit status, so later
 * calls never wait on a reaped pid; the destructor terminates it if it still runs.
 */
#include "support/running_explorer.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace test_support {

std::filesystem::path explorer_program()
{
    // Without FILES_BINARY_DIR, the program is looked up three levels above the running test
    // executable. For example, /b/tests/sub/test gives /b/kesu-files.
    if (char const* build = std::getenv("FILES_BINARY_DIR"))
        return std::filesystem::path(build) / "kesu-files";
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path() / "kesu-files";
}

RunningExplorer::RunningExplorer(TempDir const& dir, std::filesystem::path const& folder, std::string const& language,
    std::string const& workspace_roots)
    : RunningExplorer(
        dir, folder, ExplorerLaunch { { "LANG=" + language, "KESU_WORKSPACE_ROOTS=" + workspace_roots }, {}, {}, {} })
{
}

RunningExplorer::RunningExplorer(TempDir const& dir, std::filesystem::path const& folder, ExplorerLaunch const& launch)
    : m_socket(dir / "run" / "automation.sock")
    , m_stderr(dir / "run" / "stderr.txt")
{
    for (auto name : { "run", "home", "bin" })
        std::filesystem::create_directories(dir / name);
    // PATH holds an empty folder, so nothing the program might start (a
    // terminal, an opener) runs during a test.
    std::vector<std::string> env_strings { "KESU_HOST=headless", "KESU_AUTOMATION_SOCKET=" + m_socket.string(),
        "HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
        "XDG_STATE_HOME=" + (dir / "state").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
        "XDG_RUNTIME_DIR=" + (dir / "run").string(), "KESU_WORKSPACE_ROOTS=", "LANG=en_US.UTF-8",
        "PATH=" + (dir / "bin").string() };
    for (auto const& setting : launch.environment) {
        // The name keeps its '=', so "LANG=de_DE.UTF-8" removes "LANG=en_US.UTF-8" but not a
        // variable such as LANGUAGE.
        auto const name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(env_strings, [&](std::string const& usual) { return usual.starts_with(name); });
        env_strings.push_back(setting);
    }
    // A sanitizer build reads its options from the test's environment, and
    // a test with remote accounts hands over its Secret Service and its CA.
    for (auto name :
        { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "DBUS_SESSION_BUS_ADDRESS", "KESU_REMOTE_CA_FILE" }) {
        if (char const* value = std::getenv(name))
            env_strings.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> env;
    for (auto& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    auto binary = explorer_program().string();
    std::vector<std::string> argument_strings { binary };
    argument_strings.insert(argument_strings.end(), launch.arguments.begin(), launch.arguments.end());
    // The folder to open is always the last argument, after any arguments from the launch.
    argument_strings.push_back(folder.string());
    std::vector<char*> argv;
    for (auto& argument : argument_strings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error is truncated on each launch, so standard_error shows only this run.
    posix_spawn_file_actions_addopen(&actions, 2, m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto const input = dir / "run" / "stdin.txt";
    // Standard input is a file holding the launch's text, or an empty file when none is given.
    std::ofstream(input, std::ios::binary) << launch.standard_input.value_or("");
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    // Each extra descriptor i is duplicated into the child as descriptor 3 + i, e.g. the second
    // one becomes 4.
    for (std::size_t i = 0; i < launch.descriptors.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, launch.descriptors[i], static_cast<int>(3 + i));
    if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), env.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

RunningExplorer::~RunningExplorer()
{
    // A process that has not exited gets SIGTERM, and the destructor then blocks until it ends.
    if (alive()) {
        kill(m_pid, SIGTERM);
        (void)wait();
    }
}

bool RunningExplorer::alive()
{
    // A cached status means the child was already reaped.
    if (m_pid <= 0 || m_status)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        return false;
    }
    return true;
}

std::optional<int> RunningExplorer::wait()
{
    if (m_pid <= 0)
        return std::nullopt;
    if (!m_status) {
        int status = 0;
        // The status stays unset when waitpid fails, so wait then returns nullopt.
        if (waitpid(m_pid, &status, 0) == m_pid)
            m_status = status;
    }
    return m_status;
}

std::string RunningExplorer::standard_error() const
{
    std::error_code ec;
    // A launch that never created the file yields an empty string.
    if (!std::filesystem::exists(m_stderr, ec))
        return {};
    return read_file(m_stderr);
}

}
