// The headless host driven through its automation socket, as the explorer's
// own end-to-end tests will drive it.

#include "running_host.h"
#include "ui/desktop.h"
#include "ui/image.h"

#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

using host_test::RunningHost;
using nlohmann::json;

namespace {

// Sends one request and returns the answer even when it says ok is false; it throws only when no
// answer arrives, naming the request and the transport error.
json ask(test_support::AutomationClient& client, json const& request)
{
    auto answer = client.request(request);
    if (!answer)
        throw std::runtime_error("no answer to " + request.dump() + ": " + answer.error().text());
    return *answer;
}

// Answers the snapshot of a request that must succeed.
json snapshot(test_support::AutomationClient& client)
{
    auto answer = ask(client, { { "op", "snapshot" } });
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    // Returns only the snapshot object, so callers index its fields directly.
    return answer["snapshot"];
}

void wait_idle(test_support::AutomationClient& client)
{
    auto answer = ask(client, { { "op", "wait_idle" } });
    // An ASSERT in a helper ends only this function; the calling test goes on after the failure is
    // recorded.
    ASSERT_EQ(answer["ok"], true) << answer.dump();
}

ui::Image read_png(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes; a decode failure throws with the decoder's message.
    std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(file), {} };
    auto image = ui::decode_png(bytes);
    if (!image)
        throw std::runtime_error("not a PNG: " + image.error().text());
    return *image;
}

json click_at(double x, double y, std::string const& type)
{
    // Button 0 is the primary button, as the host's own error text for button values says.
    return { { "op", "event" }, { "type", type }, { "x", x }, { "y", y }, { "button", 0 } };
}

}

TEST(Automation, SnapshotAccessibilityAndResources)
{
    RunningHost running;
    auto client = running.connect();
    // Waits until the window has settled before reading its state.
    wait_idle(client);

    auto shot = snapshot(client);
    EXPECT_EQ(shot["presses"], 0);
    EXPECT_EQ(shot["size"], json::array({ 400, 300 }));

    // The id sent with a request is echoed in its answer, here 7.
    auto tree = ask(client, { { "op", "accessibility" }, { "id", 7 } });
    ASSERT_EQ(tree["ok"], true) << tree.dump();
    EXPECT_EQ(tree["id"], 7);
    EXPECT_EQ(tree["tree"]["role"], "window");
    EXPECT_EQ(tree["tree"]["bounds"], json::array({ 0, 0, 400, 300 }));
    auto const& button = tree["tree"]["children"][0];
    EXPECT_EQ(button["id"], "test.press");
    EXPECT_EQ(button["label"], "Press me");
    EXPECT_EQ(button["control_id"], "test.press");
    EXPECT_EQ(button["states"], json::array({ "focusable" }));
    EXPECT_EQ(button["actions"], json::array({ "activate" }));

    // The root's own resource first, then the control the toolkit derives
    // from the accessibility tree.
    auto listed = ask(client, { { "op", "resources" } });
    // Two entries: the root's own resource, then one control derived from the single button.
    ASSERT_EQ(listed["resources"].size(), 2u) << listed.dump();
    EXPECT_EQ(listed["resources"][0]["address"], "test.folder:here");
    auto const& control = listed["resources"][1];
    EXPECT_EQ(control["kind"], "kesu.control");
    EXPECT_EQ(control["address"], "kesu.control:test.press");
    EXPECT_EQ(control["label"], "Press me");
    EXPECT_EQ(control["actions"][0]["operation"], "invoke");
    EXPECT_EQ(control["actions"][0]["action_id"], "kesu.ui.control.invoke");
    EXPECT_EQ(control["actions"][0]["payload"], "\"test.press\"");
}

// A long list is read in pieces: the root's resources and the controls after
// them form one list that `offset` and `limit` cut, with its length beside.
TEST(Automation, ResourcesAreReadInPieces)
{
    RunningHost running;
    auto client = running.connect();
    wait_idle(client);

    // Each row gives a request, the addresses it must return and the offset echoed back; the whole
    // list always has two entries.
    struct Case {
        json request;
        std::vector<std::string> addresses;
        std::size_t offset;
    } const cases[] = {
        { { { "op", "resources" }, { "limit", 1 } }, { "test.folder:here" }, 0 },
        { { { "op", "resources" }, { "offset", 1 } }, { "kesu.control:test.press" }, 1 },
        { { { "op", "resources" }, { "offset", 1 }, { "limit", 5 } }, { "kesu.control:test.press" }, 1 },
        { { { "op", "resources" }, { "offset", 0 }, { "limit", 2 } }, { "test.folder:here", "kesu.control:test.press" },
            0 },
        { { { "op", "resources" }, { "offset", 0 }, { "limit", 0 } }, {}, 0 },
        { { { "op", "resources" }, { "offset", 7 }, { "limit", 3 } }, {}, 2 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.request.dump());
        auto answer = ask(client, c.request);
        ASSERT_EQ(answer["ok"], true) << answer.dump();
        std::vector<std::string> addresses;
        for (auto const& resource : answer["resources"])
            addresses.push_back(resource["address"]);
        EXPECT_EQ(addresses, c.addresses);
        // The echoed offset is clamped to the length: offset 7 on a list of 2 comes back as 2,
        // with no entries.
        EXPECT_EQ(answer["offset"], c.offset);
        EXPECT_EQ(answer["total"], 2);
    }
    // The whole list keeps its form.
    auto whole = ask(client, { { "op", "resources" }, { "id", "w" } });
    // Without offset or limit the answer has just three keys, two of them id and resources.
    EXPECT_EQ(whole.size(), 3u) << whole.dump();
    EXPECT_EQ(whole["id"], "w");
    EXPECT_EQ(whole["resources"].size(), 2u);

    // A negative number, a string, a fraction and null are all refused with the same message.
    for (auto const& bad : { json(-1), json("10"), json(1.5), json(nullptr) }) {
        SCOPED_TRACE(bad.dump());
        auto refused = ask(client, { { "op", "resources" }, { "limit", bad } });
        EXPECT_EQ(refused["ok"], false);
        EXPECT_EQ(refused["error"], "\"limit\" must be a whole number of at least 0");
    }
}

// A long list is written a piece at a time, as fast as its client reads it:
// while the client reads nothing, only the first pieces are built and other
// clients are answered; the list is the one taken when the request came,
// and a request sent behind it is answered after it.
TEST(Automation, ALongListIsWrittenAsItsClientReadsIt)
{
    RunningHost running;
    // The test needs an answer too large to be built in full while the reader reads nothing.
    constexpr std::size_t items = 40000;
    running.root().publish_items(items);
    auto reader = running.connect();
    auto other = running.connect();
    wait_idle(other);

    // Two requests go in one write, so the second waits behind the long answer on the same
    // connection.
    ASSERT_TRUE(reader.send_raw(R"({"op":"resources","id":1})"
                                "\n"
                                R"({"op":"title","id":2})"
                                "\n"));
    // Polls every 10 ms for up to 500 rounds, about 5 s, until the host has started building the
    // list.
    for (int i = 0; i < 500 && running.root().built_items() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(running.root().built_items(), 0u);
    // The list the root publishes changes while the answer is written.
    running.root().publish_items(items + 5);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ask(other, { { "op", "size" } })["ok"], true);
    // Fewer than 20000 items built: with the reader idle, building stalls after the first pieces.
    EXPECT_LT(running.root().built_items(), items / 2);

    auto answer = reader.read_answer();
    ASSERT_TRUE(answer) << answer.error().text();
    EXPECT_EQ((*answer)["id"], 1);
    auto const& resources = (*answer)["resources"];
    // 40000 items, plus the root's own resource before them and the control after them.
    ASSERT_EQ(resources.size(), items + 2);
    EXPECT_EQ(resources[0]["address"], "test.folder:here");
    for (std::size_t i = 0; i < items; ++i) {
        if (resources[i + 1]["address"] != "test.item:" + std::to_string(i)
            || resources[i + 1]["label"] != "Item " + std::to_string(i) + " of " + std::to_string(items)) {
            // Stops at the first mismatch, so one bad answer does not report thousands of
            // failures.
            ADD_FAILURE() << "item " << i << ": " << resources[i + 1].dump();
            break;
        }
    }
    EXPECT_EQ(resources[items + 1]["address"], "kesu.control:test.press");
    auto behind = reader.read_answer();
    ASSERT_TRUE(behind) << behind.error().text();
    // The pipelined title request is answered only after the long list ends.
    EXPECT_EQ((*behind)["id"], 2);

    // A client that leaves in the middle of a long answer is let go, and
    // the endpoint goes on answering.
    {
        auto leaving = running.connect();
        ASSERT_TRUE(leaving.send_raw(R"({"op":"resources"})"
                                     "\n"));
        char some[4096];
        // Reads one chunk so the answer has begun before the client leaves.
        ASSERT_GT(read(leaving.fd(), some, sizeof some), 0);
    }
    EXPECT_EQ(ask(other, { { "op", "size" } })["ok"], true);
    auto paged = ask(reader, { { "op", "resources" }, { "offset", items }, { "limit", 3 } });
    // The new list is counted: 40005 items plus the two other entries makes 40007.
    EXPECT_EQ(paged["total"], items + 5 + 2);
    ASSERT_EQ(paged["resources"].size(), 3u);
    // Offset 40000 is item 39999, since index 0 is the root's resource, and its label now names
    // the new count of 40005.
    EXPECT_EQ(paged["resources"][0]["label"], "Item " + std::to_string(items - 1) + " of " + std::to_string(items + 5));
}

TEST(Automation, InvokePerformActionAndEffects)
{
    RunningHost running;
    auto client = running.connect();

    // The control's published payload is what an invoker sends back.
    auto invoked = ask(client,
        { { "op", "invoke" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 },
            { "payload", "\"test.press\"" } });
    // Sending back the control's own published payload presses it.
    EXPECT_EQ(invoked["outcome"], "handled") << invoked.dump();
    auto unknown = ask(client,
        { { "op", "invoke" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 }, { "payload", "\"nothing\"" } });
    // A payload naming no control is not handled, which is not a failure.
    EXPECT_EQ(unknown["outcome"], "not_handled");
    auto refused = ask(client, { { "op", "invoke" }, { "action_id", "test.animate" }, { "kind", 2 } });
    // Invoking an effect with kind 2, navigation, fails and names the action.
    EXPECT_EQ(refused["outcome"], "failed");
    EXPECT_EQ(refused["failure"], "test.animate is an effect");

    auto performed = ask(client, { { "op", "perform_action" }, { "node", "test.press" }, { "action", "activate" } });
    EXPECT_EQ(performed["handled"], true);
    auto ignored = ask(client, { { "op", "perform_action" }, { "node", "test.press" }, { "action", "explode" } });
    EXPECT_EQ(ignored["handled"], false);
    // Two presses: the handled invoke and the activate action; the unknown payload and the unknown
    // action add none.
    EXPECT_EQ(snapshot(client)["presses"], 2);

    // 32 hexadecimal digits, the form the invocation id must take.
    std::string id = "00112233445566778899aabbccddeeff";
    json effect { { "op", "start_effect" }, { "action_id", "test.effect" }, { "kind", 1 }, { "invocation_id", id } };
    EXPECT_EQ(ask(client, effect)["outcome"], "started");
    auto second = ask(client, effect);
    // Starting the effect again while the first one still runs is refused.
    EXPECT_EQ(second["outcome"], "failed");
    EXPECT_EQ(second["failure"], "another file operation is still running");
    auto other = ask(client, { { "op", "take_effect_result" }, { "invocation_id", std::string(32, '0') } });
    // An id with no started effect yields a null result, not an error.
    EXPECT_TRUE(other["result"].is_null()) << other.dump();
    auto taken = ask(client, { { "op", "take_effect_result" }, { "invocation_id", id } });
    // The started effect's result is handed over in full when taken.
    EXPECT_EQ(
        taken["result"], json({ { "success", true }, { "value", { { "url", "https://example.invalid/s/1" } } } }));

    auto immediate = ask(client,
        { { "op", "start_effect" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 },
            { "payload", "\"test.press\"" }, { "invocation_id", id } });
    // A navigation started as an effect completes at once, with the invoke outcome nested in
    // result.
    EXPECT_EQ(immediate["outcome"], "immediate");
    EXPECT_EQ(immediate["result"]["outcome"], "handled");
}

TEST(Automation, SyntheticInputReachesTheTreeAndRenderShowsIt)
{
    RunningHost running;
    auto client = running.connect();
    auto png = running.folder() / "shots" / "window.png";

    // A press outside the area and a release inside is no press.
    ask(client, click_at(200, 200, "pointer_pressed"));
    ask(client, click_at(50, 40, "pointer_released"));
    EXPECT_EQ(snapshot(client)["presses"], 0);

    auto before = ask(client, { { "op", "render" }, { "path", png.string() } });
    ASSERT_EQ(before["ok"], true) << before.dump();
    EXPECT_EQ(before["width"], 400);
    EXPECT_EQ(before["height"], 300);
    auto first = read_png(png);
    EXPECT_EQ(first.width(), 400);
    EXPECT_EQ(first.height(), 300);
    // At 50,40 the button shows its unpressed colour; 300,250 lies outside it and shows something
    // else.
    EXPECT_EQ(first.pixel(50, 40), host_test::unpressed_colour);
    EXPECT_NE(first.pixel(300, 250), host_test::unpressed_colour);

    // A double press with two modifiers; the snapshot below records the click count of 2.
    auto pressed = ask(client,
        { { "op", "event" }, { "type", "pointer_pressed" }, { "x", 50 }, { "y", 40 }, { "click_count", 2 },
            { "modifiers", { "shift", "control" } } });
    EXPECT_EQ(pressed["handled"], true) << pressed.dump();
    ask(client, click_at(50, 40, "pointer_released"));
    ask(client, { { "op", "event" }, { "type", "key" }, { "key", "PageDown" }, { "modifiers", { "super" } } });
    ask(client, { { "op", "event" }, { "type", "scroll" }, { "x", 5 }, { "y", 5 }, { "dy", 48 } });
    wait_idle(client);
    auto shot = snapshot(client);
    EXPECT_EQ(shot["presses"], 1);
    EXPECT_EQ(shot["last_click_count"], 2);
    EXPECT_EQ(shot["last_key"], "PageDown");
    // Holds the modifiers of the PageDown key event, the last event sent with modifiers.
    EXPECT_EQ(shot["last_modifiers"], "super");
    EXPECT_EQ(shot["scrolled"], 48);
    // A text key event is recorded with a text prefix instead of a key name.
    ask(client, { { "op", "event" }, { "type", "key" }, { "text", "é" } });
    EXPECT_EQ(snapshot(client)["last_key"], "text:é");

    ask(client, { { "op", "render" }, { "path", png.string() } });
    EXPECT_EQ(read_png(png).pixel(50, 40), host_test::pressed_colour);
    EXPECT_EQ(
        running.folder().listing(), (std::vector<std::string> { "automation.sock", "shots", "shots/window.png" }));
}

TEST(Automation, ClipboardShowsWhatTheTreeCopied)
{
    RunningHost running;
    auto client = running.connect();
    // An empty clipboard reads as an empty string.
    EXPECT_EQ(ask(client, { { "op", "clipboard" } })["text"], "");
    ask(client,
        { { "op", "invoke" }, { "action_id", "test.copy" }, { "kind", 1 },
            { "args", { { "value", "https://example.invalid/s/2" } } } });
    EXPECT_EQ(ask(client, { { "op", "clipboard" } })["text"], "https://example.invalid/s/2");
}

TEST(Automation, TitleIsNullWhenTheRootAsksForNone)
{
    RunningHost running;
    auto client = running.connect();
    auto answer = ask(client, { { "op", "title" } });
    EXPECT_EQ(answer["ok"], true);
    // A root that asks for no title yields null rather than an empty string.
    EXPECT_TRUE(answer["title"].is_null()) << answer.dump();
}

TEST(Automation, SizeResizesTheHeadlessWindow)
{
    RunningHost running;
    auto client = running.connect();
    auto resized = ask(client, { { "op", "size" }, { "width", 640 }, { "height", 480 } });
    EXPECT_EQ(resized["width"], 640) << resized.dump();
    wait_idle(client);
    EXPECT_EQ(snapshot(client)["size"], json::array({ 640, 480 }));
    auto png = running.folder() / "big.png";
    EXPECT_EQ(ask(client, { { "op", "render" }, { "path", png.string() } })["height"], 480);
    EXPECT_EQ(read_png(png).width(), 640);

    // Zero is outside the range of 1 to 16384; the refused request leaves the width at 640.
    auto zero = ask(client, { { "op", "size" }, { "width", 0 }, { "height", 480 } });
    EXPECT_EQ(zero["error"], "\"width\" and \"height\" must be numbers from 1 to 16384");
    EXPECT_EQ(ask(client, { { "op", "size" } })["width"], 640);
}

TEST(Automation, WaitIdleWaitsForTheAnimationAndTimesOut)
{
    RunningHost running;
    auto client = running.connect();
    wait_idle(client);
    // Syncs counted before the animation, so its frames can be measured.
    int syncs = snapshot(client)["syncs"];

    ask(client,
        { { "op", "invoke" }, { "action_id", "test.animate" }, { "kind", 1 }, { "args", { { "frames", "8" } } } });
    wait_idle(client);
    auto shot = snapshot(client);
    EXPECT_EQ(shot["animating"], false);
    // The eight-frame animation ran at least eight more syncs before the window went idle.
    EXPECT_GE(shot["syncs"].get<int>(), syncs + 8);

    // An animation that never ends never lets the window be idle; the wait
    // gives up and the connection stays usable, and answers stay in order.
    ask(client,
        { { "op", "invoke" }, { "action_id", "test.animate" }, { "kind", 1 }, { "args", { { "frames", "-1" } } } });
    // Two pipelined requests; the wait gives up after 100 ms.
    ASSERT_TRUE(client.send_raw("{\"op\":\"wait_idle\",\"timeout\":100,\"id\":1}\n{\"op\":\"size\",\"id\":2}\n"));
    auto timed_out = client.read_answer();
    ASSERT_TRUE(timed_out);
    // The whole answer is compared, so a timed-out wait carries only ok, id and error.
    EXPECT_EQ(*timed_out, json({ { "ok", false }, { "id", 1 }, { "error", "timed out waiting for idle" } }));
    auto next = client.read_answer();
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["id"], 2);
}

TEST(Automation, WakeFromAnotherThreadRunsAFrame)
{
    RunningHost running;
    auto client = running.connect();
    wait_idle(client);
    int syncs = running.root().syncs();
    // The tree is at rest: nothing runs until something wakes the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After 100 ms at rest, no frame has run by itself.
    EXPECT_EQ(running.root().syncs(), syncs);
    // Wakes the loop from a separate thread and joins that thread before waiting.
    std::thread([] { ui::desktop().wake(); }).join();
    wait_idle(client);
    // One wake runs exactly one frame.
    EXPECT_EQ(running.root().syncs(), syncs + 1);
}

TEST(Automation, QuitEndsTheLoopAfterAnswering)
{
    RunningHost running;
    auto client = running.connect();
    EXPECT_EQ(ask(client, { { "op", "quit" } })["ok"], true);
    // The host loop ends, and its socket file is removed.
    EXPECT_TRUE(running.join());
    EXPECT_FALSE(std::filesystem::exists(running.socket()));
}
