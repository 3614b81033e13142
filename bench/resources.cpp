// The resources of a large folder through the automation endpoint: the real
// program, started headless on a folder of 100,000 entries, answers
// `resources` in pieces of 1,000 and then whole. Times are printed as ratios
// against a plain readdir + fstatat loop over the same folder in the same
// run; memory as the growth of the program's resident set over what it held
// with the folder listed (peak while answering, and what is left after).
//
//   bench/resources [entries] [piece]

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::filesystem::path build_folder()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

int connect_to(std::filesystem::path const& socket_path)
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

std::string ask(int fd, std::string const& request)
{
    std::string line = request + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return {};
    std::string answer;
    std::vector<char> buffer(1 << 20);
    while (answer.empty() || answer.back() != '\n') {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        answer.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return answer;
}

// A field of /proc/<pid>/status in kB.
long status_kb(pid_t pid, char const* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.starts_with(prefix))
            return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

// Resets the peak resident set so that the next peak is the next request's.
void reset_peak(pid_t pid) { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5"; }

// The baseline: what any listing of the folder must at least pay.
double readdir_seconds(std::filesystem::path const& folder)
{
    auto start = Clock::now();
    DIR* dir = opendir(folder.c_str());
    std::size_t count = 0;
    while (auto* entry = readdir(dir)) {
        struct stat info { };
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            ++count;
    }
    closedir(dir);
    return count > 0 ? seconds_since(start) : -1;
}

std::size_t count_of(std::string const& answer, std::string const& needle)
{
    std::size_t count = 0;
    for (auto at = answer.find(needle); at != std::string::npos; at = answer.find(needle, at + needle.size()))
        ++count;
    return count;
}

}

int main(int argc, char** argv)
{
    std::size_t entries = argc > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) : 100'000;
    std::size_t piece = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 1000;

    char pattern[] = "/tmp/kesu-files-bench-resources-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::filesystem::path scratch = pattern;
    auto folder = scratch / "full";
    std::filesystem::create_directories(folder);
    static char const* const extensions[] = { ".txt", ".pdf", ".jpg", ".tar.gz", ".odt", "" };
    for (std::size_t i = 0; i < entries; ++i) {
        auto name = "Document " + std::to_string(i) + extensions[i % 6];
        int fd = open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            close(fd);
    }

    auto socket_path = scratch / "automation.sock";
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
    char* child_argv[] = { program.data(), folder_text.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, child_argv, env.data()) != 0) {
        std::perror("posix_spawn");
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);

    int fd = -1;
    for (auto started = Clock::now(); fd < 0 && Clock::now() - started < std::chrono::seconds(30);) {
        fd = connect_to(socket_path);
        if (fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = 0;
    bool ok = fd >= 0 && ask(fd, R"({"op":"wait_idle","timeout":120000})").find("\"ok\":true") != std::string::npos;
    double baseline = readdir_seconds(folder);
    // One small request first, so the baseline memory is that of a program
    // that has answered a request.
    ok = ok && ask(fd, R"({"op":"resources","offset":0,"limit":1})").find("\"total\":") != std::string::npos;
    long listed_kb = status_kb(pid, "VmRSS");

    // In pieces.
    reset_peak(pid);
    auto start = Clock::now();
    std::size_t read = 0;
    for (std::size_t offset = 0; ok; offset += piece) {
        auto answer = ask(fd,
            R"({"op":"resources","offset":)" + std::to_string(offset) + R"(,"limit":)" + std::to_string(piece) + "}");
        ok = answer.find("\"ok\":true") != std::string::npos;
        read += count_of(answer, R"("kind":"files.entry")");
        auto total_at = answer.rfind("\"total\":");
        if (total_at == std::string::npos || offset + piece >= std::strtoul(answer.c_str() + total_at + 8, nullptr, 10))
            break;
    }
    double paged = seconds_since(start);
    long paged_peak_kb = status_kb(pid, "VmHWM");
    long paged_after_kb = status_kb(pid, "VmRSS");
    ok = ok && read == entries;

    // Whole.
    reset_peak(pid);
    start = Clock::now();
    auto whole_answer = ask(fd, R"({"op":"resources"})");
    double whole = seconds_since(start);
    long whole_peak_kb = status_kb(pid, "VmHWM");
    std::size_t whole_bytes = whole_answer.size();
    bool whole_ok = count_of(whole_answer, R"("kind":"files.entry")") == entries;
    whole_answer = {};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long whole_after_kb = status_kb(pid, "VmRSS");

    if (fd >= 0) {
        ask(fd, R"({"op":"quit"})");
        close(fd);
    }
    waitpid(pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (!ok || !whole_ok || baseline <= 0) {
        std::fprintf(stderr, "resources: the program did not answer every entry (read %zu of %zu)\n", read, entries);
        return 1;
    }

    std::printf("resources of %zu entries (headless), baseline readdir+fstatat %.1f ms\n", entries, baseline * 1e3);
    std::printf("  in pieces of %zu   %7.1f ms  ratio %6.1fx  peak +%ld MB, after +%ld MB\n", piece, paged * 1e3,
        paged / baseline, (paged_peak_kb - listed_kb) / 1024, (paged_after_kb - listed_kb) / 1024);
    std::printf("  whole (%zu MB)     %7.1f ms  ratio %6.1fx  peak +%ld MB, after +%ld MB\n", whole_bytes >> 20,
        whole * 1e3, whole / baseline, (whole_peak_kb - listed_kb) / 1024, (whole_after_kb - listed_kb) / 1024);
    std::printf("  goal: in pieces under 1000 ms and under +100 MB, memory back afterwards\n");
    return 0;
}
