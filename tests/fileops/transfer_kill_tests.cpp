// Transfers killed with SIGKILL at every point between their file-system
// steps, in a child process, on one file system and across two. After each
// kill the whole item must be visible at its source or at its destination,
// before anything is put right; then recovery, run as the explorer runs it
// on the folders it lists, must leave no private folder behind.

#include "fileops/detail/transfer_steps.h"
#include "fileops/transfer.h"
#include "fileops/transfer_recovery.h"
#include "support/temp_dir.h"
#include "transfer_test_support.h"

#include <chrono>
#include <csignal>
#include <cstring>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace files::fileops;
using detail::TransferStep;
using transfer_test::snapshot;

struct KillPoint {
    TransferStep step;
    int occurrence;
};

KillPoint g_stop {};
int g_seen = 0;

void stop_here(TransferStep step)
{
    if (step == g_stop.step && ++g_seen == g_stop.occurrence)
        ::raise(SIGKILL);
}

std::string step_name(TransferStep step)
{
    switch (step) {
    case TransferStep::PrivateFolderMade:
        return "private folder made";
    case TransferStep::EntryCopied:
        return "entry copied";
    case TransferStep::EntryRemoved:
        return "entry removed";
    case TransferStep::Copied:
        return "copied";
    case TransferStep::Published:
        return "published";
    case TransferStep::Quarantined:
        return "quarantined";
    case TransferStep::SourceRemoved:
        return "source removed";
    }
    return "?";
}

constexpr TransferStep every_step[]
    = { TransferStep::PrivateFolderMade, TransferStep::EntryCopied, TransferStep::Copied, TransferStep::Published,
          TransferStep::Quarantined, TransferStep::EntryRemoved, TransferStep::SourceRemoved };

std::vector<std::string> visible_names(fs::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& name : transfer_test::names_in(folder)) {
        if (!name.starts_with("."))
            names.push_back(name);
    }
    return names;
}

class TransferKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "same");
        // A mount namespace of the test's own, so the volume is nobody else's.
        fs::create_directories(dir / "other");
        if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
            if (auto mounted = transfer_test::TmpfsMount::create(dir / "other", "256m"))
                m_mount.emplace(std::move(*mounted));
    }

    void make_small(fs::path const& source, bool tree)
    {
        if (!tree) {
            transfer_test::write_file(source, std::string(100000, 'f'), 0640);
            return;
        }
        transfer_test::write_file(source / "a.txt", "alpha", 0640);
        transfer_test::write_file(source / "sub/b.bin", std::string(70000, 'b'), 0755);
        fs::create_symlink("../a.txt", source / "sub/link");
        fs::create_directories(source / "empty");
    }

    void make_large(fs::path const& source, int files)
    {
        for (int i = 0; i < files; ++i) {
            if (i % 500 == 0)
                fs::create_directories(source / ("d" + std::to_string(i / 500)));
            transfer_test::write_file(
                source / ("d" + std::to_string(i / 500)) / ("f" + std::to_string(i) + ".txt"), std::to_string(i), 0644);
        }
    }

    // Runs the transfer in a child killed at `point`. True when it was
    // killed there; false when it finished first.
    bool killed_at(KillPoint point, fs::path const& source, fs::path const& destination, TransferMode mode)
    {
        pid_t pid = ::fork();
        if (pid == 0) {
            g_stop = point;
            g_seen = 0;
            detail::set_transfer_step_hook(stop_here);
            auto result = transfer_item(source, destination, mode, transfer_test::resolver());
            ::_exit(result ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return false;
    }

    // The whole item, as it was, visible at the source or among the visible
    // names of the destination.
    void expect_visible(fs::path const& source, fs::path const& destination,
        std::map<std::string, std::string> const& before, TransferMode mode)
    {
        bool at_source = fs::exists(fs::symlink_status(source)) && snapshot(source) == before;
        bool at_destination = false;
        for (auto const& name : visible_names(destination))
            at_destination = at_destination || snapshot(destination / name) == before;
        EXPECT_TRUE(at_source || at_destination);
        if (mode == TransferMode::Copy) {
            EXPECT_TRUE(at_source);
        }
    }

    // Kills the transfer at each point in turn, or at every occurrence of
    // every step when `points` is empty, and returns how many kills it made.
    int kill_everywhere(std::function<void(fs::path const&)> const& make, fs::path const& destination,
        TransferMode mode, std::vector<KillPoint> points = {})
    {
        auto source = dir / "src" / "item";
        auto reset = [&] {
            for (auto const& folder : { dir / "src", destination }) {
                for (auto const& name : transfer_test::names_in(folder))
                    fs::remove_all(folder / name);
            }
            make(source);
        };
        reset();
        auto const before = snapshot(source);
        int kills = 0;
        auto try_point = [&](KillPoint point) {
            SCOPED_TRACE(step_name(point.step) + " #" + std::to_string(point.occurrence));
            reset();
            bool killed = killed_at(point, source, destination, mode);
            if (killed) {
                ++kills;
                expect_visible(source, destination, before, mode);
                (void)recover_interrupted_transfers(dir / "src", transfer_test::resolver());
                (void)recover_interrupted_transfers(destination, transfer_test::resolver());
                expect_visible(source, destination, before, mode);
            } else {
                // Finished without reaching the point: the item is where it was sent.
                auto names = visible_names(destination);
                EXPECT_EQ(names, (std::vector<std::string> { "item" }));
                if (names.size() == 1) {
                    EXPECT_EQ(snapshot(destination / names[0]), before);
                }
                EXPECT_EQ(fs::exists(fs::symlink_status(source)), mode == TransferMode::Copy);
            }
            EXPECT_FALSE(transfer_test::has_private_folder(dir / "src"));
            EXPECT_FALSE(transfer_test::has_private_folder(destination));
            return killed;
        };
        if (!points.empty()) {
            for (auto const& point : points)
                try_point(point);
            return kills;
        }
        for (auto step : every_step) {
            for (int occurrence = 1; try_point({ step, occurrence }); ++occurrence) { }
        }
        return kills;
    }

    test_support::TempDir dir;
    std::optional<transfer_test::TmpfsMount> m_mount;
};

TEST_F(TransferKill, AFileOrASmallTreeKilledAtEveryStepStaysVisible)
{
    struct Case {
        char const* name;
        bool tree;
        bool across;
        TransferMode mode;
        // Every point between two steps: the private folders, each entry
        // copied and removed inside a tree, the copy whole, published, the
        // source set aside and gone.
        int kills;
    };
    Case const cases[] = {
        { "file moved across", false, true, TransferMode::Move, 6 },
        { "tree moved across", true, true, TransferMode::Move, 16 },
        { "file copied across", false, true, TransferMode::Copy, 3 },
        { "tree copied across", true, true, TransferMode::Copy, 8 },
        // One rename: there is no point to stop at.
        { "file moved within", false, false, TransferMode::Move, 0 },
        { "tree moved within", true, false, TransferMode::Move, 0 },
        { "file copied within", false, false, TransferMode::Copy, 3 },
        { "tree copied within", true, false, TransferMode::Copy, 8 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.across && !m_mount) {
            ADD_FAILURE() << "cannot mount a tmpfs in a mount namespace here: " << std::strerror(errno);
            continue;
        }
        auto destination = c.across ? m_mount->path() : dir / "same";
        int kills = kill_everywhere([&](fs::path const& source) { make_small(source, c.tree); }, destination, c.mode);
        EXPECT_EQ(kills, c.kills);
    }
}

TEST_F(TransferKill, ATreeOfTwentyThousandFilesKilledAtEachStageStaysVisible)
{
    if (!m_mount)
        GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
    constexpr int files = 20000;
    auto started = std::chrono::steady_clock::now();
    std::vector<KillPoint> const points {
        { TransferStep::PrivateFolderMade, 1 },
        { TransferStep::EntryCopied, 1 },
        { TransferStep::EntryCopied, files / 2 },
        { TransferStep::Copied, 1 },
        { TransferStep::Published, 1 },
        { TransferStep::PrivateFolderMade, 2 },
        { TransferStep::Quarantined, 1 },
        { TransferStep::EntryRemoved, files / 2 },
        { TransferStep::SourceRemoved, 1 },
        // Not reached: the move runs to its end.
        { TransferStep::SourceRemoved, 2 },
    };
    auto make = [&](fs::path const& source) { make_large(source, files); };
    EXPECT_EQ(kill_everywhere(make, m_mount->path(), TransferMode::Move, points), 9);
    EXPECT_EQ(kill_everywhere(make, dir / "same", TransferMode::Copy,
                  { { TransferStep::EntryCopied, files / 2 }, { TransferStep::Copied, 1 } }),
        2);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::cout << "20,000-file tree: 11 kills and recoveries in " << seconds << " s\n";
}

}
