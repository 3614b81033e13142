#pragma once

// The tests' fault-injecting file system (fault_fs.cpp) mounted for one test:
// it mirrors a backing folder at a mount point, fails what the test tells it
// to, and is unmounted when the test is done, also when it failed.

#include "support/fuse_program.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace test_support {

class FaultFsMount {
public:
    // Mounts `backing` at `mount_point` (both are created); `work` holds the
    // rules file and the program's error output.
    FaultFsMount(std::filesystem::path const& backing, std::filesystem::path const& mount_point,
        std::filesystem::path const& work);
    ~FaultFsMount();
    FaultFsMount(FaultFsMount const&) = delete;
    FaultFsMount& operator=(FaultFsMount const&) = delete;

    // Why the file system could not be mounted (tests skip then); empty once
    // it is.
    std::string const& failure() const { return m_program->failure(); }
    std::filesystem::path const& path() const { return m_program->mount_point(); }

    // From now on, `operation` on a path inside the mount that matches
    // `pattern` fails with `error` ("EIO", "ENOSPC", "EACCES" …), as well as
    // what earlier calls asked for.
    void fail(std::string_view operation, std::string_view pattern, std::string_view error);
    // From now on nothing fails.
    void heal();

private:
    void write_rules() const;

    std::filesystem::path m_rules;
    std::string m_rule_text;
    std::unique_ptr<FuseProgram> m_program;
};

}
