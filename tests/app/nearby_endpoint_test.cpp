// Nearby Send through the whole program: started headless, driven over its
// automation endpoint, with the stand-in nearby transfer service running in
// its own process at the place the desktop's service listens.

#include "command/resource_address.h"
#include "support/automation_client.h"
#include "support/nearby_sim.h"
#include "support/running_explorer.h"
#include "support/temp_dir.h"

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using test_support::RunningExplorer;
using Json = nlohmann::json;

// Owns the simulated nearby service and the running explorer, plus an automation client once
// connect succeeds; the helpers below all exchange JSON over that client.
class Session {
public:
    // m_sim is declared before m_explorer, so the service is listening on its socket before the
    // explorer starts, and the explorer is destroyed first.
    Session(test_support::TempDir const& dir, Json const& config)
        : m_sim(dir.path(), config, dir / "run" / "kesu" / "nearby-transfer.sock")
        , m_explorer(dir, dir / "shown")
    {
    }

    test_support::NearbySim& sim() { return m_sim; }

    // Must succeed before ask or any helper built on it, since those use m_client directly.
    bool connect()
    {
        auto client = test_support::AutomationClient::connect(m_explorer.socket());
        if (!client)
            return false;
        m_client.emplace(std::move(*client));
        return true;
    }

    Json ask(Json const& request)
    {
        auto answer = m_client->request(request);
        // A transport error is recorded as a test failure and answered with null JSON, so callers
        // fail on their own checks instead of stopping.
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().text());
        return answer ? *answer : Json {};
    }

    Json tree() { return ask({ { "op", "accessibility" } })["tree"]; }
    Json resources() { return ask({ { "op", "resources" } })["resources"]; }

    // Asks `read` until `wanted` holds of what it answers, for up to 10 s.
    Json wait_for(std::function<Json()> const& read, std::function<bool(Json const&)> const& wanted)
    {
        // Polls every 20 ms; on timeout it records a failure showing at most 1500 characters of
        // the last answer and returns null JSON.
        auto const deadline = std::chrono::steady_clock::now() + 10s;
        Json last;
        while (std::chrono::steady_clock::now() < deadline) {
            last = read();
            if (wanted(last))
                return last;
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "gave up waiting; last seen: " << last.dump().substr(0, 1500);
        return Json {};
    }

    // Waits for the status line (the root's value while no sheet is open),
    // followed by the selection count when something is selected.
    void wait_status(std::string const& text)
    {
        wait_for([&] { return tree(); },
            [&](Json const& root) {
                auto const value = root.value("value", "");
                // An open sheet replaces the status as the root's value, so that root id is
                // excluded; the two-space, middle-dot separator allows a selection count after the
                // text.
                return root.value("id", "") != "files-sheet" && (value == text || value.starts_with(text + "  ·  "));
            });
    }

    Json wait_sheet(std::string const& title)
    {
        return wait_for([&] { return tree(); },
            [&](Json const& root) {
                return root.value("id", "") == "files-sheet" && root.value("label", "") == title;
            });
    }

    // The first action named `operation` (or whose name starts with it,
    // with `prefix`) of a resource that `wanted` accepts, once published.
    Json wait_action_where(std::function<bool(Json const&)> const& wanted, std::string const& operation, bool prefix)
    {
        // Set by the predicate when it matches, and still null if wait_for gives up.
        Json found;
        wait_for([&] { return resources(); },
            [&](Json const& list) {
                for (auto const& resource : list) {
                    if (!wanted(resource))
                        continue;
                    for (auto const& action : resource.value("actions", Json::array())) {
                        auto const name = action.value("operation", "");
                        if (prefix ? name.starts_with(operation) : name == operation) {
                            found = action;
                            return true;
                        }
                    }
                }
                return false;
            });
        return found;
    }
    Json wait_action(std::string const& address, std::string const& operation, bool prefix = false)
    {
        return wait_action_where(
            [&](Json const& resource) { return resource.value("address", "") == address; }, operation, prefix);
    }
    // Matches any transfer resource by its kind, with the action name compared exactly.
    Json wait_transfer_action(std::string const& operation)
    {
        return wait_action_where(
            [](Json const& resource) { return resource.value("kind", "") == "files.nearby-transfer"; }, operation,
            false);
    }

    Json invoke(Json const& action)
    {
        // Kind 1 carries the action's own payload unchanged.
        return ask({ { "op", "invoke" }, { "action_id", action["action_id"] }, { "kind", 1 },
            { "payload", action["payload"] } });
    }

    // Starts the action's effect and waits for its result.
    Json run_effect(Json const& action, std::string const& invocation_id)
    {
        // Effects run in two steps: start_effect under a caller-chosen invocation id, then
        // take_effect_result is polled with that id until its result is no longer null.
        auto started = ask({ { "op", "start_effect" }, { "action_id", action["action_id"] }, { "kind", 1 },
            { "payload", action["payload"] }, { "invocation_id", invocation_id } });
        EXPECT_EQ(started["outcome"], "started") << started.dump();
        return wait_for(
            [&] {
                return ask({ { "op", "take_effect_result" }, { "invocation_id", invocation_id } });
            },
            [](Json const& answer) { return !answer["result"].is_null(); })["result"];
    }

    // Chooses the open menu's item labelled `label`, as a person would.
    void choose_menu_item(std::string const& label)
    {
        // A depth-first search that returns the first matching menu item; it is held in
        // std::function so the lambda can call itself.
        std::function<Json(Json const&)> find = [&](Json const& node) {
            if (node.value("role", "") == "menu-item" && node.value("label", "") == label)
                return node;
            for (auto const& child : node.value("children", Json::array())) {
                if (auto found = find(child); !found.is_null())
                    return found;
            }
            return Json {};
        };
        // Waits for the item to appear, then searches the root that satisfied the wait, so
        // control_id comes from that same tree.
        auto item = find(wait_for([&] { return tree(); }, [&](Json const& root) { return !find(root).is_null(); }));
        ASSERT_FALSE(item.is_null()) << label;
        // Kind 2 takes the control id as JSON text, hence the dump() of the id.
        auto chosen = ask({ { "op", "invoke" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 },
            { "payload", Json(item["control_id"]).dump() } });
        EXPECT_EQ(chosen["outcome"], "handled") << chosen.dump();
    }

    // Moves the simulated service on one step; a send goes from queued through 50% and 100% to
    // completed in three steps.
    void step() { EXPECT_EQ(m_sim.command("step"), "ok"); }

private:
    test_support::NearbySim m_sim;
    RunningExplorer m_explorer;
    std::optional<test_support::AutomationClient> m_client;
};

// One device, Laptop, and two destinations; hold is set, and the tests move each transfer forward
// themselves with step.
Json config(test_support::TempDir const& dir)
{
    return { { "devices", { { { "label", "Laptop" } } } },
        { "destinations",
            { { { "label", "Downloads" }, { "path", (dir / "downloads").string() } },
                { { "label", "Pictures" }, { "path", (dir / "pictures").string() } } } },
        { "hold", true } };
}

}

TEST(NearbyEndpoint, SendsReceivesRetriesAndCancels)
{
    test_support::TempDir dir;
    // write returns the file's path, which becomes the entry's resource address.
    auto const report = dir.write("shown/report.txt", "numbers");
    dir.make_folder("downloads");
    dir.make_folder("pictures");
    Session session(dir, config(dir));
    ASSERT_TRUE(session.sim().running());
    ASSERT_TRUE(session.connect());
    auto const entry = files::command::entry_address(report);

    // A send to the listed device, as the desktop starts it.
    auto send = session.wait_action(entry, "send-nearby-", true);
    ASSERT_FALSE(send.is_null());
    EXPECT_EQ(send["label"], "Send to Laptop");
    // The invocation id is 32 hex digits; the later send uses a different one.
    auto result = session.run_effect(send, "000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(result["success"], true) << result.dump();
    session.wait_status("Queued report.txt for Laptop");
    session.step();
    session.wait_status("Sending report.txt · 50%");
    session.step();
    session.wait_status("Sending report.txt · 100%");
    session.step();
    session.wait_status("Nearby Send completed: report.txt is on Laptop");

    // An offer: its sheet, the destination menu from its button, and the
    // item saved where the user chose, which is kept for the next offer.
    auto offer = Json { { "item", "notes.txt" }, { "device", "Phone" }, { "content", "from the phone" },
        { "destinations", { "Downloads", "Pictures" } } };
    // offer answers with a 32-character offer id, which is later used to withdraw an offer.
    ASSERT_EQ(session.sim().command("offer " + offer.dump()).size(), 32u);
    auto sheet = session.wait_sheet("Phone wants to send you an item");
    // "from the phone" is 14 bytes, hence the size line.
    EXPECT_TRUE(sheet.value("value", "").starts_with("Size: 14 bytes")) << sheet.dump();
    EXPECT_NE(sheet.value("value", "").find("2 approved places to save"), std::string::npos) << sheet.dump();
    // Enter presses the sheet's button, which opens the destination menu.
    session.ask({ { "op", "event" }, { "type", "key" }, { "key", "Enter" } });
    // The Always item saves to Pictures and keeps that choice, so the next offer's menu offers a
    // plain Save to Pictures.
    session.choose_menu_item("Always Save to Pictures");
    session.wait_status("Nearby Send completed: saved to " + (dir / "pictures" / "notes.txt").string());
    EXPECT_EQ(test_support::read_file(dir / "pictures" / "notes.txt"), "from the phone");

    offer["item"] = "more.txt";
    ASSERT_EQ(session.sim().command("offer " + offer.dump()).size(), 32u);
    session.wait_sheet("Phone wants to send you an item");
    session.ask({ { "op", "event" }, { "type", "key" }, { "key", "Enter" } });
    session.choose_menu_item("Save to Pictures");
    session.wait_status("Nearby Send completed: saved to " + (dir / "pictures" / "more.txt").string());

    // A withdrawn offer closes its sheet.
    auto const withdrawn = session.sim().command("offer " + offer.dump());
    session.wait_sheet("Phone wants to send you an item");
    // Withdrawing needs the id the offer command returned; the root then goes back to files-root
    // as the sheet closes.
    EXPECT_EQ(session.sim().command("withdraw " + withdrawn), "ok");
    session.wait_for(
        [&] { return session.tree(); }, [](Json const& root) { return root.value("id", "") == "files-root"; });

    // A failure opens its sheet; its button retries.
    EXPECT_EQ(session.sim().command("fail-next the receiver is full"), "ok");
    result = session.run_effect(send, "100102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(result["success"], true) << result.dump();
    session.step();
    session.step();
    auto failed = session.wait_sheet("Nearby Send failed");
    EXPECT_TRUE(failed.value("value", "").starts_with("Device: Laptop")) << failed.dump();
    EXPECT_FALSE(session.wait_transfer_action("retry").is_null());
    // Enter on the failure sheet retries, which queues the send again; three more steps finish it.
    session.ask({ { "op", "event" }, { "type", "key" }, { "key", "Enter" } });
    session.wait_status("Queued report.txt for Laptop");
    session.step();
    session.step();
    session.step();
    session.wait_status("Nearby Send completed: report.txt is on Laptop");

    // Another send, chosen from the device picker, cancelled while queued.
    auto picker = session.ask({ { "op", "invoke" }, { "action_id", "files.entry-command" }, { "kind", 2 },
        { "payload", Json(std::vector<std::string> { "send-nearby", entry }).dump() } });
    EXPECT_EQ(picker["outcome"], "handled") << picker.dump();
    session.choose_menu_item("Send to Laptop");
    session.wait_status("Queued report.txt for Laptop");
    auto cancel = session.wait_transfer_action("cancel");
    ASSERT_FALSE(cancel.is_null());
    EXPECT_EQ(session.invoke(cancel)["outcome"], "handled");
    session.wait_status("Nearby Send cancelled: report.txt was not sent");
    // A second cancel is refused because the transfer is already cancelled.
    EXPECT_EQ(session.invoke(cancel)["failure"], "nearby transfer is not cancellable");
    // quit ends the explorer through the endpoint before Session is destroyed.
    session.ask({ { "op", "quit" } });
}

TEST(NearbyEndpoint, TheServiceGoingAwayIsSaidAndItsReturnRefreshesTheDevices)
{
    test_support::TempDir dir;
    auto const report = dir.write("shown/report.txt", "numbers");
    dir.make_folder("downloads");
    dir.make_folder("pictures");
    Session session(dir, config(dir));
    ASSERT_TRUE(session.connect());
    auto const entry = files::command::entry_address(report);
    auto send = session.wait_action(entry, "send-nearby-", true);
    ASSERT_FALSE(send.is_null());
    EXPECT_EQ(session.run_effect(send, "000102030405060708090a0b0c0d0e0f")["success"], true);
    session.wait_status("Queued report.txt for Laptop");

    // Stopping the service turns the status into an unavailable notice.
    session.sim().stop();
    session.wait_for([&] { return session.tree(); },
        [](Json const& root) { return root.value("value", "").starts_with("Nearby Send unavailable: "); });
    // Still answering, and offering no device to send to.
    auto snapshot = session.ask({ { "op", "snapshot" } })["snapshot"];
    // The explorer keeps answering and stays ready while the service is gone.
    EXPECT_TRUE(snapshot["ready"]) << snapshot.dump();
    auto refused = session.ask(
        { { "op", "invoke" }, { "action_id", "files.nearby-send" }, { "kind", 1 }, { "payload", send["payload"] } });
    EXPECT_EQ(refused["failure"], "nearby device is no longer available") << refused.dump();

    // Once the service is back, the devices are refreshed and a send action is published again.
    session.sim().start();
    EXPECT_FALSE(session.wait_action(entry, "send-nearby-", true).is_null());
    session.ask({ { "op", "quit" } });
}
