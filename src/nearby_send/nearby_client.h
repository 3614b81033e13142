#pragma once

// The explorer's side of Nearby Send: the requests it queues for the
// desktop's nearby transfer service, what it keeps of the service's answers
// and transfer events, and what it asks the window to show (the device
// picker, the offer and failure sheets, the status line). It holds no
// connection: nearby_poll hands the queued requests over, and nearby_apply
// takes what came back. Interface thread only.

#include "base/result.h"
#include "nearby_send/nearby_messages.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {
class RequestChannel;
}

namespace files::nearby_send {

using Clock = std::chrono::steady_clock;

// No new device listing is asked for sooner than this after the last one.
inline constexpr auto device_refresh_interval = std::chrono::seconds(2);

enum class TransferState : std::uint8_t {
    // Offered by another device; awaits the user's decision.
    Offer,
    // Decided (accepted) and not yet reported queued by the service.
    Accepted,
    Queued,
    Sending,
    Failed,
};

struct Transfer {
    Id16 id {};
    std::string item;
    std::string device;
    TransferState state { TransferState::Queued };
    int percent { 0 };
    std::string reason;
    // Offers only.
    std::uint64_t bytes { 0 };
    std::vector<Destination> destinations;
};

// Where a context menu opens, in the window's logical pixels.
struct Anchor {
    double x { 0 };
    double y { 0 };
    bool operator==(Anchor const&) const = default;
};

struct Picker {
    Anchor anchor;
    std::filesystem::path item;
};

// A device chosen before the first device list arrived.
struct Target {
    Id16 device {};
    std::filesystem::path item;
};

struct NearbyClient {
    // Never 0; after the largest value it goes on at 1.
    std::uint64_t next_request_id { 1 };
    // Queued and not yet handed to the channel, by request id.
    std::map<std::uint64_t, RequestCommand> outbox;
    // Handed over and not yet answered.
    std::map<std::uint64_t, RequestCommand> awaiting;
    Clock::time_point next_device_refresh {};
    // Nothing until the first list arrives.
    std::optional<std::vector<Device>> devices;
    std::optional<Picker> picker;
    // A picker was asked for and the window has not shown it yet.
    bool show_picker { false };
    std::optional<Target> target;
    // The offer whose sheet is shown, and the failure whose sheet is shown.
    std::optional<Id16> offer;
    std::optional<Id16> failure;
    // Transfers the service reported and that are not over yet, oldest first.
    std::vector<Transfer> transfers;
    std::optional<Destination> remembered_destination;
    // The last transfer status line (English).
    std::string status;
    // The last send queued, and the send whose answer finishes the action
    // effect in flight (the explorer links the two when it starts one).
    std::optional<std::uint64_t> last_send;
    std::optional<std::uint64_t> effect_send;
    // The channel the requests travel on; none where no service is
    // configured, and in tests that carry them by hand.
    std::shared_ptr<services::RequestChannel> channel;
};

// What an operation asks the window to do besides what it changed in the
// client: the notice for the status line, already in the user's words.
struct Outcome {
    std::optional<std::string> notice;
};

// The answer to a send, once it is known: the action that started the send
// finishes its effect with it.
struct SendAnswer {
    std::uint64_t request_id { 0 };
    bool queued { false };
    std::string text;
};

struct Applied {
    std::optional<std::string> notice;
    std::vector<SendAnswer> sends;
};

// Queues one request and answers its id.
std::uint64_t queue_request(NearbyClient& client, RequestCommand command);

// Starts a send of the selection: exactly one item opens the picker at
// `anchor`; anything else only says "files-nearby-select-one".
Outcome nearby_send(NearbyClient& client, std::vector<std::filesystem::path> const& selection, Anchor anchor);

// Sends `item` to `device`: queued at once when the device is listed and can
// receive, kept as the target while no list has arrived yet. Answers the send
// request's id (nothing while it waits for the list) or why it cannot be
// sent. Closes the picker.
struct PickOutcome {
    std::optional<std::uint64_t> request_id;
    std::string notice;
};
[[nodiscard]] base::Result<PickOutcome> nearby_pick_device(
    NearbyClient& client, std::filesystem::path const& item, Id16 const& device);

// Answers the offer `transfer`: into `destination`, or declining it when
// there is none; `remember` keeps the destination for later offers.
[[nodiscard]] base::Result<Outcome> nearby_decide(
    NearbyClient& client, Id16 const& transfer, std::optional<Id16> const& destination, bool remember);
[[nodiscard]] base::Result<Outcome> nearby_retry(NearbyClient& client, Id16 const& transfer);
[[nodiscard]] base::Result<Outcome> nearby_cancel(NearbyClient& client, Id16 const& transfer);
// The failure sheet was closed without retrying.
void dismiss_failure(NearbyClient& client);

// Asks for the device list when it is due and none is queued, then hands
// over every queued request, oldest first.
std::vector<Request> nearby_poll(NearbyClient& client, Clock::time_point now);

// What the service returned, in the order it came.
Applied nearby_apply(NearbyClient& client, std::vector<Incoming> const& incoming);

// The channel could not deliver request `request_id`, or lost the service
// with every request still awaiting an answer; `reason` says why. The loss
// is announced only when it cut a transfer or a request short.
Applied nearby_request_failed(NearbyClient& client, std::uint64_t request_id, std::string const& reason);
Applied nearby_service_lost(NearbyClient& client, std::string const& reason);
// The service is there (again): the device list is asked for at the next poll.
void nearby_service_connected(NearbyClient& client);

Transfer const* find_transfer(NearbyClient const& client, Id16 const& id);
// Devices of the last list that can take an item now, in the list's order.
std::vector<Device> receiving_devices(NearbyClient const& client);

}
