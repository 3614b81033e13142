/*
 * Keeps the fault rules in memory and, after each change, rewrites the whole rules file that the
 * mounted program reads on each operation. The rules file is written before the program starts, so
 * the first operation already finds one.
 */
#include "support/fault_fs_mount.h"

#include <fstream>

namespace test_support {

namespace fs = std::filesystem;

namespace {

    std::vector<std::string> fault_fs_arguments(
        fs::path const& backing, fs::path const& mount_point, fs::path const& rules)
    {
        fs::create_directories(backing);
        return { FAULT_FS_PROGRAM, backing.string(), mount_point.string(), rules.string() };
    }

    // Returning the same path lets the member initializer create `work` before it builds the rules
    // path inside it.
    fs::path const& created(fs::path const& folder)
    {
        fs::create_directories(folder);
        return folder;
    }

}

FaultFsMount::FaultFsMount(fs::path const& backing, fs::path const& mount_point, fs::path const& work)
    : m_rules(created(work) / "fault_fs.rules")
{
    write_rules();
    m_program = std::make_unique<FuseProgram>(
        fault_fs_arguments(backing, mount_point, m_rules), mount_point, work / "fault_fs.log");
}

FaultFsMount::~FaultFsMount() = default;

void FaultFsMount::fail(std::string_view operation, std::string_view pattern, std::string_view error)
{
    // New rules are appended after earlier ones, and the first matching rule wins, so an earlier
    // rule for the same path takes precedence.
    m_rule_text += std::string(operation) + " " + std::string(pattern) + " " + std::string(error) + "\n";
    write_rules();
}

void FaultFsMount::heal()
{
    m_rule_text.clear();
    write_rules();
}

void FaultFsMount::write_rules() const
{
    // Replaced in one rename: the file system reads the rules at every
    // operation and must never see half of them.
    auto next = m_rules;
    next += ".next";
    std::ofstream(next, std::ios::trunc) << m_rule_text;
    fs::rename(next, m_rules);
}

}
