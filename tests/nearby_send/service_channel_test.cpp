// The Nearby Send client over the real request channel, against the
// stand-in service in its own process: requests travel, answers and events
// come back, and the service may go away and return.

#include "nearby_send/nearby_client.h"
#include "nearby_send/wire.h"
#include "services/request_channel/request_channel.h"
#include "support/nearby_sim.h"
#include "support/temp_dir.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace files::nearby_send;
using namespace std::chrono_literals;

// The explorer's loop in small: hand over what is queued, apply what came.
struct Pump {
    // The client whose fields each test reads; nearby_poll, nearby_pick_device and every nearby_*
    // handler below are given this one object, so requests sent and answers applied meet in the
    // same state.
    NearbyClient client;
    // Opened on the simulator's socket with empty options; once() hands it a batch and drains its
    // reports on every pass.
    services::RequestChannel channel;
    // Every notice the client's handlers returned, in arrival order; saw() searches it, and a test
    // may clear it so that only later statuses count.
    std::vector<std::string> statuses;
    // Every send answer the handlers returned, kept so tests can count them and look at the last
    // one.
    std::vector<SendAnswer> sends;
    // Follows the last Connected or Lost report, so a test can wait for the channel to drop or
    // return.
    bool connected { false };

    explicit Pump(std::filesystem::path const& socket)
        : channel(socket, {})
    {
    }

    // Folds one handler result into the recorded history: the optional notice becomes a status and
    // the sends are moved out of applied.
    void keep(Applied applied)
    {
        if (applied.notice)
            statuses.push_back(*applied.notice);
        for (auto& send : applied.sends)
            sends.push_back(std::move(send));
    }

    // One pass of the loop: everything the client wants sent now is encoded and submitted as one
    // batch, then each report waiting on the channel goes to the client handler for its kind. A
    // request that cannot be encoded fails the test, and ASSERT_TRUE then returns from once()
    // before the batch is submitted.
    void once()
    {
        std::vector<services::ChannelRequest> out;
        // nearby_poll is given the current time, so what it returns depends on when the pass runs.
        for (auto const& request : nearby_poll(client, Clock::now())) {
            auto text = encode_request(request);
            ASSERT_TRUE(text);
            // The channel request keeps the client's request id, which an Undelivered report
            // carries back to nearby_request_failed.
            out.push_back({ request.id, *text });
        }
        // Submitted on every pass, even when the batch is empty.
        channel.submit(std::move(out));
        for (auto& report : channel.take()) {
            switch (report.kind) {
            // Nothing comes back from nearby_service_connected, so there is nothing to record.
            case services::ChannelReport::Kind::Connected:
                connected = true;
                nearby_service_connected(client);
                break;
            // The channel's text goes to the client, whose result may carry a status and answers
            // for sends that were waiting, as the second test checks.
            case services::ChannelReport::Kind::Lost:
                connected = false;
                keep(nearby_service_lost(client, report.text));
                break;
            // A request the channel could not deliver is failed by its id, so the client can
            // answer it instead of leaving it waiting.
            case services::ChannelReport::Kind::Undelivered:
                keep(nearby_request_failed(client, report.request_id, report.text));
                break;
            case services::ChannelReport::Kind::Received: {
                // A message that does not decode fails the test with the decoder's error text.
                auto incoming = decode_incoming(report.text);
                ASSERT_TRUE(incoming) << incoming.error().text();
                // Each decoded message is applied on its own, as a batch of one.
                keep(nearby_apply(client, { *incoming }));
                break;
            }
            }
        }
    }

    // Runs once() then checks done(), sleeping 5 ms between passes, until done() holds or the
    // deadline passes; even a condition that already holds costs one pass. It returns false on
    // timeout so callers can wrap it in ASSERT_TRUE, and with the default 10 s that is roughly
    // 2000 passes at most.
    bool until(std::function<bool()> const& done, std::chrono::milliseconds timeout = 10s)
    {
        auto const deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            once();
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // An exact match against any status recorded since the last clear.
    bool saw(std::string const& status) const { return std::ranges::find(statuses, status) != statuses.end(); }
};

// Simulator settings: two devices, "Laptop" and "Busy", where only "Busy" has can_receive false,
// one "Downloads" destination at the given folder, and step_ms of 20.
nlohmann::json config(std::filesystem::path const& downloads)
{
    return { { "devices", { { { "label", "Laptop" } }, { { "label", "Busy" }, { "can_receive", false } } } },
        { "destinations", { { { "label", "Downloads" }, { "path", downloads.string() } } } }, { "step_ms", 20 } };
}

}

// Follows one send from pick to completion, then a failure injected through the simulator's
// command and its retry, then a refused send of a file that has been removed.
TEST(NearbyServiceChannel, ASendGoesThroughItsEventsAndAFailureIsRetried)
{
    test_support::TempDir dir;
    dir.write("report.pdf", "pdf");
    dir.make_folder("downloads");
    test_support::NearbySim sim(dir.path(), config(dir / "downloads"));
    ASSERT_TRUE(sim.running());
    Pump pump(sim.socket());
    // The device list is filled in without the test sending any request of its own.
    ASSERT_TRUE(pump.until([&] { return pump.client.devices.has_value(); }));
    // Only devices that can receive are listed, so "Busy" is left out and one device remains.
    auto devices = receiving_devices(pump.client);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].label, "Laptop");

    // The pick returns the request id that must reappear on the send answer checked below.
    auto picked = nearby_pick_device(pump.client, dir / "report.pdf", devices[0].id);
    ASSERT_TRUE(picked && picked->request_id);
    ASSERT_TRUE(pump.until([&] { return pump.saw("Nearby Send completed: report.pdf is on Laptop"); }));
    ASSERT_EQ(pump.sends.size(), 1u);
    // queued true means the service accepted the send.
    EXPECT_TRUE(pump.sends[0].queued);
    EXPECT_EQ(pump.sends[0].request_id, *picked->request_id);
    // Every intermediate step must have been recorded as a status, not just the final completion.
    for (auto const* status : { "Nearby Send queued securely", "Queued report.pdf for Laptop",
             "Sending report.pdf · 50%", "Sending report.pdf · 100%" })
        EXPECT_TRUE(pump.saw(status)) << status;
    // Once the send completes, the client no longer holds any transfer.
    EXPECT_TRUE(pump.client.transfers.empty());

    // The simulator answers "ok" and fails the next send with the given reason.
    EXPECT_EQ(sim.command("fail-next the receiver is full"), "ok");
    ASSERT_TRUE(nearby_pick_device(pump.client, dir / "report.pdf", devices[0].id));
    // The failure is kept on the client, and its status offers a retry.
    ASSERT_TRUE(pump.until([&] { return pump.client.failure.has_value(); }));
    EXPECT_EQ(pump.client.status, "Nearby Send failed: the receiver is full · retry available");
    ASSERT_TRUE(nearby_retry(pump.client, *pump.client.failure));
    // Cleared so that the first completion, still recorded, cannot satisfy the wait below.
    pump.statuses.clear();
    ASSERT_TRUE(pump.until([&] { return pump.saw("Nearby Send completed: report.pdf is on Laptop"); }));

    // A send the service refuses says why.
    std::filesystem::remove(dir / "report.pdf");
    // The pick itself succeeds; the service's refusal arrives later as a send answer.
    ASSERT_TRUE(nearby_pick_device(pump.client, dir / "report.pdf", devices[0].id));
    // Two send answers were recorded before this pick, so a third one is its answer.
    ASSERT_TRUE(pump.until([&] { return pump.sends.size() == 3; }));
    EXPECT_FALSE(pump.sends.back().queued);
    EXPECT_EQ(pump.sends.back().text, "Nearby Send unavailable: the item is no longer there");
}

// The settings add hold; the service is then stopped while the send is queued, and both the loss
// and the reconnection are checked.
TEST(NearbyServiceChannel, TheServiceGoingAwayIsSaidAndItsReturnRefreshesTheDevices)
{
    test_support::TempDir dir;
    dir.write("a.txt", "a");
    dir.make_folder("downloads");
    auto settings = config(dir / "downloads");
    settings["hold"] = true;
    test_support::NearbySim sim(dir.path(), settings);
    Pump pump(sim.socket());
    ASSERT_TRUE(pump.until([&] { return pump.client.devices.has_value(); }));
    auto device = receiving_devices(pump.client).at(0).id;
    ASSERT_TRUE(nearby_pick_device(pump.client, dir / "a.txt", device));
    ASSERT_TRUE(pump.until([&] { return pump.saw("Queued a.txt for Laptop"); }));

    // Stopping the simulator must reach the pump as a Lost report.
    sim.stop();
    ASSERT_TRUE(pump.until([&] { return !pump.connected; }));
    // The status begins with a fixed prefix, and the rest of it comes from the channel's text.
    EXPECT_TRUE(pump.client.status.starts_with("Nearby Send unavailable: ")) << pump.client.status;
    // All transfers are dropped when the service is lost.
    EXPECT_TRUE(pump.client.transfers.empty());
    // A send meanwhile is answered, not left waiting.
    pump.client.devices = std::vector<Device> { { device, "Laptop", true } };
    // With no service, the pick still gets a request id, and an answer for that id must come back
    // through one of the handlers in once().
    auto picked = nearby_pick_device(pump.client, dir / "a.txt", device);
    ASSERT_TRUE(picked && picked->request_id);
    ASSERT_TRUE(pump.until([&] {
        return std::ranges::any_of(
            pump.sends, [&](auto const& send) { return send.request_id == *picked->request_id; });
    }));
    EXPECT_FALSE(pump.sends.back().queued);
    EXPECT_TRUE(pump.sends.back().text.starts_with("Nearby Send unavailable: ")) << pump.sends.back().text;

    // Reset so that the wait below can only pass once the list has been fetched again after
    // reconnecting.
    pump.client.devices.reset();
    sim.start();
    ASSERT_TRUE(pump.until([&] { return pump.connected && pump.client.devices.has_value(); }));
    EXPECT_EQ(receiving_devices(pump.client).size(), 1u);
}

// Offers three items for the one destination: a plain name is saved there, a name with ".." is
// refused, and a name already present fails with the system's error text, leaving the old file
// untouched.
TEST(NearbyServiceChannel, AnAcceptedOfferIsSavedOnlyInsideItsDestination)
{
    test_support::TempDir dir;
    dir.make_folder("downloads");
    dir.write("downloads/taken.txt", "mine");
    test_support::NearbySim sim(dir.path(), config(dir / "downloads"));
    Pump pump(sim.socket());
    ASSERT_TRUE(pump.until([&] { return pump.client.devices.has_value(); }));

    // status_start is a prefix, matched with starts_with against the client's status.
    struct Case {
        std::string item;
        std::string status_start;
    };
    std::vector<Case> const cases {
        { "notes.txt", "Nearby Send completed: saved to " + (dir / "downloads" / "notes.txt").string() },
        { "../escape.txt", "Nearby Send failed: the item's name cannot be saved" },
        { "taken.txt", "Nearby Send failed: the item cannot be saved: File exists" },
    };
    for (auto const& [item, status_start] : cases) {
        auto offer = nlohmann::json { { "item", item }, { "device", "Phone" }, { "content", "from the phone" },
            { "destinations", { "Downloads" } } };
        // The offer command's answer must be 32 characters long.
        ASSERT_EQ(sim.command("offer " + offer.dump()).size(), 32u);
        // client.offer names the offered transfer, and find_transfer gives its item and
        // destinations.
        ASSERT_TRUE(pump.until([&] { return pump.client.offer.has_value(); })) << item;
        auto const& held = *find_transfer(pump.client, *pump.client.offer);
        ASSERT_EQ(held.destinations.size(), 1u);
        // The offer is decided for its only destination.
        ASSERT_TRUE(nearby_decide(pump.client, held.id, held.destinations[0].id, false));
        ASSERT_TRUE(pump.until([&] { return pump.client.status.starts_with(status_start); }))
            << item << ": " << pump.client.status;
    }
    // Only the first case writes a file: the existing file keeps its content, and nothing appears
    // beside the downloads folder.
    EXPECT_EQ(test_support::read_file(dir / "downloads" / "notes.txt"), "from the phone");
    EXPECT_EQ(test_support::read_file(dir / "downloads" / "taken.txt"), "mine");
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.txt"));
}
