#pragma once

// The built program started headless for a test: its home, configuration,
// data and state folders inside the test's temporary folder, its automation
// endpoint at a socket there, and what it writes to standard error kept in a
// file. The destructor ends it if the test did not.

#include "support/temp_dir.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test_support {

// The program under test: $FILES_BINARY_DIR/kesu-files.
std::filesystem::path explorer_program();

// What a test adds to the usual start.
struct ExplorerLaunch {
    // NAME=VALUE, replacing the usual value of NAME.
    std::vector<std::string> environment;
    // Arguments before the folder.
    std::vector<std::string> arguments;
    // Written to the program's standard input (else it reads nothing).
    std::optional<std::string> standard_input;
    // Descriptors handed over at 3, 4, … in this order (as the desktop's
    // launcher hands over service connections).
    std::vector<int> descriptors;
};

class RunningExplorer {
public:
    // `language` is the LANG the program starts with; `workspace_roots` its
    // KESU_WORKSPACE_ROOTS (none by default).
    RunningExplorer(TempDir const& dir, std::filesystem::path const& folder,
        std::string const& language = "en_US.UTF-8", std::string const& workspace_roots = {});
    RunningExplorer(TempDir const& dir, std::filesystem::path const& folder, ExplorerLaunch const& launch);
    ~RunningExplorer();
    RunningExplorer(RunningExplorer const&) = delete;
    RunningExplorer& operator=(RunningExplorer const&) = delete;

    std::filesystem::path const& socket() const { return m_socket; }
    pid_t pid() const { return m_pid; }
    // True while the process has not ended.
    bool alive();
    // Waits for the process to end and returns its wait status.
    std::optional<int> wait();
    // What the process wrote to standard error so far.
    std::string standard_error() const;

private:
    std::filesystem::path m_socket;
    std::filesystem::path m_stderr;
    pid_t m_pid { -1 };
    std::optional<int> m_status;
};

}
