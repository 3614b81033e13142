// Availability in the whole program, over a workspace simulated through the
// real kernel: the program is started headless with the mount as its
// workspace root and driven through its automation endpoint as the desktop
// would, with keys, its context menu and its sheets.

#include "availability/availability_fixture.h"
#include "command/resource_address.h"
#include "i18n/translate.h"
#include "support/automation_client.h"
#include "support/fuse_program.h"
#include "support/running_explorer.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using files::availability::testing::Json;
using files::availability::testing::MountedWorkspace;
using files::i18n::translate;
using files::i18n::translate_with;
using Names = std::vector<std::string>;

// Starts the whole program headless on a mounted simulated workspace and talks to it only through
// its automation socket. SetUp must finish in order: mount, start the explorer, connect, then wait
// for idle; any test skips when FUSE or the mount is unavailable.
class AvailabilityEndpoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = test_support::fuse_unavailable())
            GTEST_SKIP() << *why;
        using files::availability::testing::item;
        // Records are numbered 1 to 8. The three folders pass true as the third argument to item.
        // report.txt is partly stored and carries a transfer error for the availability sheet to
        // show.
        Json const stored { { "residency", "resident" }, { "bytes", 6 } };
        Json state { { "files",
            { { "/docs", item(1, stored, true) },
                { "/docs/replicated.txt", item(2, { { "residency", "resident" }, { "bytes", 6 }, { "durable", 1 } }) },
                { "/docs/only-here.txt", item(3, { { "residency", "resident" }, { "bytes", 6 }, { "durable", 0 } }) },
                { "/docs/pinned.txt",
                    item(4, { { "residency", "resident" }, { "bytes", 6 }, { "policy", "pinned" } }) },
                { "/albums", item(5, { { "residency", "not_resident" } }, true) },
                { "/albums/one.txt", item(6, { { "residency", "not_resident" } }) },
                { "/transfers", item(7, stored, true) },
                { "/transfers/report.txt",
                    item(8,
                        { { "residency", "partial" }, { "bytes", 2048 }, { "reachable", 2 }, { "durable", 1 },
                            { "last_error", "The server closed the connection" } }) } } } };
        m_workspace = std::make_unique<MountedWorkspace>(m_dir, state);
        if (!m_workspace->failure().empty())
            GTEST_SKIP() << m_workspace->failure();
        // The explorer opens in docs, under a fixed English locale so the translated labels the
        // tests expect match.
        m_explorer = std::make_unique<test_support::RunningExplorer>(
            m_dir, m_workspace->path("docs"), "en_US.UTF-8", m_workspace->sim().root().string());
        auto client = test_support::AutomationClient::connect(m_explorer->socket());
        ASSERT_TRUE(client) << client.error().text();
        m_client.emplace(std::move(*client));
        // Lets the first folder read finish before any test queries the tree.
        ask({ { "op", "wait_idle" } });
    }

    Json ask(Json const& request)
    {
        // A failed request is recorded as a non-fatal failure and answered with a null Json, so
        // the test goes on and fails on what it reads next.
        auto answer = m_client->request(request);
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().text());
        return answer ? *answer : Json {};
    }

    void key(std::string const& name, Names modifiers = {})
    {
        Json event { { "op", "event" }, { "type", "key" } };
        // One-character names go as typed text and longer ones as named keys, so "a" with control
        // is Select all while "Escape" is a key.
        if (name.size() == 1)
            event["text"] = name;
        else
            event["key"] = name;
        if (!modifiers.empty())
            event["modifiers"] = modifiers;
        ask(event);
        // Waits after every key so the next look at the tree sees its effect.
        ask({ { "op", "wait_idle" } });
    }

    Json tree() { return ask({ { "op", "accessibility" } })["tree"]; }

    // Opens the context menu of the selection with the menu key (unless a
    // menu is open already) and chooses the item labelled `label` through
    // its published control.
    void choose_from_menu(std::string const& label, bool open = true)
    {
        if (open)
            key("Menu");
        auto item = test_support::find_node(tree(), [&](Json const& node) {
            return node.value("role", "") == "menu-item" && node.value("label", "") == label;
        });
        ASSERT_FALSE(item.is_null()) << "no menu item " << label;
        // The menu item is invoked through its published control id, sent as a JSON-encoded string
        // payload with kind 2; anything but "handled" stops the test.
        auto chosen = ask({ { "op", "invoke" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 },
            { "payload", Json(item["control_id"].get<std::string>()).dump() } });
        ASSERT_EQ(chosen["outcome"], "handled") << chosen.dump();
        ask({ { "op", "wait_idle" } });
    }

    // Reads what the simulator's backing store actually holds, which shows whether the bytes were
    // really released.
    std::string backing_bytes(std::string const& name)
    {
        std::ifstream in(m_workspace->sim().backing() / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string residency(std::string const& name) { return m_workspace->settings(name).value("residency", ""); }

    // Puts the record number in the last twelve digits of a version-4 style UUID, matching the ids
    // given to item; record 5 becomes 00000000-0000-4000-8000-000000000005, and 36 characters plus
    // the terminator fit the 40-byte buffer.
    static std::string address(int record)
    {
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", record);
        return files::command::record_address(*::collab::Uuid::parse(id));
    }

    Json entry_command(std::string const& command, int record, int kind)
    {
        // The entry command payload is a two-element JSON array: the operation name, then the
        // record's address.
        Json payload { command, address(record) };
        auto answer = ask({ { "op", "invoke" }, { "action_id", "files.entry-command" }, { "kind", kind },
            { "payload", payload.dump() } });
        ask({ { "op", "wait_idle" } });
        return answer;
    }

    // Renders the window beside the build, for people to look at, and
    // answers the picture's size.
    std::pair<int, int> picture(std::string const& name)
    {
        // Pictures go beside the build when FILES_BINARY_DIR is set, otherwise into the temporary
        // directory, which is removed after the test.
        char const* build = std::getenv("FILES_BINARY_DIR");
        auto const path = std::filesystem::path(build ? build : m_dir.path().string()) / name;
        auto rendered = ask({ { "op", "render" }, { "path", path.string() } });
        EXPECT_TRUE(std::filesystem::exists(path)) << rendered.dump();
        return { rendered.value("width", 0), rendered.value("height", 0) };
    }

    test_support::TempDir m_dir;
    std::unique_ptr<MountedWorkspace> m_workspace;
    std::unique_ptr<test_support::RunningExplorer> m_explorer;
    std::optional<test_support::AutomationClient> m_client;
};

TEST_F(AvailabilityEndpoint, FreeingLocalSpaceAsksBeforeTheOnlyCopyGoes)
{
    // Control+A selects all three files in docs, and the free-local-space command then runs over
    // all of them.
    key("a", { "control" });
    ASSERT_EQ(ask({ { "op", "snapshot" } })["snapshot"]["selected_names"].size(), 3U);
    choose_from_menu(translate("files-free-local-space"));

    // One evicted, the pinned one left alone, the one without a durable
    // copy offered on the sheet.
    EXPECT_EQ(residency("docs/replicated.txt"), "not_resident");
    EXPECT_EQ(residency("docs/only-here.txt"), "resident");
    EXPECT_EQ(residency("docs/pinned.txt"), "resident");
    auto sheet = tree();
    ASSERT_EQ(sheet["id"], "files-sheet") << sheet.dump().substr(0, 300);
    EXPECT_EQ(sheet["label"], translate("files-destructive-eviction-title"));
    EXPECT_EQ(test_support::find_node(
                  sheet, [](Json const& node) { return node.value("id", "") == "files-sheet-summary"; })["label"],
        translate_with("files-destructive-eviction-summary", { { "count", 1 } }));
    EXPECT_EQ(test_support::find_node(
                  sheet, [](Json const& node) { return node.value("id", "") == "files-sheet-confirm"; })["label"],
        translate("files-destructive-eviction-confirm"));

    // Dismissed: nothing more is written and the bytes stay. (Select all
    // selects in the order shown, by name.)
    key("Escape");
    EXPECT_EQ(tree()["id"], "files-root");
    // Selection follows the shown name order, so only-here.txt is written before replicated.txt.
    // Dismissing the sheet adds no destructive write.
    EXPECT_EQ(m_workspace->writes(),
        (Names {
            "docs/only-here.txt availability-control=evict 16", "docs/replicated.txt availability-control=evict 0" }));
    EXPECT_EQ(backing_bytes("docs/only-here.txt"), "hello\n");
    EXPECT_EQ(residency("docs/only-here.txt"), "resident");

    // Asked again and confirmed: exactly that one copy goes.
    ASSERT_EQ(m_workspace->sim().command("forget-writes"), "ok");
    choose_from_menu(translate("files-free-local-space"));
    ASSERT_EQ(tree()["id"], "files-sheet");
    key("Enter");
    EXPECT_EQ(m_workspace->writes(),
        (Names { "docs/only-here.txt availability-control=evict 16",
            "docs/only-here.txt availability-control=evict-destructive 0" }));
    EXPECT_EQ(residency("docs/only-here.txt"), "not_resident");
    EXPECT_EQ(backing_bytes("docs/only-here.txt"), "");
    // After confirming, the root node's value holds the status text, which starts with the
    // eviction-started notice for one file.
    auto const status = tree()["value"].get<std::string>();
    EXPECT_TRUE(status.starts_with(translate_with("files-destructive-eviction-started", { { "count", 1 } }))) << status;
}

TEST_F(AvailabilityEndpoint, AFolderKeptOfflineShowsItAfterTheReRead)
{
    // The "up" folder command moves from docs to the workspace root, where the albums folder row
    // lives.
    ask({ { "op", "invoke" }, { "action_id", "files.folder-command" }, { "kind", 2 }, { "payload", "\"up\"" } });
    ask({ { "op", "wait_idle" } });
    auto row_description = [&] {
        return test_support::find_node(tree(), [](Json const& node) {
            return node.value("role", "") == "list-item" && node.value("label", "") == "albums";
        }).value("description", "");
    };
    // Opens the properties of record 5, the albums folder, captures the whole tree as text, then
    // closes it with Escape so the next lookup sees the list again.
    auto on_device = [&] {
        EXPECT_EQ(entry_command("properties", 5, 2)["outcome"], "handled");
        auto const lines = tree().dump();
        key("Escape");
        return lines;
    };
    ASSERT_EQ(row_description().find(translate("files-a11y-kept-offline")), std::string::npos);
    EXPECT_NE(on_device().find(translate_with(
                  "files-property-on-device", { { "state", translate("files-residency-metadata-only") } })),
        std::string::npos);

    // Keeping the folder offline must mark its row and change its properties without a manual
    // refresh, and its child one.txt must inherit the pinned policy.
    EXPECT_EQ(entry_command("keep-offline", 5, 1)["outcome"], "handled");
    EXPECT_NE(row_description().find(translate("files-a11y-kept-offline")), std::string::npos) << row_description();
    auto const stored = on_device();
    EXPECT_EQ(stored.find(translate("files-residency-metadata-only")), std::string::npos) << stored;
    EXPECT_EQ(m_workspace->settings("albums/one.txt").value("policy_inherited", false), true);
}

TEST_F(AvailabilityEndpoint, APartlyStoredFileWithATransferErrorAsPictures)
{
    ask({ { "op", "invoke" }, { "action_id", "files.folder-command" }, { "kind", 2 }, { "payload", "\"up\"" } });
    ask({ { "op", "wait_idle" } });
    // Opens the transfers folder, record 7, through its address.
    ask({ { "op", "invoke" }, { "action_id", "files.open" }, { "kind", 2 }, { "payload", Json(address(7)).dump() } });
    ask({ { "op", "wait_idle" } });
    // The same steps run at two window sizes, and each one renders a menu picture and a sheet
    // picture named after the width.
    for (auto const& [width, height, suffix] : { std::tuple { 1280, 800, "1280" }, std::tuple { 700, 600, "700" } }) {
        SCOPED_TRACE(suffix);
        ask({ { "op", "size" }, { "width", width }, { "height", height } });
        ask({ { "op", "wait_idle" } });
        auto row = test_support::find_node(tree(), [](Json const& node) {
            return node.value("role", "") == "list-item" && node.value("label", "") == "report.txt";
        });
        ASSERT_FALSE(row.is_null());
        auto const bounds = row["bounds"];
        // Bounds are read as left, top, right and bottom, so the press lands at the row's centre;
        // [10, 20, 110, 40] gives (60, 30).
        double const x = (bounds[0].get<double>() + bounds[2].get<double>()) / 2;
        double const y = (bounds[1].get<double>() + bounds[3].get<double>()) / 2;
        ask({ { "op", "event" }, { "type", "pointer_pressed" }, { "x", x }, { "y", y }, { "button", 1 } });
        ask({ { "op", "event" }, { "type", "pointer_released" }, { "x", x }, { "y", y }, { "button", 1 } });
        ask({ { "op", "wait_idle" } });
        Names offered;
        // The predicate always answers false, so the search goes on through the tree, collecting
        // every menu item label it passes.
        test_support::find_node(tree(), [&](Json const& node) {
            if (node.value("role", "") == "menu-item")
                offered.push_back(node.value("label", ""));
            return false;
        });
        for (auto const* id : { "files-keep-offline", "files-free-local-space", "files-retry-download",
                 "files-availability-title-short" })
            EXPECT_NE(std::ranges::find(offered, translate(id)), offered.end()) << id;
        // The rendered picture must be exactly the window's size.
        EXPECT_EQ(picture(std::string("availability_menu_") + suffix + ".png"), std::pair(width, height));

        // The menu is already open from the click, so it is not opened again with the menu key.
        choose_from_menu(translate("files-availability-title-short"), false);
        auto sheet = tree();
        ASSERT_EQ(sheet["id"], "files-sheet");
        // The sheet's value joins its detail lines with ". ", ending with the transfer error text
        // stored in the simulation.
        EXPECT_EQ(sheet["value"],
            translate_with("files-partly-stored", { { "bytes", 2048 } }) + ". " + translate("files-automatic-storage")
                + ". " + translate_with("files-replica-counts", { { "reachable", 2 }, { "durable", 1 } })
                + ". The server closed the connection");
        EXPECT_EQ(picture(std::string("availability_sheet_") + suffix + ".png"), std::pair(width, height));
        key("Escape");
    }
}

}
