// The whole program driven the way the desktop drives it: started headless
// in a temporary folder, then read and steered through its automation
// endpoint.

#include "command/resource_address.h"
#include "i18n/translate.h"
#include "support/automation_client.h"
#include "support/running_explorer.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using test_support::RunningExplorer;

// Sends one request and records a non-fatal failure carrying the client's error text when it
// fails. It then returns an empty JSON value so the test keeps running: indexing that null value
// yields nulls, which make the caller's own expectations fail instead of crashing.
nlohmann::json ask(test_support::AutomationClient& client, nlohmann::json request)
{
    auto answer = client.request(request);
    EXPECT_TRUE(answer) << (answer ? "" : answer.error().text());
    return answer ? *answer : nlohmann::json {};
}

}

TEST(ExplorerEndpoint, StartsInTheFolderAndFollowsActions)
{
    test_support::TempDir dir;
    dir.write("shown/b.txt", "b");
    dir.write("shown/a.txt", "a");
    dir.make_folder("shown/inner");
    RunningExplorer explorer(dir, dir / "shown");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();

    // Waits until the program is idle before the first snapshot, so the listing of "shown" is read
    // only after it has been taken.
    ask(*client, { { "op", "wait_idle" } });
    auto snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    EXPECT_EQ(snapshot["directory"], (dir / "shown").string());
    // Three entries: the two text files and the folder "inner".
    EXPECT_EQ(snapshot["entry_count"], 3);
    EXPECT_TRUE(snapshot["ready"]) << snapshot.dump();
    EXPECT_EQ(snapshot["view_mode"], "List");
    EXPECT_EQ(ask(*client, { { "op", "title" } })["title"], "shown");

    // The payload is JSON text, so a string payload carries its own quotes; kind 2 is the kind
    // this action accepts, and the payload "grid" switches the view mode from List to Grid.
    auto grid = ask(*client,
        { { "op", "invoke" }, { "action_id", "files.folder-command" }, { "kind", 2 }, { "payload", "\"grid\"" } });
    EXPECT_EQ(grid["outcome"], "handled");
    ask(*client, { { "op", "wait_idle" } });
    EXPECT_EQ(ask(*client, { { "op", "snapshot" } })["snapshot"]["view_mode"], "Grid");

    // The same action with kind 1 fails on the kind alone, even though its payload is valid, and
    // the failure names the invalid operation kind.
    auto wrong_kind = ask(*client,
        { { "op", "invoke" }, { "action_id", "files.folder-command" }, { "kind", 1 }, { "payload", "\"up\"" } });
    EXPECT_EQ(wrong_kind["outcome"], "failed");
    EXPECT_EQ(wrong_kind["failure"], "file command has an invalid operation kind");

    // "{nope" is not valid JSON, so the failure text is expected to contain the parser's "parse
    // error".
    auto malformed = ask(*client,
        { { "op", "invoke" }, { "action_id", "files.folder-command" }, { "kind", 2 }, { "payload", "{nope" } });
    EXPECT_EQ(malformed["outcome"], "failed");
    EXPECT_NE(malformed["failure"].get<std::string>().find("parse error"), std::string::npos) << malformed.dump();

    // Opening takes the entry address of the folder, JSON-encoded as a string, and moves the
    // explorer into it.
    auto open = ask(*client,
        { { "op", "invoke" }, { "action_id", "files.open" }, { "kind", 2 },
            { "payload", nlohmann::json(files::command::entry_address((dir / "shown" / "inner").string())).dump() } });
    EXPECT_EQ(open["outcome"], "handled") << open.dump();
    ask(*client, { { "op", "wait_idle" } });
    snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    EXPECT_EQ(snapshot["directory"], (dir / "shown" / "inner").string());
    // "inner" has no entries, and the title follows the last component of the new directory.
    EXPECT_EQ(snapshot["entry_count"], 0);
    EXPECT_EQ(ask(*client, { { "op", "title" } })["title"], "inner");

    auto resources = ask(*client, { { "op", "resources" } })["resources"];
    ASSERT_TRUE(resources.is_array());
    ASSERT_FALSE(resources.empty());
    // The first published resource is the folder being shown.
    EXPECT_EQ(resources[0]["kind"], "files.folder");

    auto tree = ask(*client, { { "op", "accessibility" } })["tree"];
    // For an empty folder, the accessibility root's value is the empty-folder message; the dump is
    // cut to 400 characters to keep the failure readable.
    EXPECT_EQ(tree["value"], "This folder is empty") << tree.dump().substr(0, 400);
    ask(*client, { { "op", "quit" } });
}

TEST(ExplorerEndpoint, TheMenuKeyOpensAMenuWhoseItemsArePublishedControls)
{
    test_support::TempDir dir;
    dir.write("shown/a.txt", "a");
    RunningExplorer explorer(dir, dir / "shown");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();
    ask(*client, { { "op", "wait_idle" } });
    // Down selects the first entry, so the Menu key that follows opens a menu for a selection of
    // one.
    ask(*client, { { "op", "event" }, { "type", "key" }, { "key", "Down" } });
    ask(*client, { { "op", "event" }, { "type", "key" }, { "key", "Menu" } });
    ask(*client, { { "op", "wait_idle" } });

    // The item "Copy" is in the tree and in the resources, as a control.
    std::function<nlohmann::json(nlohmann::json const&)> find_copy = [&](nlohmann::json const& node) {
        if (node.value("role", "") == "menu-item" && node.value("label", "") == "Copy")
            return node;
        for (auto const& child : node.value("children", nlohmann::json::array())) {
            if (auto found = find_copy(child); !found.is_null())
                return found;
        }
        return nlohmann::json {};
    };
    auto copy = find_copy(ask(*client, { { "op", "accessibility" } })["tree"]);
    ASSERT_FALSE(copy.is_null());
    // The control id read from the accessibility tree must appear exactly once among the
    // resources, under the address "kesu.control:" followed by that id.
    auto control_id = copy["control_id"].get<std::string>();
    std::size_t published = 0;
    auto const resources = ask(*client, { { "op", "resources" } })["resources"];
    for (auto const& resource : resources)
        published += resource["address"] == "kesu.control:" + control_id;
    EXPECT_EQ(published, 1u);

    // Choosing the menu item goes through the generic control-invoke action, with the control id
    // as a JSON string payload.
    auto chosen = ask(*client,
        { { "op", "invoke" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 },
            { "payload", nlohmann::json(control_id).dump() } });
    EXPECT_EQ(chosen["outcome"], "handled") << chosen.dump();
    ask(*client, { { "op", "wait_idle" } });
    // Once an item is chosen the menu is closed, so "Copy" is no longer found in the tree.
    EXPECT_TRUE(find_copy(ask(*client, { { "op", "accessibility" } })["tree"]).is_null());
    auto tree = ask(*client, { { "op", "accessibility" } })["tree"];
    // The expected value is built with the same translation keys: the "copied" message for one
    // entry, wrapped in the selected-count message for a selection of one, so the check holds in
    // any interface language.
    EXPECT_EQ(tree["value"],
        files::i18n::translate_with("files-selected-count",
            { { "base", files::i18n::translate_with("files-copied", { { "count", 1 } }) }, { "count", 1 } }));
    ask(*client, { { "op", "quit" } });
}

using test_support::find_node;

TEST(ExplorerEndpoint, AFolderThatCannotBeReadNamesItselfAndTheReasonInTheInterfaceLanguage)
{
    test_support::TempDir dir;
    auto const folder = dir.make_folder("shown/Unterlagen");
    // The program runs under a German locale, so the error texts below are expected in German.
    RunningExplorer explorer(dir, folder, "de_DE.UTF-8");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();
    ask(*client, { { "op", "wait_idle" } });
    // The folder is removed only after it has been loaded, so the failure comes from the reload
    // that F5 starts, not from the start-up.
    std::filesystem::remove(folder);
    ask(*client, { { "op", "event" }, { "type", "key" }, { "key", "F5" } });
    ask(*client, { { "op", "wait_idle" } });

    auto tree = ask(*client, { { "op", "accessibility" } })["tree"];
    // find_node searches the tree with a predicate; a null result means no node matched, and the
    // assertion prints the first 2000 characters of the tree.
    auto detail = find_node(tree, [](nlohmann::json const& node) {
        return node.value("label", "") == "Dieser Ordner konnte nicht geöffnet werden";
    });
    ASSERT_FALSE(detail.is_null()) << tree.dump().substr(0, 2000);
    // The description joins the folder's name and the reason with a colon.
    EXPECT_EQ(detail["description"], "Unterlagen: Er existiert nicht mehr");
    // The error view offers a retry control with the id "files.retry".
    EXPECT_FALSE(find_node(tree, [](nlohmann::json const& node) {
        return node.value("control_id", "") == "files.retry";
    }).is_null());

    // Try Again reads the folder once it is back.
    std::filesystem::create_directory(folder);
    // Retrying is invoked through the same control-invoke action as a menu item, using the retry
    // control's id as payload.
    auto retried = ask(*client,
        { { "op", "invoke" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 },
            { "payload", nlohmann::json("files.retry").dump() } });
    EXPECT_EQ(retried["outcome"], "handled") << retried.dump();
    ask(*client, { { "op", "wait_idle" } });
    auto snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    EXPECT_EQ(snapshot["directory"], folder.string());
    EXPECT_TRUE(snapshot["ready"]) << snapshot.dump();
    ask(*client, { { "op", "quit" } });
}

TEST(ExplorerEndpoint, OpeningAFolderLinkShowsItsFolderUnderTheLinksPath)
{
    test_support::TempDir dir;
    dir.write("target/one.txt", "1");
    dir.write("target/two.txt", "2");
    dir.make_folder("shown");
    // The link's target is relative to "shown", so it resolves to "target" with its two files; the
    // test stops if the link cannot be made.
    ASSERT_EQ(symlink("../target", (dir / "shown" / "link").c_str()), 0);
    RunningExplorer explorer(dir, dir / "shown");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();
    ask(*client, { { "op", "wait_idle" } });

    auto open = ask(*client,
        { { "op", "invoke" }, { "action_id", "files.open" }, { "kind", 2 },
            { "payload", nlohmann::json(files::command::entry_address((dir / "shown" / "link").string())).dump() } });
    EXPECT_EQ(open["outcome"], "handled") << open.dump();
    ask(*client, { { "op", "wait_idle" } });
    auto snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    // The directory stays at the link's own path, not the path of the folder it resolves to, while
    // the two entries come from "target".
    EXPECT_EQ(snapshot["directory"], (dir / "shown" / "link").string());
    EXPECT_EQ(snapshot["entry_count"], 2);

    // Alt+Up comes back with the link selected.
    ask(*client, { { "op", "event" }, { "type", "key" }, { "key", "Up" }, { "modifiers", { "alt" } } });
    // Going up from the link returns to "shown", the parent along the link's path.
    ask(*client, { { "op", "wait_idle" } });
    snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    EXPECT_EQ(snapshot["directory"], (dir / "shown").string());
    auto tree = ask(*client, { { "op", "accessibility" } })["tree"];
    auto row = find_node(tree, [](nlohmann::json const& node) { return node.value("label", "") == "link"; });
    ASSERT_FALSE(row.is_null());
    auto const states = row.value("states", nlohmann::json::array());
    // The row named "link" must carry the "selected" state.
    EXPECT_NE(std::find(states.begin(), states.end(), "selected"), states.end()) << row.dump();
    ask(*client, { { "op", "quit" } });
}

TEST(ExplorerEndpoint, TabAlwaysLeavesOneFocusedPlaceAndTheScrollbarDragsToTheEnd)
{
    test_support::TempDir dir;
    // 300 entries make the list taller than the viewport, so the scrollbar drag below has
    // somewhere to go.
    for (int i = 0; i < 300; ++i)
        dir.write("shown/f" + std::to_string(1000 + i) + ".txt", "x");
    RunningExplorer explorer(dir, dir / "shown");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();
    ask(*client, { { "op", "wait_idle" } });

    // The ids of the focused nodes, outermost first.
    std::function<void(nlohmann::json const&, std::vector<std::string>&)> focused
        = [&](nlohmann::json const& node, std::vector<std::string>& out) {
              // Walks the tree in pre-order, so an outer focused node is pushed before the nodes
              // inside it.
              auto const states = node.value("states", nlohmann::json::array());
              if (std::ranges::find(states, "focused") != states.end())
                  out.push_back(node.value("id", ""));
              for (auto const& child : node.value("children", nlohmann::json::array()))
                  focused(child, out);
          };
    std::set<std::string> visited;
    // Fourteen Tab presses; after each one the innermost focused id is recorded, and every press
    // must leave at least one focused node.
    for (int press = 1; press <= 14; ++press) {
        SCOPED_TRACE("Tab " + std::to_string(press));
        ask(*client, { { "op", "event" }, { "type", "key" }, { "key", "Tab" } });
        ask(*client, { { "op", "wait_idle" } });
        std::vector<std::string> ids;
        focused(ask(*client, { { "op", "accessibility" } })["tree"], ids);
        ASSERT_FALSE(ids.empty());
        visited.insert(ids.back());
    }
    // Each of these four stops must have been reached at least once over the fourteen presses.
    for (auto const* stop : { "files.up", "files.view_menu", "places_sidebar.place.0", "file_view" })
        EXPECT_TRUE(visited.contains(stop)) << stop;

    auto snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    auto const viewport = snapshot["viewport_rect"];
    auto const content = snapshot["content_rect"];
    // The rects are read as left, top, right, bottom. The press lands 6 to the left of the
    // viewport's right edge and 8 below its top, on the vertical scrollbar's thumb at its starting
    // position.
    double const right = viewport[2].get<double>() - 6;
    double const top = viewport[1].get<double>() + 8;
    // The drag leaves the bar sideways by 80 and goes far past the bottom, so the offset must
    // still follow the drag and stop at the end.
    for (auto const& [type, x, y] : { std::tuple { "pointer_moved", right, top }, { "pointer_pressed", right, top },
             { "pointer_moved", right - 80, top + 200 }, { "pointer_moved", right - 80, 5000.0 },
             { "pointer_released", right - 80, 5000.0 } })
        ask(*client, { { "op", "event" }, { "type", type }, { "x", x }, { "y", y } });
    ask(*client, { { "op", "wait_idle" } });
    snapshot = ask(*client, { { "op", "snapshot" } })["snapshot"];
    // The end offset is the content's height minus the viewport's height; for example, 9000 of
    // content in a 600-high viewport gives 8400.
    double const end
        = content[3].get<double>() - content[1].get<double>() - (viewport[3].get<double>() - viewport[1].get<double>());
    EXPECT_DOUBLE_EQ(snapshot["offset_y"].get<double>(), end);
    // Dragging the scrollbar must not select any entry.
    EXPECT_TRUE(snapshot["selected_indices"].empty()) << snapshot.dump();
    ask(*client, { { "op", "quit" } });
}

// A folder's resources read whole and read in pieces are the same list,
// every entry once; the whole answer is long enough to go out in many
// pieces.
TEST(ExplorerEndpoint, AFoldersResourcesReadWholeAndInPiecesAgree)
{
    test_support::TempDir dir;
    constexpr int files = 3000;
    // Every seventh file (i = 0, 7, …, 2996) is a .zip: 429 archives among the 3000 files.
    for (int i = 0; i < files; ++i)
        dir.write("shown/file " + std::to_string(i) + (i % 7 == 0 ? ".zip" : ".txt"), "");
    RunningExplorer explorer(dir, dir / "shown");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();
    ask(*client, { { "op", "wait_idle" } });

    // Asked without offset or limit, the answer holds all resources, including those that are not
    // entries.
    auto const whole = ask(*client, { { "op", "resources" } })["resources"];
    std::vector<nlohmann::json> pieces;
    std::size_t total = 0;
    // The first piece is always fetched, since the total is still 0 then; after that the loop
    // steps by 700 while the offset is below the total that the server reports.
    for (std::size_t offset = 0; offset == 0 || offset < total; offset += 700) {
        auto piece = ask(*client, { { "op", "resources" }, { "offset", offset }, { "limit", 700 } });
        // The answer echoes the requested offset.
        ASSERT_EQ(piece["offset"], offset);
        total = piece["total"].get<std::size_t>();
        for (auto& resource : piece["resources"])
            pieces.push_back(std::move(resource));
    }
    ASSERT_EQ(total, whole.size());
    ASSERT_EQ(pieces.size(), whole.size());
    std::set<std::string> entries;
    std::size_t extractable = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // The pieces, concatenated, must match the whole list item for item, in the same order.
        ASSERT_EQ(pieces[i], whole[i]) << i;
        if (whole[i]["kind"] == "files.entry") {
            // The labels go into a set, so a total of 3000 shows that each file appears once and
            // none is repeated.
            entries.insert(whole[i]["label"].get<std::string>());
            for (auto const& action : whole[i]["actions"])
                extractable += action["operation"] == "extract";
        }
    }
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(files));
    EXPECT_EQ(extractable, static_cast<std::size_t>((files + 6) / 7));
    ask(*client, { { "op", "quit" } });
}
