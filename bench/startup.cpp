// Start-up to the first frame: the real program, started headless on a
// folder of 1,000 entries, against the same program on an empty folder in
// the same run (runs alternate, so both see the same machine).
//
// "First frame" is the moment the endpoint answers the first `wait_idle`
// with the folder listed: the process has started, read its state, listed
// the folder, laid out and painted one 1280 x 800 frame, and has nothing
// left to draw. The clock starts just before the process is spawned.
//
//   bench/startup [runs] [entries]

#include "program_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::size_t entries = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 1000;

    char pattern[] = "/tmp/kesu-files-bench-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::filesystem::path scratch = pattern;
    auto empty = scratch / "empty";
    auto full = scratch / "full";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(full);
    static char const* const extensions[] = { ".txt", ".pdf", ".jpg", ".tar.gz", ".odt", "" };
    for (std::size_t i = 0; i < entries; ++i) {
        if (i % 10 == 9) {
            std::filesystem::create_directory(full / ("Folder " + std::to_string(i)));
            continue;
        }
        std::ofstream(full / ("Document " + std::to_string(i) + extensions[i % 6])) << "content " << i;
    }

    // One start each first, so neither case pays for a cold page cache.
    (void)bench::first_frame(scratch, empty, 0);
    (void)bench::first_frame(scratch, full, entries);
    std::vector<double> empty_times, full_times;
    bool all_listed = true;
    for (int i = 0; i < runs; ++i) {
        auto a = bench::first_frame(scratch, empty, 0);
        auto b = bench::first_frame(scratch, full, entries);
        all_listed = all_listed && a.listed && b.listed;
        empty_times.push_back(a.milliseconds);
        full_times.push_back(b.milliseconds);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (!all_listed) {
        std::fprintf(stderr, "startup: a first frame did not show its folder\n");
        return 1;
    }

    double e = median(empty_times);
    double f = median(full_times);
    std::printf("start-up to first frame, median of %d runs (headless, 1280x800)\n", runs);
    std::printf("  empty folder        %7.1f ms (min %.1f, max %.1f)\n", e,
        *std::min_element(empty_times.begin(), empty_times.end()),
        *std::max_element(empty_times.begin(), empty_times.end()));
    std::printf("  %5zu entries       %7.1f ms (min %.1f, max %.1f)\n", entries, f,
        *std::min_element(full_times.begin(), full_times.end()),
        *std::max_element(full_times.begin(), full_times.end()));
    std::printf("  ratio %.2fx, the entries add %.1f ms; goal: under 200 ms\n", f / e, f - e);
    return 0;
}
