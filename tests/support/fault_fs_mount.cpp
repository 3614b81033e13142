#include "support/fault_fs_mount.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

    namespace fs = std::filesystem;

    constexpr long fuse_super_magic = 0x65735546;
    constexpr auto mount_wait = std::chrono::seconds(10);
    constexpr auto exit_wait = std::chrono::seconds(5);
    constexpr auto poll_step = std::chrono::milliseconds(10);

    // Once per process: mounts made from now on are seen by this process and
    // its children only, and go when they end.
    void enter_private_mount_namespace()
    {
        static bool const entered
            = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        (void)entered;
    }

    bool is_fuse_mount(fs::path const& point)
    {
        struct statfs status { };
        return ::statfs(point.c_str(), &status) == 0 && status.f_type == fuse_super_magic;
    }

    std::string file_text(fs::path const& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits for the child to end, at most `limit`; true when it did.
    bool reap(pid_t child, std::chrono::steady_clock::duration limit)
    {
        auto const until = std::chrono::steady_clock::now() + limit;
        while (true) {
            int status = 0;
            auto ended = ::waitpid(child, &status, WNOHANG);
            if (ended == child || (ended < 0 && errno == ECHILD))
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(poll_step);
        }
    }

}

FaultFsMount::FaultFsMount(fs::path const& backing, fs::path const& mount_point, fs::path const& work)
    : m_point(mount_point)
    , m_rules(work / "fault_fs.rules")
    , m_log(work / "fault_fs.log")
{
    fs::create_directories(backing);
    fs::create_directories(mount_point);
    fs::create_directories(work);
    write_rules();
    enter_private_mount_namespace();

    // Everything the child needs is made before it is forked.
    std::vector<std::string> arguments { FAULT_FS_PROGRAM, backing.string(), mount_point.string(), m_rules.string() };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int log = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t const parent = ::getpid();
    m_program = ::fork();
    if (m_program == 0) {
        // The file system ends with the test process, whatever ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        if (log >= 0)
            ::dup2(log, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        static constexpr char cannot_run[] = "cannot run " FAULT_FS_PROGRAM "\n";
        (void)::write(STDERR_FILENO, cannot_run, sizeof cannot_run - 1);
        ::_exit(127);
    }
    if (log >= 0)
        ::close(log);
    if (m_program < 0) {
        m_failure = std::string("cannot start fault_fs: ") + std::strerror(errno);
        return;
    }
    auto const until = std::chrono::steady_clock::now() + mount_wait;
    while (!is_fuse_mount(m_point)) {
        int status = 0;
        if (::waitpid(m_program, &status, WNOHANG) == m_program) {
            m_program = -1;
            m_failure = "fault_fs could not mount a FUSE file system here: " + file_text(m_log);
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            m_failure = "fault_fs did not mount within 10 s: " + file_text(m_log);
            unmount();
            return;
        }
        std::this_thread::sleep_for(poll_step);
    }
    m_mounted = true;
}

FaultFsMount::~FaultFsMount() { unmount(); }

void FaultFsMount::unmount()
{
    if (m_mounted || m_program > 0) {
        // Whatever still holds a file open, the mount point is let go.
        if (::umount2(m_point.c_str(), 0) != 0 && ::umount2(m_point.c_str(), MNT_DETACH) != 0) {
            auto command = "fusermount3 -u -z '" + m_point.string() + "' 2>/dev/null";
            (void)std::system(command.c_str());
        }
        m_mounted = false;
    }
    if (m_program > 0) {
        // Unmounted, the program ends by itself; a program that hangs is stopped.
        if (!reap(m_program, exit_wait)) {
            ::kill(m_program, SIGKILL);
            reap(m_program, exit_wait);
        }
        m_program = -1;
    }
}

void FaultFsMount::fail(std::string_view operation, std::string_view pattern, std::string_view error)
{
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
