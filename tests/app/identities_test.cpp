// The explorer holds the people the user trusts and reads them again on the
// folder re-read timer, replacing its list only when the directory changed.

#include "app/file_explorer_widget.h"
#include "support/explorer_environment.h"
#include "support/identity_fixtures.h"
#include "support/temp_dir.h"

#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace files::collaboration::testing;

namespace {

// Puts the refresh time one second in the past, so the next sync performs the timed re-read.
void refresh(files::app::FileExplorerWidget& explorer)
{
    explorer.mutable_state().location.next_refresh_at = ui::Clock::now() - std::chrono::seconds(1);
    explorer.sync(ui::FrameContext { ui::Clock::now(), 1.0, false });
}

// Display names in the order the explorer holds them.
std::vector<std::string> names(files::app::FileExplorerWidget const& explorer)
{
    std::vector<std::string> out;
    for (auto const& person : explorer.state().features.identities)
        out.push_back(person.display_name);
    return out;
}

}

TEST(ExplorerIdentities, ReadAtStartAndAgainWhenTheDirectoryChanges)
{
    test_support::TempDir dir;
    auto const file = dir / "trusted.json";
    auto const alice = key_pair(1).public_key;
    auto const bob = key_pair(2).public_key;
    // The directory starts with alice alone.
    std::ofstream(file) << directory(1, { person_v1(alice, "alice") }).dump();

    auto environment = test_support::explorer_environment(dir, dir.path());
    environment.trusted_identities_file = file;
    files::app::FileExplorerWidget explorer(environment);
    EXPECT_EQ(names(explorer), (std::vector<std::string> { "alice" }));

    // The list's buffer address is kept; the same address after a refresh shows the list was not
    // replaced.
    auto const* held = explorer.state().features.identities.data();
    refresh(explorer);
    EXPECT_EQ(explorer.state().features.identities.data(), held) << "an unchanged directory replaces nothing";

    std::ofstream(file) << directory(1, { person_v1(alice, "alice"), person_v1(bob, "Bob") }).dump();
    // redraw is cleared first, so the later check proves the changed directory asked for a redraw.
    explorer.mutable_state().presentation.redraw = false;
    refresh(explorer);
    EXPECT_EQ(names(explorer), (std::vector<std::string> { "alice", "Bob" }));
    EXPECT_TRUE(explorer.state().presentation.redraw);

    // Unparseable contents replace the list with an empty one instead of keeping the last good
    // one.
    std::ofstream(file) << "{ not a directory";
    refresh(explorer);
    EXPECT_TRUE(names(explorer).empty()) << "a directory that cannot be read holds nobody";
}

TEST(ExplorerIdentities, NoDirectoryHoldsNobody)
{
    test_support::TempDir dir;
    files::app::FileExplorerWidget explorer(test_support::explorer_environment(dir, dir.path()));
    refresh(explorer);
    EXPECT_TRUE(names(explorer).empty());
}
