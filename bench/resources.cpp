// The resources of a large folder through the automation endpoint: the real
// program, started headless on a folder of 100,000 entries, answers
// `resources` in pieces of 1,000 and then whole. Times are printed as ratios
// against a plain readdir + fstatat loop over the same folder in the same
// run; memory as the growth of the program's resident set over what it held
// with the folder listed (peak while answering, and what is left after);
// and how long another client waited at most while the whole list was
// written.
//
//   bench/resources [entries] [piece]

#include "program_client.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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

// The user and system time of a process, in seconds: fields 14 and 15 of
// its stat line, counted with the state after the command name (which is in
// parentheses and may hold spaces) as field 3.
double cpu_seconds(pid_t pid)
{
    std::string text;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), text);
    auto at = text.rfind(") ");
    if (at == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    for (std::size_t start = at + 2; start < text.size();) {
        auto end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 13)
        return 0;
    auto ticks = std::stoull(fields[14 - 3]) + std::stoull(fields[15 - 3]);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One measured reading of the list: its time, the program's CPU time and
// resident memory (peak while answering, after), and whether every entry
// came.
struct Reading {
    double seconds { 0 };
    double cpu { 0 };
    long peak_kb { 0 };
    long after_kb { 0 };
    std::size_t bytes { 0 };
    double longest_wait { 0 };
    std::size_t probes { 0 };
    bool complete { false };
};

Reading read_in_pieces(int fd, pid_t pid, std::size_t piece, std::size_t entries)
{
    Reading reading;
    reset_peak(pid);
    double const cpu_start = cpu_seconds(pid);
    auto start = Clock::now();
    std::size_t read = 0;
    bool ok = true;
    for (std::size_t offset = 0; ok; offset += piece) {
        auto answer = bench::ask(fd,
            R"({"op":"resources","offset":)" + std::to_string(offset) + R"(,"limit":)" + std::to_string(piece) + "}");
        ok = answer.find("\"ok\":true") != std::string::npos;
        read += count_of(answer, R"("kind":"files.entry")");
        reading.bytes += answer.size();
        auto total_at = answer.rfind("\"total\":");
        if (total_at == std::string::npos || offset + piece >= std::strtoul(answer.c_str() + total_at + 8, nullptr, 10))
            break;
    }
    reading.seconds = seconds_since(start);
    reading.cpu = cpu_seconds(pid) - cpu_start;
    reading.peak_kb = bench::status_kilobytes(pid, "VmHWM");
    reading.after_kb = bench::status_kilobytes(pid, "VmRSS");
    reading.complete = ok && read == entries;
    return reading;
}

// The whole list in one answer. Meanwhile another client asks for the
// window title every few milliseconds: the longest wait for its answer is
// the longest the interface thread was kept from anything else.
Reading read_whole(int fd, pid_t pid, std::filesystem::path const& socket_path, std::size_t entries)
{
    Reading reading;
    int other = bench::connect_to(socket_path);
    std::atomic<bool> done { false };
    std::thread probe([&] {
        while (other >= 0 && !done.load()) {
            auto asked = Clock::now();
            if (bench::ask(other, R"({"op":"title"})").empty())
                break;
            reading.longest_wait = std::max(reading.longest_wait, seconds_since(asked));
            ++reading.probes;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    reset_peak(pid);
    double const cpu_start = cpu_seconds(pid);
    auto start = Clock::now();
    auto answer = bench::ask(fd, R"({"op":"resources"})");
    reading.seconds = seconds_since(start);
    reading.cpu = cpu_seconds(pid) - cpu_start;
    reading.peak_kb = bench::status_kilobytes(pid, "VmHWM");
    done = true;
    probe.join();
    if (other >= 0)
        close(other);
    reading.bytes = answer.size();
    reading.complete = count_of(answer, R"("kind":"files.entry")") == entries;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reading.after_kb = bench::status_kilobytes(pid, "VmRSS");
    return reading;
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

    // Removed once the program has ended.
    struct RemovedAtEnd {
        std::filesystem::path folder;
        ~RemovedAtEnd()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } const removed_at_end { scratch };
    bench::Program program(scratch, folder);
    int const fd = program.fd();
    pid_t const pid = program.pid();
    auto const& socket_path = program.socket_path();
    bool ok = program.connected()
        && program.ask(R"({"op":"wait_idle","timeout":120000})").find("\"ok\":true") != std::string::npos;
    // The explorer reads a folder again a moment after showing it; that
    // re-read is the listing's cost, not the answer's, so it is let pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ok = ok && program.ask(R"({"op":"wait_idle","timeout":120000})").find("\"ok\":true") != std::string::npos;
    // One whole answer first, unmeasured: the memory the re-read left in the
    // heap is given back with it, so that what is measured next is the
    // answers' own.
    ok = ok && read_whole(fd, pid, socket_path, entries).complete;
    long const listed_kb = bench::status_kilobytes(pid, "VmRSS");

    constexpr int rounds = 3;
    std::vector<double> baselines;
    std::vector<Reading> paged;
    std::vector<Reading> whole;
    for (int round = 0; ok && round < rounds; ++round) {
        baselines.push_back(readdir_seconds(folder));
        paged.push_back(read_in_pieces(fd, pid, piece, entries));
        whole.push_back(read_whole(fd, pid, socket_path, entries));
        ok = paged.back().complete && whole.back().complete && baselines.back() > 0;
    }

    if (!ok) {
        std::fprintf(stderr, "resources: the program did not answer every entry\n");
        return 1;
    }

    double const baseline = median(baselines);
    std::printf("resources of %zu entries (headless), baseline readdir+fstatat %.1f ms; medians of %d rounds\n",
        entries, baseline * 1e3, rounds);
    auto report = [&](char const* name, std::vector<Reading> const& readings) {
        std::vector<double> seconds;
        std::vector<double> ratios;
        std::vector<double> cpu;
        long peak = 0;
        long after = 0;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            seconds.push_back(readings[i].seconds);
            ratios.push_back(readings[i].seconds / baselines[i]);
            cpu.push_back(readings[i].cpu);
            peak = std::max(peak, readings[i].peak_kb - listed_kb);
            after = std::max(after, readings[i].after_kb - listed_kb);
        }
        std::printf("  %-18s %4zu MB %7.1f ms  ratio %5.1fx  program cpu %6.1f ms  peak +%ld MB, after +%ld MB\n", name,
            readings.front().bytes >> 20, median(seconds) * 1e3, median(ratios), median(cpu) * 1e3, peak / 1024,
            after / 1024);
    };
    report(("in pieces of " + std::to_string(piece)).c_str(), paged);
    report("whole", whole);
    double longest_wait = 0;
    std::size_t probes = 0;
    for (auto const& reading : whole) {
        longest_wait = std::max(longest_wait, reading.longest_wait);
        probes += reading.probes;
    }
    std::printf(
        "  another client's longest wait during a whole answer: %.1f ms (%zu requests)\n", longest_wait * 1e3, probes);
    std::printf("  goal: whole and in pieces under 1000 ms and under +100 MB, memory back afterwards\n");
    return 0;
}
