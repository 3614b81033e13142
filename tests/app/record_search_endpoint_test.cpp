// The desktop's search through the real program: two simulated workspace
// roots publishing paged record indexes, searched and revealed over the
// automation endpoint.

#include "support/automation_client.h"
#include "support/running_explorer.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

// Builds UUID-shaped text with the root number as the first two hex digits and n as the last
// twelve. For root 1 and n 1000 this gives "01000000-0000-4000-8000-0000000003e8", so the records
// of the two roots never share an id.
std::string record_text(int root, int n) { return fmt::format("{:02x}000000-0000-4000-8000-{:012x}", root, n); }

// `count` records under /docs, and `extra` at the paths given.
Json workspace(int root, int count, std::string const& version, std::vector<std::string> const& extra)
{
    // Maps each path to its record id; the version string goes under "record_index" beside the
    // files.
    Json files = Json::object();
    for (int n = 0; n < count; ++n)
        files[fmt::format("/docs/file-{:03}.txt", n)] = { { "record_id", record_text(root, n) } };
    for (std::size_t i = 0; i < extra.size(); ++i)
        files[extra[i]] = { { "record_id", record_text(root, 1000 + static_cast<int>(i)) } };
    return { { "record_index", version }, { "files", files } };
}

// Records a non-fatal failure when there is no answer or its "ok" is not true. On a transport
// failure it returns an empty Json, so the caller's lookups give nulls instead of stopping the
// test.
Json ask(test_support::AutomationClient& client, Json const& request)
{
    auto answer = client.request(request);
    EXPECT_TRUE(answer) << (answer ? "" : answer.error().text());
    if (answer) {
        EXPECT_TRUE((*answer)["ok"]) << answer->dump();
    }
    return answer ? *answer : Json {};
}

TEST(RecordSearchEndpoint, FindsARecordInEitherRootAndRevealsIt)
{
    if (auto why = test_support::fuse_unavailable())
        GTEST_SKIP() << *why;
    test_support::TempDir dir;
    // The first root holds 40 /docs records and one extra, the second root 35 and one extra.
    test_support::WorkspaceSim first(dir / "first", workspace(1, 40, "v2", { "/Projects/Plans/budget-2027.ods" }));
    test_support::WorkspaceSim second(dir / "second", workspace(2, 35, "v3", { "/Reports/quarterly.pdf" }));
    if (!first.failure().empty() || !second.failure().empty())
        GTEST_SKIP() << first.failure() << second.failure();
    // agenda.txt has no record in the simulator's state, so the Plans folder has two entries and
    // the later reveal has to select the right one.
    std::filesystem::create_directories(first.backing() / "Projects" / "Plans");
    std::ofstream(first.backing() / "Projects" / "Plans" / "budget-2027.ods") << "x";
    std::ofstream(first.backing() / "Projects" / "Plans" / "agenda.txt") << "x";
    auto start = dir.make_folder("start");

    // Both roots are passed as one colon-separated list.
    test_support::RunningExplorer explorer(
        dir, start, "en_US.UTF-8", first.root().string() + ":" + second.root().string());
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();
    // Idle once every page of both roots is read.
    ask(*client, { { "op", "wait_idle" }, { "timeout", 20000 } });

    // "docs file" matches the 40 plus 35 /docs records and neither extra.
    auto everything = ask(*client, { { "op", "search" }, { "query", "docs file" }, { "provider", "records" } });
    EXPECT_EQ(everything["results"].size(), 75u) << "40 records of one root and 35 of the other";

    auto found = ask(*client, { { "op", "search" }, { "query", "budget 2027" }, { "provider", "records" } });
    ASSERT_EQ(found["results"].size(), 1u) << found.dump();
    auto const& result = found["results"][0];
    // The budget file is the first extra of root 1, so its id is record_text(1, 1000).
    auto const budget = record_text(1, 1000);
    EXPECT_EQ(result["title"], "budget-2027.ods");
    EXPECT_EQ(result["id"], "files.record:" + budget);
    EXPECT_EQ(result["action"], "files.record:" + budget + "#reveal");
    // The subtitle is the file's full path under the first root, a middle dot, and the record id.
    EXPECT_EQ(result["subtitle"],
        fmt::format("{} · record {}", (first.root() / "Projects/Plans/budget-2027.ods").string(), budget));

    // The other root's record, found by its folder's name, among all
    // providers.
    auto quarterly = ask(*client, { { "op", "search" }, { "query", "reports" } });
    // Without a provider the search covers all providers, and the test expects the records
    // provider's match to come first.
    ASSERT_FALSE(quarterly["results"].empty());
    EXPECT_EQ(quarterly["results"][0]["provider"], "records");
    EXPECT_EQ(quarterly["results"][0]["title"], "quarterly.pdf");

    // Activating with "reveal" is handled and answers a files.record resource; after the next idle
    // the explorer shows Plans with only the budget file selected.
    auto activated = ask(*client,
        { { "op", "activate" }, { "provider", "records" }, { "result", result["id"] }, { "action", "reveal" } });
    EXPECT_EQ(activated["outcome"], "handled") << activated.dump();
    EXPECT_EQ(activated["resource"]["kind"], "files.record");
    ask(*client, { { "op", "wait_idle" } });
    auto snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    EXPECT_EQ(snapshot["directory"], (first.root() / "Projects" / "Plans").string());
    EXPECT_EQ(snapshot["selected_names"], Json::array({ "budget-2027.ods" }));

    // The "open" action is not handled and answers no resource.
    auto refused = ask(
        *client, { { "op", "activate" }, { "provider", "records" }, { "result", result["id"] }, { "action", "open" } });
    EXPECT_EQ(refused["outcome"], "not_handled");
    EXPECT_TRUE(refused["resource"].is_null());
    // Sent through client->request and not ask, because ask expects "ok" to be true and this
    // answer carries an error.
    auto unknown = client->request({ { "op", "search" }, { "query", "x" }, { "provider", "nope" } });
    ASSERT_TRUE(unknown);
    EXPECT_EQ((*unknown)["error"], "unknown search provider: nope");
}

}
