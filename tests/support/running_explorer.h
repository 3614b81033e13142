#pragma once

// The built program started headless for a test: its home, configuration,
// data and state folders inside the test's temporary folder, its automation
// endpoint at a socket there, and what it writes to standard error kept in a
// file. The destructor ends it if the test did not.

#include "support/temp_dir.h"

#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

namespace test_support {

// The program under test: $FILES_BINARY_DIR/kesu-files.
std::filesystem::path explorer_program();

class RunningExplorer {
public:
    // `language` is the LANG the program starts with; `workspace_roots` its
    // KESU_WORKSPACE_ROOTS (none by default).
    RunningExplorer(TempDir const& dir, std::filesystem::path const& folder,
        std::string const& language = "en_US.UTF-8", std::string const& workspace_roots = {});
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
