// The explorer's side of the desktop's search: the records of a simulated
// workspace root published at start, revealed through `files.reveal-record`,
// and the places provider following the favourites.

#include "app/command.h"
#include "app/file_explorer_widget.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

// Three records: budget and notes in /Plans and moved at the root; their ids differ only in the
// last digit.
std::string const budget_id = "0b000000-0000-4000-8000-000000000001";
std::string const notes_id = "0b000000-0000-4000-8000-000000000002";
std::string const moved_id = "0b000000-0000-4000-8000-000000000003";

class ExplorerRecordSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = test_support::fuse_unavailable())
            GTEST_SKIP() << *why;
        // The state has no "record_index" entry, unlike the endpoint test's workspaces, and the
        // test below expects the whole index to be read at start.
        m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace",
            Json { { "files",
                { { "/Plans/budget.ods", { { "record_id", budget_id } } },
                    { "/Plans/notes.txt", { { "record_id", notes_id } } },
                    { "/moved.txt", { { "record_id", moved_id } } } } } });
        if (!m_sim->failure().empty())
            GTEST_SKIP() << m_sim->failure();
        // The explorer lists the backing folder, so each file named in the state is also written
        // there.
        std::filesystem::create_directories(m_sim->backing() / "Plans");
        for (char const* name : { "Plans/budget.ods", "Plans/notes.txt", "moved.txt" })
            std::ofstream(m_sim->backing() / name) << "x";
        // The explorer is built only after the files exist, so its first read sees them; it starts
        // at the workspace root, and its configuration goes under the temporary folder.
        files::app::ExplorerEnvironment environment;
        environment.start_location = m_sim->root();
        environment.workspace_roots = { m_sim->root() };
        environment.config_folder = m_dir / "config";
        m_explorer = std::make_unique<files::app::FileExplorerWidget>(environment);
    }

    // Linear search over the explorer's providers by id, or nullptr when none matches.
    std::shared_ptr<ui::SearchProvider const> provider(std::string const& id) const
    {
        for (auto const& provider : m_explorer->search_providers())
            if (provider->id() == id)
                return provider;
        return nullptr;
    }

    // Invokes files.reveal-record with kind 2. The payload is JSON text, so a bare id has to be
    // quoted, as the second reveal below shows.
    ui::InvokeResult reveal(std::string const& payload)
    {
        return m_explorer->invoke(ui::ActionInvocation { "files.reveal-record", 2, payload, {} });
    }

    // Maps the selection's indices to entry names of the current location, in the order the
    // selection gives them.
    std::vector<std::string> selected_names() const
    {
        std::vector<std::string> names;
        auto const& state = m_explorer->state();
        for (auto index : state.selection.selected())
            names.push_back(state.location.entries[index].name);
        return names;
    }

    test_support::TempDir m_dir;
    std::unique_ptr<test_support::WorkspaceSim> m_sim;
    std::unique_ptr<files::app::FileExplorerWidget> m_explorer;
};

TEST_F(ExplorerRecordSearch, RevealsARecordInItsFolderAndInTheCurrentOne)
{
    auto const& state = m_explorer->state();
    auto records = provider("records");
    ASSERT_NE(records, nullptr);
    // All three records of the simulator's state are indexed.
    EXPECT_EQ(records->stats().entries, 3u);
    EXPECT_FALSE(m_explorer->needs_idle_sync()) << "a version 1 index is read in one step";

    // Activating the result answers the reveal action, which the desktop
    // then invokes.
    auto found = records->search("notes");
    ASSERT_EQ(found.size(), 1u);
    // The result's resource carries a reveal action, and its payload is passed to the explorer the
    // way the desktop would.
    auto resource = records->activate(found[0].id, "reveal");
    ASSERT_TRUE(resource);
    auto const* action = resource->find_action("reveal");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(reveal(*action->payload()).is_handled());
    EXPECT_EQ(state.location.current_path, m_sim->root() / "Plans");
    // Going from the root to Plans leaves the root as the only back entry.
    EXPECT_EQ(state.location.back_list, std::vector<std::filesystem::path> { m_sim->root() });
    EXPECT_EQ(selected_names(), std::vector<std::string> { "notes.txt" });

    // A record of the folder shown only changes the selection.
    auto reads = state.location.reads;
    EXPECT_TRUE(reveal("\"" + budget_id + "\"").is_handled());
    EXPECT_EQ(state.location.current_path, m_sim->root() / "Plans");
    EXPECT_EQ(state.location.back_list.size(), 1u);
    EXPECT_EQ(state.location.reads, reads);
    EXPECT_EQ(selected_names(), std::vector<std::string> { "budget.ods" });

    // Refusals leave the location and the selection alone.
    EXPECT_EQ(m_sim->command("hide-attribute /moved.txt user.kesu.record-id"), "ok");
    // One row per refusal: text that is no record id, an id absent from the index, and the hidden
    // record's id.
    for (auto const& [payload, text] : std::vector<std::pair<std::string, std::string>> {
             { "\"abc\"", "invalid collaborative record id" },
             { "\"0b000000-0000-4000-8000-0000000000ff\"", "collaborative record is not indexed yet" },
             { "\"" + moved_id + "\"", "collaborative record is no longer available" },
         }) {
        auto result = reveal(payload);
        EXPECT_EQ(result.failure, text) << payload;
        EXPECT_EQ(state.location.current_path, m_sim->root() / "Plans");
        EXPECT_EQ(selected_names(), std::vector<std::string> { "budget.ods" });
    }
}

TEST_F(ExplorerRecordSearch, AnIncompleteIndexShowsTheRefreshNotice)
{
    // An index that marks itself truncated and has no records.
    Json truncated { { "schema_version", 1 }, { "truncated", true }, { "records", Json::array() } };
    // The simulator command takes the attribute value as hex digits, two per byte of the JSON
    // text.
    std::string hex;
    for (unsigned char c : truncated.dump())
        hex += fmt::format("{:02x}", c);
    EXPECT_EQ(m_sim->command("attribute / user.kesu.record-index " + hex), "ok");
    // The watcher notices at the next re-read, and the step of the same pass
    // starts over.
    auto const& state = m_explorer->state();
    // A sync at next_refresh_at is due for the next re-read, where the watcher sees the changed
    // attribute.
    m_explorer->sync(ui::FrameContext { state.location.next_refresh_at });
    // The incomplete index shows the refresh notice, leaves no idle step pending and leaves the
    // records provider empty.
    EXPECT_EQ(state.presentation.notice, "Collaborative search needs a refresh to continue.");
    EXPECT_FALSE(m_explorer->needs_idle_sync());
    EXPECT_EQ(provider("records")->stats().entries, 0u);
}

TEST_F(ExplorerRecordSearch, PlacesFollowTheFavourites)
{
    // The places provider finds nothing for Plans before it is a favourite; afterwards the
    // lowercase "plans" finds it, so the match ignores case.
    auto places = provider("places");
    ASSERT_NE(places, nullptr);
    EXPECT_TRUE(places->search("Plans").empty());
    (void)m_explorer->run(files::app::cmd::AddFavourite { m_sim->root() / "Plans" });
    auto found = places->search("plans");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].subtitle, (m_sim->root() / "Plans").string());
    // Activating the place answers a resource whose "open" action runs files.open.
    auto resource = places->activate(found[0].id, "open");
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->find_action("open")->action_id(), "files.open");
}

}
