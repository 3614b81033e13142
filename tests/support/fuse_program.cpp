/*
 * Runs a FUSE program as a child process and manages its mount. The constructor creates the mount
 * point, enters a private mount namespace once per process, then forks and execs. It polls statfs
 * until the mount shows the FUSE type, the child exits, or 10 s pass; failures go into failure()
 * instead of throwing. stop() unmounts, trying a normal unmount, then a lazy detach, then
 * fusermount3. It then reaps the child, killing it if it does not end within 5 s.
 */
#include "support/fuse_program.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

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
        // The static makes this run once; if unshare or the remount fails, the result is ignored
        // and mounts go to the namespace already in use. Marking / recursively private keeps the
        // test's mounts from propagating outward.
        static bool const entered
            = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        (void)entered;
    }

    bool is_fuse_mount(fs::path const& point)
    {
        struct statfs status { };
        // The mount counts as ready only when the file system type statfs reports at that path
        // equals the FUSE magic constant.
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
            // ECHILD means the child has already been reaped, so it counts as ended.
            if (ended == child || (ended < 0 && errno == ECHILD))
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(poll_step);
        }
    }

}

FuseProgram::FuseProgram(std::vector<std::string> arguments, fs::path mount_point, fs::path log)
    : m_point(std::move(mount_point))
    , m_log(std::move(log))
{
    fs::create_directories(m_point);
    enter_private_mount_namespace();

    // Everything the child needs is made before it is forked.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string const cannot_run = "cannot run " + arguments.front() + "\n";
    // O_CLOEXEC closes the original descriptor on exec, while the dup2 copy on stderr has no
    // close-on-exec flag and stays open.
    int log_fd = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t const parent = ::getpid();
    m_program = ::fork();
    if (m_program == 0) {
        // The file system ends with the test process, whatever ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent already exited before prctl took effect, the death signal would never
        // arrive, so the child gives up.
        if (::getppid() != parent)
            ::_exit(1);
        if (log_fd >= 0)
            ::dup2(log_fd, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        (void)::write(STDERR_FILENO, cannot_run.data(), cannot_run.size());
        ::_exit(127);
    }
    if (log_fd >= 0)
        ::close(log_fd);
    if (m_program < 0) {
        m_failure = std::string("cannot start ") + arguments.front() + ": " + std::strerror(errno);
        return;
    }
    auto const until = std::chrono::steady_clock::now() + mount_wait;
    while (!is_fuse_mount(m_point)) {
        int status = 0;
        // The child ended without mounting; m_program becomes -1 so stop() neither unmounts nor
        // waits for it.
        if (::waitpid(m_program, &status, WNOHANG) == m_program) {
            m_program = -1;
            m_failure = arguments.front() + " could not mount a FUSE file system here: " + file_text(m_log);
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            m_failure = arguments.front() + " did not mount within 10 s: " + file_text(m_log);
            // stop() also tries to unmount here, since m_program is still positive.
            stop();
            return;
        }
        std::this_thread::sleep_for(poll_step);
    }
    m_mounted = true;
}

void FuseProgram::stop()
{
    // Unmounting is also tried when the program runs but the mount was never confirmed.
    if (m_mounted || m_program > 0) {
        // Whatever still holds a file open, the mount point is let go.
        if (::umount2(m_point.c_str(), 0) != 0 && ::umount2(m_point.c_str(), MNT_DETACH) != 0) {
            auto command = "fusermount3 -u -z '" + m_point.string() + "' 2>/dev/null";
            (void)std::system(command.c_str());
        }
        m_mounted = false;
    }
    // An unmounted program normally exits by itself; SIGKILL is sent only if it has not ended
    // within 5 s.
    if (m_program > 0) {
        // Unmounted, the program ends by itself; a program that hangs is stopped.
        if (!reap(m_program, exit_wait)) {
            ::kill(m_program, SIGKILL);
            reap(m_program, exit_wait);
        }
        m_program = -1;
    }
}

std::optional<std::string> fuse_unavailable()
{
    // Read and write access to /dev/fuse is what a FUSE mount needs; errno from access explains
    // why it is unusable.
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return std::string("/dev/fuse is missing or not usable here: ") + std::strerror(errno);
    return std::nullopt;
}

}
