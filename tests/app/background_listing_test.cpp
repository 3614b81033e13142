// Folders read on a worker: the window keeps drawing while a folder is read,
// the result lands in one step, a newer read wins over an older one, and a
// periodic re-read of an unchanged folder replaces nothing.

#include "app/command.h"
#include "app/file_explorer_widget.h"
#include "app/navigation.h"
#include "support/explorer_environment.h"
#include "support/fuse_program.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using files::app::FileExplorerWidget;

namespace {

std::vector<std::string> names(FileExplorerWidget const& explorer)
{
    std::vector<std::string> out;
    for (auto const& entry : explorer.state().location.entries)
        out.push_back(entry.name);
    return out;
}

void sync(FileExplorerWidget& explorer) { explorer.sync(ui::FrameContext { ui::Clock::now(), 1.0, false }); }

// Synchronises as the host does until no read is running.
void settle(FileExplorerWidget& explorer)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        sync(explorer);
        if (!explorer.state().location.loading && !explorer.state().location.listing)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    FAIL() << "the read never finished";
}

// Starts the periodic re-read at the next synchronisation.
void refresh_now(FileExplorerWidget& explorer)
{
    explorer.mutable_state().location.next_refresh_at = ui::Clock::now() - std::chrono::seconds(1);
    sync(explorer);
}

struct Fixture {
    test_support::TempDir dir;
    fs::path small = dir.make_folder("small");
    fs::path big = dir.make_folder("big");
    std::unique_ptr<FileExplorerWidget> explorer;

    explicit Fixture(std::size_t big_entries = 3000)
    {
        dir.write("small/b.txt", "bb");
        dir.write("small/a.txt", "a");
        for (std::size_t i = 0; i < big_entries; ++i)
            dir.write("big/item " + std::to_string(i), "");
        auto environment = test_support::explorer_environment(dir, small);
        environment.background_listing = true;
        explorer = std::make_unique<FileExplorerWidget>(environment);
        settle(*explorer);
    }
};

}

TEST(BackgroundListing, ALoadShowsLoadingThenLandsInOneStep)
{
    Fixture f;
    EXPECT_EQ(names(*f.explorer), (std::vector<std::string> { "a.txt", "b.txt" }));

    f.explorer->navigate(f.big);
    // The call returns while the worker reads: the old listing is gone, the
    // new location is shown as loading.
    EXPECT_TRUE(f.explorer->state().location.loading);
    EXPECT_TRUE(f.explorer->state().location.entries.empty());
    EXPECT_EQ(f.explorer->state().location.current_path, f.big);

    settle(*f.explorer);
    EXPECT_FALSE(f.explorer->state().location.load_error);
    ASSERT_EQ(f.explorer->state().location.entries.size(), 3000u);
    EXPECT_EQ(f.explorer->state().location.entries.front().name, "item 0");
    // The next re-read counts from the end of the load.
    EXPECT_GT(f.explorer->state().location.next_refresh_at, ui::Clock::now() + std::chrono::seconds(1));

    // Going up selects the folder just left once its parent is listed.
    f.explorer->up();
    settle(*f.explorer);
    ASSERT_TRUE(f.explorer->state().selection.primary());
    EXPECT_EQ(f.explorer->state().location.entries[*f.explorer->state().selection.primary()].name, "big");
}

TEST(BackgroundListing, ANewerLoadWinsOverAnOlderOne)
{
    Fixture f(20000);
    f.explorer->navigate(f.big);
    f.explorer->navigate(f.small);
    settle(*f.explorer);
    EXPECT_EQ(f.explorer->state().location.current_path, f.small);
    EXPECT_EQ(names(*f.explorer), (std::vector<std::string> { "a.txt", "b.txt" }));
    // Whatever the stopped read produced never lands.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sync(*f.explorer);
    EXPECT_EQ(names(*f.explorer), (std::vector<std::string> { "a.txt", "b.txt" }));

    // A failing load shows why, as an inline one does.
    f.explorer->navigate(f.dir / "missing");
    settle(*f.explorer);
    EXPECT_TRUE(f.explorer->state().location.load_error);
}

TEST(BackgroundListing, AnUnchangedRereadReplacesNothingAndAChangedOneKeepsTheSelection)
{
    Fixture f;
    auto& state = f.explorer->mutable_state();
    state.selection.select_only(1); // b.txt
    auto const* storage = state.location.entries.data();
    auto const serial = state.location.listing_serial;

    refresh_now(*f.explorer);
    ASSERT_TRUE(state.location.listing) << "the re-read runs on a worker";
    settle(*f.explorer);
    EXPECT_EQ(state.location.entries.data(), storage);
    EXPECT_EQ(state.location.listing_serial, serial);

    f.dir.write("small/0 first.txt", "");
    refresh_now(*f.explorer);
    settle(*f.explorer);
    EXPECT_EQ(names(*f.explorer), (std::vector<std::string> { "0 first.txt", "a.txt", "b.txt" }));
    ASSERT_TRUE(state.selection.primary());
    EXPECT_EQ(state.location.entries[*state.selection.primary()].name, "b.txt");
}

// A sort while a re-read runs must not let the re-read's older order land;
// the change it found still shows, in the new order.
TEST(BackgroundListing, ASortWhileARereadRunsKeepsTheNewOrder)
{
    Fixture f;
    f.dir.write("small/c.txt", "longest of all");
    refresh_now(*f.explorer);
    ASSERT_TRUE(f.explorer->state().location.listing);
    files::app::set_sort_key(f.explorer->mutable_state(), files::model::SortKey::Size);
    files::app::set_sort_descending(f.explorer->mutable_state(), true);
    settle(*f.explorer);
    // The dropped re-read asks for another at once.
    sync(*f.explorer);
    settle(*f.explorer);
    EXPECT_EQ(names(*f.explorer), (std::vector<std::string> { "c.txt", "b.txt", "a.txt" }));
}

// In a large folder a command's re-read runs on the worker too; the window
// counts as busy until it lands, and what the command made is then selected
// with its rename editor open.
TEST(BackgroundListing, ACommandsRereadOfALargeFolderRunsOnTheWorker)
{
    Fixture f(files::app::command_reread_in_background_from);
    f.explorer->navigate(f.big);
    settle(*f.explorer);

    ASSERT_TRUE(f.explorer->run(files::app::cmd::NewFolder { "Made here" }).result.has_value());
    ASSERT_TRUE(f.explorer->state().location.listing);
    EXPECT_TRUE(f.explorer->needs_animation_frame());
    settle(*f.explorer);
    EXPECT_FALSE(f.explorer->needs_animation_frame());
    auto const& state = f.explorer->state();
    ASSERT_EQ(state.location.entries.size(), files::app::command_reread_in_background_from + 1);
    ASSERT_TRUE(state.selection.primary());
    EXPECT_EQ(state.location.entries[*state.selection.primary()].name, "Made here");
    ASSERT_TRUE(state.rename);
    EXPECT_EQ(state.rename->target, f.big / "Made here");

    // A small folder is read at once, as before.
    f.explorer->navigate(f.small);
    settle(*f.explorer);
    ASSERT_TRUE(f.explorer->run(files::app::cmd::NewFolder { "Also here" }).result.has_value());
    EXPECT_FALSE(f.explorer->state().location.listing);
    EXPECT_EQ(f.explorer->state().location.entries.front().name, "Also here");
}

// What the synchronising file system projects can change without any status
// changing; the periodic re-read of a workspace folder still shows it.
TEST(BackgroundListing, AWorkspaceFolderShowsAProjectedChangeThatMovesNoStatus)
{
    if (auto why = test_support::fuse_unavailable())
        GTEST_SKIP() << *why;
    test_support::TempDir dir;
    nlohmann::json const state { { "files", { { "/notes.txt", { { "sync", "local" } } } } } };
    test_support::WorkspaceSim sim(dir / "workspace", state);
    if (!sim.failure().empty())
        GTEST_SKIP() << sim.failure();
    std::ofstream(sim.backing() / "notes.txt") << "notes";

    auto environment = test_support::explorer_environment(dir, sim.root());
    environment.workspace_roots = { sim.root() };
    environment.background_listing = true;
    FileExplorerWidget explorer(environment);
    settle(explorer);
    auto sync_of = [&] { return explorer.state().location.entries.at(0).workspace().sync; };
    ASSERT_EQ(explorer.state().location.entries.size(), 1u);
    EXPECT_EQ(sync_of(), files::model::SyncState::Local);

    struct stat before { };
    ASSERT_EQ(::stat((sim.root() / "notes.txt").c_str(), &before), 0);
    ASSERT_EQ(sim.command(R"(set-file /notes.txt {"sync":"projected"})"), "ok");
    struct stat after { };
    ASSERT_EQ(::stat((sim.root() / "notes.txt").c_str(), &after), 0);
    ASSERT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the change must move no status to show the fault";

    refresh_now(explorer);
    settle(explorer);
    EXPECT_EQ(sync_of(), files::model::SyncState::Projected);
}
