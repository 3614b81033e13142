// A very large folder in the real program, started headless: its first frame
// against `ls -l` on the same folder, its peak memory, how long the window
// stops answering while the periodic re-read runs, and how soon it answers a
// navigation away while the folder is still being listed.
//
// Stalls are sampled by asking the endpoint for the window title every 10 ms
// (the endpoint is served between frames on the interface thread, so an
// answer that takes long is a frame that could not be drawn) over two
// periodic re-reads; the worst answer time is reported.
//
//   bench/big_folder [entries] [stall-seconds]
//
// Defaults: 1,000,000 entries and 65 s of sampling (two re-reads, 30 s apart
// at this size, the first of which finds one new item); 0 seconds skips the
// stall sampling.

#include "program_client.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using bench::Clock;

void make_folder(std::filesystem::path const& folder, std::size_t entries)
{
    std::filesystem::create_directories(folder);
    static char const* const extensions[] = { ".txt", ".pdf", ".jpg", ".tar.gz", ".odt", "" };
    for (std::size_t i = 0; i < entries; ++i) {
        auto name = folder / ("Document " + std::to_string(i) + extensions[i % 6]);
        if (i % 100 == 99) {
            mkdir(name.c_str(), 0755);
            continue;
        }
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (i % 3 == 0)
                (void)!write(fd, "content", 7);
            close(fd);
        }
    }
}

double ls_once(std::filesystem::path const& folder)
{
    auto started = Clock::now();
    std::string command = "ls -l '" + folder.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
        return -1;
    return bench::milliseconds_since(started);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    std::size_t const entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    int const stall_seconds = argc > 2 ? std::atoi(argv[2]) : 65;

    char pattern[] = "/tmp/kesu-files-bench-big-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::filesystem::path const scratch = pattern;
    // Alone in its parent, so going up shows a folder of one entry.
    auto const big = scratch / "top" / "big";
    std::printf("making %zu entries ...\n", entries);
    std::fflush(stdout);
    make_folder(big, entries);

    // First frame against ls -l, alternating, after one warm-up of each.
    (void)ls_once(big);
    (void)bench::first_frame(scratch, big, entries);
    std::vector<double> ls_times, frame_times;
    long peak_kb = 0;
    bool listed = true;
    for (int i = 0; i < 3; ++i) {
        ls_times.push_back(ls_once(big));
        auto run = bench::first_frame(scratch, big, entries);
        listed = listed && run.listed;
        frame_times.push_back(run.milliseconds);
        peak_kb = std::max(peak_kb, run.peak_kb);
    }
    double const ls = median(ls_times);
    double const frame = median(frame_times);
    std::printf("first frame of %zu entries: %.0f ms, ls -l %.0f ms, ratio %.2fx%s\n", entries, frame, ls, frame / ls,
        listed ? "" : " (A FIRST FRAME DID NOT SHOW THE FOLDER)");
    std::printf("peak memory at the first frame: %.1f MiB\n", static_cast<double>(peak_kb) / 1024.0);

    // Navigating away while the folder is still listed: from the request to
    // the answer, and until the parent folder is shown.
    {
        bench::Program program(scratch, big);
        // Once the window shows the folder as loading.
        while (program.ask(R"({"op":"snapshot"})").find("\"is_loading\":true") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto asked = Clock::now();
        auto answer = program.ask(R"({"op":"invoke","action_id":"files.folder-command","kind":2,"payload":"\"up\""})");
        double const answered = bench::milliseconds_since(asked);
        (void)program.ask(R"({"op":"wait_idle","timeout":600000})");
        double const shown = bench::milliseconds_since(asked);
        auto snapshot = program.ask(R"({"op":"snapshot"})");
        bool const parent = snapshot.find("\"entry_count\":1,") != std::string::npos;
        std::printf("navigating up while listing: answered in %.1f ms, parent shown after %.1f ms%s\n", answered, shown,
            parent ? "" : " (THE PARENT WAS NOT SHOWN)");
    }

    if (stall_seconds > 0) {
        bench::Program program(scratch, big);
        (void)program.ask(R"({"op":"wait_idle","timeout":600000})");
        long const steady_kb = bench::status_kilobytes(program.pid(), "VmRSS");
        // One new item, so the first re-read finds a change and replaces the
        // listing; the second finds none.
        std::ofstream(big / "A new item.txt") << "new";
        double worst = 0;
        std::size_t samples = 0, over = 0;
        auto const until = Clock::now() + std::chrono::seconds(stall_seconds);
        while (Clock::now() < until) {
            auto asked = Clock::now();
            (void)program.ask(R"({"op":"title"})");
            double const took = bench::milliseconds_since(asked);
            worst = std::max(worst, took);
            ++samples;
            over += took > 16 ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        long const peak = bench::status_kilobytes(program.pid(), "VmHWM");
        std::printf("over %d s of periodic re-reads: worst answer %.1f ms, %zu of %zu samples over 16 ms\n",
            stall_seconds, worst, over, samples);
        std::printf("memory: steady %.1f MiB, peak %.1f MiB (%.2fx)\n", static_cast<double>(steady_kb) / 1024.0,
            static_cast<double>(peak) / 1024.0, static_cast<double>(peak) / static_cast<double>(steady_kb));
    }

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
