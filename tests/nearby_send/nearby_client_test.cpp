// The Nearby Send client without a window or a service: requests queued,
// answers and events applied by hand.

#include "nearby_send/nearby_client.h"
#include "nearby_send/presentation.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace files::nearby_send;
using namespace std::chrono_literals;

// Builds an Id16 with every byte set to n, so different n give different ids for devices,
// transfers and destinations.
Id16 id(std::uint8_t n)
{
    Id16 out {};
    out.fill(n);
    return out;
}

// A fixed starting time. Tests pass it plus offsets to nearby_poll, so the request schedule
// depends only on these values.
Clock::time_point const t0 = Clock::time_point {} + 100s;

// A client that has asked for the device list once and got `devices`.
NearbyClient listed(std::vector<Device> devices)
{
    // The first poll of a fresh client yields exactly one request, the device-list request. It is
    // answered with a "devices" response carrying the given devices, and the returned result is
    // ignored.
    NearbyClient client;
    auto requests = nearby_poll(client, t0);
    EXPECT_EQ(requests.size(), 1u);
    (void)nearby_apply(client, { Response { requests.at(0).id, std::nullopt, "devices", std::move(devices), {} } });
    return client;
}

// Builds a reply to one request with no error, the given answer word, no devices and an optional
// transfer id.
Response answer_to(Request const& request, std::string answer, std::optional<Id16> transfer = std::nullopt)
{
    return { request.id, std::nullopt, std::move(answer), {}, transfer };
}

// Builds an event with only its kind and transfer set; the other fields keep their defaults.
Event event(EventKind kind, Id16 transfer)
{
    Event out;
    out.kind = kind;
    out.transfer = transfer;
    return out;
}

// A client holding the transfer `transfer_id` sent to "Laptop", queued.
NearbyClient holding_sent_transfer(Id16 transfer_id)
{
    // Laptop is listed as receiving, so picking it queues a send at once. The poll one second
    // later returns just that send, and the "queued" answer carrying the transfer id leaves one
    // transfer in the Queued state.
    auto client = listed({ { id(1), "Laptop", true } });
    auto picked = nearby_pick_device(client, "/home/u/report.pdf", id(1));
    EXPECT_TRUE(picked);
    auto sent = nearby_poll(client, t0 + 1s);
    EXPECT_EQ(sent.size(), 1u);
    (void)nearby_apply(client, { answer_to(sent.at(0), "queued", transfer_id) });
    return client;
}

NearbyClient holding_offer(Id16 transfer_id, std::vector<Destination> destinations)
{
    // The device list is empty because an incoming offer does not need a listed device. The Offer
    // event alone makes the transfer the client's current offer.
    NearbyClient client = listed({});
    auto offer = event(EventKind::Offer, transfer_id);
    offer.item = "photo.jpg";
    offer.device = "Phone";
    offer.bytes = 2048;
    offer.destinations = std::move(destinations);
    (void)nearby_apply(client, { offer });
    return client;
}

}

// The picker opens only for a selection of exactly one path. Empty and two-path selections get the
// notice instead. No request is queued in any case, so only the picker state changes.
TEST(NearbyClient, OnlyASingleSelectionOpensThePicker)
{
    struct Case {
        std::vector<std::filesystem::path> selection;
        bool opens;
    };
    for (auto const& [selection, opens] :
        std::vector<Case> { { {}, false }, { { "/a", "/b" }, false }, { { "/a" }, true } }) {
        NearbyClient client;
        auto outcome = nearby_send(client, selection, { 10, 20 });
        EXPECT_EQ(client.picker.has_value(), opens) << selection.size();
        EXPECT_EQ(outcome.notice, opens ? std::nullopt : std::optional<std::string>("Select exactly one item to send"));
        EXPECT_TRUE(client.outbox.empty()) << "no request for " << selection.size() << " items";
    }
}

// List requests are spaced two seconds from the previous request and never overlap. The request at
// 0 ms makes 2000 ms the next due time. The one at 2000 ms makes 4000 ms due, but it is still
// unanswered then. Once it is answered, the poll at 4500 ms asks immediately.
TEST(NearbyClient, TheDeviceListIsAskedForAtMostEveryTwoSecondsAndNeverTwiceAtOnce)
{
    struct Step {
        std::chrono::milliseconds at;
        bool answer_first; // answer the list request still awaiting before this poll
        bool asks;
    };
    std::vector<Step> const steps {
        { 0ms, false, true }, { 1000ms, true, false }, // one second after: nothing
        { 1999ms, false, false }, { 2000ms, false, true }, // two seconds after: one request
        { 4000ms, false, false }, // due, but the last one is unanswered
        { 4500ms, true, true }, // answered: due since 4 s
    };
    NearbyClient client;
    // Id of the list request still unanswered; zero means none, which works because request ids
    // skip zero.
    std::uint64_t awaiting = 0;
    for (auto const& step : steps) {
        if (step.answer_first && awaiting != 0) {
            (void)nearby_apply(client, { Response { awaiting, std::nullopt, "devices", {}, {} } });
            awaiting = 0;
        }
        auto requests = nearby_poll(client, t0 + step.at);
        ASSERT_EQ(requests.size(), step.asks ? 1u : 0u) << step.at.count() << " ms";
        if (step.asks) {
            EXPECT_EQ(kind_of(requests[0].command), RequestKind::ListDevices);
            awaiting = requests[0].id;
        }
    }
}

// Ids increase by one per queued request. From the maximum the counter wraps to 1, not 0.
TEST(NearbyClient, RequestIdsFollowEachOtherAndSkipZero)
{
    NearbyClient client;
    auto first = queue_request(client, ListDevices {});
    auto second = queue_request(client, Retry { id(3) });
    EXPECT_EQ(second, first + 1);

    client.next_request_id = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(queue_request(client, ListDevices {}), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(queue_request(client, ListDevices {}), 1u);
}

// A device picked before any list arrives is held as the target. The pick returns no request id,
// and nothing is sent until the list contains that device.
TEST(NearbyClient, ADevicePickedBeforeTheListArrivesIsSentToWhenItComes)
{
    NearbyClient client;
    auto list = nearby_poll(client, t0);
    ASSERT_EQ(list.size(), 1u);
    auto picked = nearby_pick_device(client, "/home/u/a.txt", id(7));
    ASSERT_TRUE(picked) << picked.error().text();
    EXPECT_FALSE(picked->request_id);
    EXPECT_EQ(picked->notice, "Preparing to send…");
    // One second after the t0 list request no new list is due, and the send is still held, so this
    // poll is empty.
    EXPECT_TRUE(nearby_poll(client, t0 + 1s).empty());

    Response devices { list[0].id, std::nullopt, "devices", { { id(6), "Tablet", true }, { id(7), "Laptop", true } },
        {} };
    (void)nearby_apply(client, { devices });
    EXPECT_FALSE(client.target);
    // Once the list holds id(7), the held target is cleared and the next poll sends the item to
    // it. No list request is due yet, so the send is the only request.
    auto sent = nearby_poll(client, t0 + 1s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, RequestCommand(SendItem { "/home/u/a.txt", id(7) }));
}

// When the arriving list lacks the held device, the target is dropped and the outcome carries an
// unavailable notice instead of a send.
TEST(NearbyClient, ADevicePickedEarlyThatTheListLacksIsNotSent)
{
    NearbyClient client;
    auto list = nearby_poll(client, t0);
    ASSERT_TRUE(nearby_pick_device(client, "/home/u/a.txt", id(7)));
    auto applied = nearby_apply(
        client, { Response { list.at(0).id, std::nullopt, "devices", { { id(6), "Tablet", true } }, {} } });
    EXPECT_FALSE(client.target);
    EXPECT_TRUE(nearby_poll(client, t0 + 1s).empty());
    EXPECT_EQ(applied.notice, "Nearby Send unavailable: nearby device is no longer available");
}

// Each answer to a send request yields exactly one send outcome for that request id. Only "queued"
// with a transfer id counts as queued and records a transfer. An unexpected answer, or queued
// without a transfer, gives the unexpected-response status. An error string is shown after the
// unavailable prefix.
TEST(NearbyClient, TheSendAnswerSetsTheStatusAndFinishesTheSend)
{
    struct Case {
        Response response; // request id filled in below
        std::string status;
        bool queued;
    };
    std::vector<Case> const cases {
        { { 0, std::nullopt, "queued", {}, id(9) }, "Nearby Send queued securely", true },
        { { 0, std::nullopt, "devices", {}, {} }, "Nearby Send returned an unexpected response", false },
        { { 0, std::nullopt, "queued", {}, std::nullopt }, "Nearby Send returned an unexpected response", false },
        { { 0, "device out of range", "", {}, {} }, "Nearby Send unavailable: device out of range", false },
    };
    for (auto const& [response, status, queued] : cases) {
        auto client = listed({ { id(1), "Laptop", true } });
        auto picked = nearby_pick_device(client, "/home/u/a.txt", id(1));
        ASSERT_TRUE(picked && picked->request_id);
        ASSERT_EQ(nearby_poll(client, t0 + 1s).size(), 1u);
        // The request id is only known after picking, so each case's zero id is replaced with it
        // here.
        auto answered = response;
        answered.request_id = *picked->request_id;
        auto applied = nearby_apply(client, { answered });
        ASSERT_EQ(applied.sends.size(), 1u) << status;
        EXPECT_EQ(applied.sends[0].request_id, *picked->request_id);
        EXPECT_EQ(applied.sends[0].queued, queued);
        EXPECT_EQ(applied.sends[0].text, status);
        EXPECT_EQ(client.status, status);
        EXPECT_EQ(client.transfers.size(), queued ? 1u : 0u) << status;
    }
}

// Busy is listed but not receiving and id(3) is not listed at all. Both get the same refusal and
// queue nothing.
TEST(NearbyClient, PickingADeviceNotListedOrNotReceivingIsRefused)
{
    auto client = listed({ { id(1), "Laptop", true }, { id(2), "Busy", false } });
    for (auto device : { id(2), id(3) }) {
        auto picked = nearby_pick_device(client, "/home/u/a.txt", device);
        ASSERT_FALSE(picked);
        EXPECT_EQ(picked.error().text(), "nearby device is no longer available");
    }
    EXPECT_TRUE(nearby_poll(client, t0 + 1s).empty());
}

// Each event kind has its own status wording. Staging details are appended after the main text,
// joined with "; ".
TEST(NearbyClient, TransferEventsWriteTheStatusLine)
{
    struct Case {
        Event event;
        std::string status;
    };
    // Builds an event for transfer id(9), the one holding_sent_transfer creates, and lets the case
    // fill in its own fields.
    auto with = [](EventKind kind, auto&& fill) {
        auto out = event(kind, id(9));
        fill(out);
        return out;
    };
    std::vector<Case> const cases {
        { with(EventKind::Queued, [](Event& e) { e.item = "report.pdf", e.device = "Laptop"; }),
            "Queued report.pdf for Laptop" },
        { with(EventKind::Sending, [](Event& e) { e.item = "report.pdf", e.percent = 42; }),
            "Sending report.pdf · 42%" },
        { with(EventKind::Failed, [](Event& e) { e.reason = "peer went away"; }),
            "Nearby Send failed: peer went away · retry available" },
        { with(EventKind::Cancelled, [](Event& e) { e.detail = "by the receiver"; }),
            "Nearby Send cancelled: by the receiver" },
        { with(EventKind::Completed, [](Event& e) { e.detail = "Laptop:Downloads/report.pdf"; }),
            "Nearby Send completed: Laptop:Downloads/report.pdf" },
        { with(EventKind::Message, [](Event& e) { e.message = "Bluetooth is off"; }), "Nearby Send: Bluetooth is off" },
        { with(EventKind::Failed,
              [](Event& e) {
                  e.reason = "disk full";
                  e.staging.source_restoration_failed = "read-only";
                  e.staging.staged_data_retained = "/var/stage/1";
              }),
            "Nearby Send failed: disk full · retry available; source restoration failed: read-only; staged data "
            "retained at /var/stage/1" },
        { with(EventKind::Cancelled,
              [](Event& e) {
                  e.detail = "by you";
                  e.staging.private_staging_location = "/run/stage";
                  e.staging.private_staging_reason = "busy";
              }),
            "Nearby Send cancelled: by you; private staging retained at /run/stage: busy" },
    };
    for (auto const& [incoming, status] : cases) {
        auto client = holding_sent_transfer(id(9));
        auto applied = nearby_apply(client, { incoming });
        EXPECT_EQ(applied.notice, status);
        EXPECT_EQ(client.status, status);
    }
}

// Events naming transfer id(4), which the client does not hold, leave the status, the single
// queued transfer and the failure marker unchanged. No notice is produced, whatever the event
// kind, Withdrawn included.
TEST(NearbyClient, AnEventForAnUnknownTransferChangesNothing)
{
    auto client = holding_sent_transfer(id(9));
    auto const before_status = client.status;
    for (auto kind : { EventKind::Queued, EventKind::Sending, EventKind::Failed, EventKind::Cancelled,
             EventKind::Completed, EventKind::Withdrawn }) {
        auto applied = nearby_apply(client, { event(kind, id(4)) });
        EXPECT_FALSE(applied.notice);
        EXPECT_EQ(client.status, before_status);
        ASSERT_EQ(client.transfers.size(), 1u);
        EXPECT_EQ(client.transfers[0].state, TransferState::Queued);
        EXPECT_FALSE(client.failure);
    }
}

TEST(NearbyClient, AFailureCanBeRetriedAndARunningTransferCancelled)
{
    auto client = holding_sent_transfer(id(9));
    // Only a failed transfer retries; only a queued or sending one cancels.
    EXPECT_EQ(nearby_retry(client, id(9)).error().text(), "nearby transfer is not retryable");
    // Cancelling the queued transfer succeeds and queues a Cancel request right away.
    auto cancelled = nearby_cancel(client, id(9));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->notice, "Cancelled");

    auto failed = event(EventKind::Failed, id(9));
    failed.reason = "timeout";
    (void)nearby_apply(client, { failed });
    // After the Failed event the client records id(9) as its failure, so cancel is refused and
    // retry becomes possible.
    EXPECT_EQ(client.failure, id(9));
    EXPECT_EQ(nearby_cancel(client, id(9)).error().text(), "nearby transfer is not cancellable");
    auto retried = nearby_retry(client, id(9));
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->notice, "Retrying…");
    // A successful retry clears the recorded failure.
    EXPECT_FALSE(client.failure);
    auto requests = nearby_poll(client, t0 + 1s);
    // Both commands go out in the order they were queued: Cancel first, Retry second, with
    // consecutive ids.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, RequestCommand(Cancel { id(9) }));
    EXPECT_EQ(requests[1].command, RequestCommand(Retry { id(9) }));
    EXPECT_EQ(requests[1].id, requests[0].id + 1);

    EXPECT_EQ(nearby_retry(client, id(4)).error().text(), "nearby transfer is not retryable");
    EXPECT_EQ(nearby_cancel(client, id(4)).error().text(), "nearby transfer is not cancellable");
}

// A decision succeeds only for the current offer and a destination from its list. A refusal queues
// nothing and keeps the offer. Declining sends remember as false even when true was asked, so
// nothing is remembered. After a decision the offer is cleared, and a second decision is refused
// with text that depends on whether the first one accepted or declined.
TEST(NearbyClient, AnOfferIsDecidedOnceIntoAnApprovedDestination)
{
    std::vector<Destination> const places { { id(20), "Downloads" }, { id(21), "Pictures" } };
    struct Case {
        Id16 transfer;
        std::optional<Id16> destination;
        bool remember;
        std::string result; // the notice, or the refusal
        RequestCommand request;
    };
    std::vector<Case> const cases {
        { id(5), id(21), true, "Accepted; receiving the item", Decide { id(5), id(21), true } },
        { id(5), id(20), false, "Accepted; receiving the item", Decide { id(5), id(20), false } },
        { id(5), std::nullopt, true, "Declined", Decide { id(5), std::nullopt, false } },
        { id(5), id(22), false, "nearby destination is no longer available", ListDevices {} },
        { id(6), id(20), false, "nearby transfer is no longer available", ListDevices {} },
    };
    for (auto const& [transfer, destination, remember, result, request] : cases) {
        auto client = holding_offer(id(5), places);
        ASSERT_EQ(client.offer, id(5));
        auto decided = nearby_decide(client, transfer, destination, remember);
        EXPECT_EQ(decided ? *decided->notice : decided.error().text(), result);
        auto requests = nearby_poll(client, t0 + 1s);
        if (!decided) {
            EXPECT_TRUE(requests.empty()) << result;
            EXPECT_EQ(client.offer, id(5));
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].command, request);
        EXPECT_FALSE(client.offer);
        // A destination is remembered only when the user asked to remember one and accepted into
        // it.
        bool const kept = remember && destination;
        EXPECT_EQ(client.remembered_destination.has_value(), kept) << result;
        // Decided once: a second answer is refused.
        auto again = nearby_decide(client, id(5), destination, false);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().text(),
            destination ? "nearby transfer no longer awaits a receiver decision"
                        : "nearby transfer is no longer available");
    }
}

// A Withdrawn event removes both the offer and its transfer, so a later decision finds nothing.
TEST(NearbyClient, AWithdrawnOfferClosesItsSheet)
{
    auto client = holding_offer(id(5), { { id(20), "Downloads" } });
    (void)nearby_apply(client, { event(EventKind::Withdrawn, id(5)) });
    EXPECT_FALSE(client.offer);
    EXPECT_TRUE(client.transfers.empty());
    EXPECT_EQ(nearby_decide(client, id(5), id(20), false).error().text(), "nearby transfer is no longer available");
}

// Losing the service fails the pending send with the given reason, clears the awaited requests and
// forgets which devices can receive. After reconnecting, the poll at 1.5 s asks for the list even
// though it was last asked at t0, less than two seconds earlier.
TEST(NearbyClient, LosingTheServiceAnswersWhatAwaitedItAndAsksForTheListWhenItReturns)
{
    auto client = listed({ { id(1), "Laptop", true } });
    auto picked = nearby_pick_device(client, "/home/u/a.txt", id(1));
    ASSERT_TRUE(picked && picked->request_id);
    ASSERT_EQ(nearby_poll(client, t0 + 1s).size(), 1u);
    auto applied = nearby_service_lost(client, "connection reset");
    ASSERT_EQ(applied.sends.size(), 1u);
    EXPECT_FALSE(applied.sends[0].queued);
    EXPECT_EQ(applied.sends[0].text, "Nearby Send unavailable: connection reset");
    EXPECT_EQ(client.status, "Nearby Send unavailable: connection reset");
    EXPECT_TRUE(client.awaiting.empty());
    EXPECT_TRUE(receiving_devices(client).empty());

    nearby_service_connected(client);
    auto requests = nearby_poll(client, t0 + 1500ms);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(kind_of(requests[0].command), RequestKind::ListDevices);
}

// Before any list arrives the picker shows a single waiting item. A list with no receiving device
// shows "No nearby devices". Otherwise a header with no device comes first, then one item per
// receiving device in list order, with Busy left out.
TEST(NearbyPresentation, ThePickerSaysWhetherDevicesAreThere)
{
    NearbyClient waiting;
    auto items = picker_items(waiting);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "Looking for nearby devices…");

    EXPECT_EQ(picker_items(listed({ { id(2), "Busy", false } }))[0].label, "No nearby devices");

    items = picker_items(listed({ { id(1), "Laptop", true }, { id(2), "Busy", false }, { id(3), "Tablet", true } }));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].label, "Send to a nearby device");
    EXPECT_FALSE(items[0].device);
    EXPECT_EQ(items[1].label, "Send to Laptop");
    EXPECT_EQ(items[1].device, id(1));
    EXPECT_EQ(items[2].device, id(3));
}

// The sheet takes its title from the sending device and its summary from the item. Its last line
// counts the approved destinations, or says none are approved.
TEST(NearbyPresentation, TheOfferSheetAndItsDestinationMenu)
{
    auto client = holding_offer(id(5), { { id(20), "Downloads" }, { id(21), "Pictures" } });
    auto const& offer = client.transfers.at(0);
    auto sheet = offer_sheet(offer);
    EXPECT_EQ(sheet.title, "Phone wants to send you an item");
    EXPECT_EQ(sheet.summary, "photo.jpg");
    EXPECT_EQ(sheet.lines,
        (std::vector<std::string> {
            "Size: 2048 bytes", "The item is saved only where you choose.", "2 approved places to save" }));
    // A copy of the offer with no destinations, to show the sheet's last line when there is no
    // place to save.
    auto none = offer;
    none.destinations.clear();
    EXPECT_EQ(offer_sheet(none).lines.back(), "No place to save items has been approved");

    client.remembered_destination = Destination { id(21), "Pictures" };
    // The remembered destination comes first. Each destination gets a Save item and an Always Save
    // item, and Declined comes last. With Pictures remembered, menu[2] is its Always Save item,
    // which sets remember.
    auto menu = destination_items(client, offer);
    std::vector<std::string> labels;
    for (auto const& item : menu)
        labels.push_back(item.label);
    EXPECT_EQ(labels,
        (std::vector<std::string> { "Choose where to save", "Save to Pictures", "Always Save to Pictures",
            "Save to Downloads", "Always Save to Downloads", "Declined" }));
    EXPECT_TRUE(menu[2].remember);
    EXPECT_EQ(menu[2].destination, id(21));
    EXPECT_EQ(menu.back().choice, DestinationItem::Choice::Decline);
}
