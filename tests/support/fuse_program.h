#pragma once

// A FUSE file system program run by a test: started with its arguments,
// waited for until its mount appears, and unmounted and reaped when the test
// is done, also when it failed. Where the process may, the mount lives in a
// mount namespace of the test process's own, so that a test killed half-way
// leaves nothing mounted behind; the program ends with the test process.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test_support {

class FuseProgram {
public:
    // Runs `arguments` (the program first) with its error output in `log`,
    // and waits up to 10 s for a FUSE mount at `mount_point`.
    FuseProgram(std::vector<std::string> arguments, std::filesystem::path mount_point, std::filesystem::path log);
    ~FuseProgram() { stop(); }
    FuseProgram(FuseProgram const&) = delete;
    FuseProgram& operator=(FuseProgram const&) = delete;

    // Why the file system could not be mounted (tests skip then); empty once
    // it is.
    std::string const& failure() const { return m_failure; }
    std::filesystem::path const& mount_point() const { return m_point; }

    // Unmounts and waits for the program to end (killing it after 5 s).
    void stop();

private:
    std::filesystem::path m_point;
    std::filesystem::path m_log;
    std::string m_failure;
    pid_t m_program { -1 };
    bool m_mounted { false };
};

// Why tests that need FUSE cannot run here, or nothing when they can.
std::optional<std::string> fuse_unavailable();

}
