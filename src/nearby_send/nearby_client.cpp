/*
 * Keeps the explorer's side of nearby transfers as plain state driven from the interface thread.
 * User actions check the held state and queue commands in the outbox through queue_request.
 * nearby_poll moves queued commands to awaiting and returns them for the channel, and nearby_apply
 * matches responses to awaiting by request id and applies transfer events to the held transfers.
 * Status text lands in client.status and, when it is announced, in Applied::notice. Losing the
 * service fails every awaiting request and drops transfers, devices, offer and failure.
 */
#include "nearby_send/nearby_client.h"

#include "base/utf8.h"
#include "i18n/translate.h"
#include "nearby_send/status_text.h"

#include <algorithm>
#include <limits>

namespace files::nearby_send {

// Relies on the variant alternatives being in the same order as the RequestKind enumerators:
// Decide is index 2 and maps to kind 3. Reordering either one breaks the mapping.
RequestKind kind_of(RequestCommand const& command) { return static_cast<RequestKind>(command.index() + 1); }

namespace {

    // The pointer points into client.transfers, so any push_back or erase on that vector leaves it
    // dangling.
    Transfer* find(NearbyClient& client, Id16 const& id)
    {
        auto found = std::ranges::find(client.transfers, id, &Transfer::id);
        return found == client.transfers.end() ? nullptr : &*found;
    }

    void forget(NearbyClient& client, Id16 const& id)
    {
        // Also closes the offer or failure sheet if it was showing this transfer.
        std::erase_if(client.transfers, [&](Transfer const& transfer) { return transfer.id == id; });
        if (client.offer == id)
            client.offer.reset();
        if (client.failure == id)
            client.failure.reset();
    }

    Device const* find_device(NearbyClient const& client, Id16 const& id)
    {
        if (!client.devices)
            return nullptr;
        auto found = std::ranges::find(*client.devices, id, &Device::id);
        return found == client.devices->end() ? nullptr : &*found;
    }

    bool list_queued(NearbyClient const& client)
    {
        // Looks in both the outbox and awaiting, so nearby_poll never queues a second listing
        // while one is still queued or unanswered.
        auto queued = [](auto const& pair) { return std::holds_alternative<ListDevices>(pair.second); };
        return std::ranges::any_of(client.outbox, queued) || std::ranges::any_of(client.awaiting, queued);
    }

    void set_status(NearbyClient& client, Applied& applied, std::string text)
    {
        client.status = text;
        applied.notice = std::move(text);
    }

    // Sends what was waiting for the list, or says why it cannot go.
    void send_target(NearbyClient& client, Applied& applied)
    {
        if (!client.target)
            return;
        // Cleared before picking. Because devices is set by now, nearby_pick_device either queues
        // or refuses and never stores the target again.
        auto target = std::move(*client.target);
        client.target.reset();
        auto picked = nearby_pick_device(client, target.item, target.device);
        // Only a refusal is announced; a queued send waits for its own response.
        if (!picked)
            set_status(client, applied, unavailable_text(picked.error().text()));
    }

    void apply_response(NearbyClient& client, Response const& response, Applied& applied)
    {
        // Ids not awaited, such as those already answered or cleared by a service loss, are
        // ignored.
        auto awaited = client.awaiting.find(response.request_id);
        if (awaited == client.awaiting.end())
            return;
        // Taken out before the erase so the command is still usable after its map node is gone.
        auto command = std::move(awaited->second);
        client.awaiting.erase(awaited);
        if (std::holds_alternative<ListDevices>(command)) {
            // The list is asked for in the background: a failure is kept as
            // the status, not announced.
            if (response.error) {
                client.status = unavailable_text(*response.error);
                return;
            }
            if (response.answer != "devices") {
                client.status = unexpected_response_text;
                return;
            }
            // The whole list is replaced, even by an empty one, and only then is any waiting
            // target sent.
            client.devices = response.devices;
            send_target(client, applied);
            return;
        }
        if (auto const* send = std::get_if<SendItem>(&command)) {
            SendAnswer answer { response.request_id, false, {} };
            if (response.error)
                answer.text = unavailable_text(*response.error);
            else if (response.answer != "queued" || !response.transfer)
                answer.text = unexpected_response_text;
            else {
                answer.queued = true;
                answer.text = send_queued_text;
                // A transfer already held, for example added by an earlier response, is not added
                // twice. The device label is empty when the device is no longer in the list.
                if (!find(client, *response.transfer)) {
                    auto const* device = find_device(client, send->device);
                    client.transfers.push_back({ *response.transfer, send->item.filename().string(),
                        device ? device->label : std::string(), TransferState::Queued, 0, {}, 0, {} });
                }
            }
            set_status(client, applied, answer.text);
            applied.sends.push_back(std::move(answer));
            return;
        }
        // Decisions, retries and cancellations show their result through the
        // transfer events; only a refusal is worth a line of its own.
        if (response.error)
            set_status(client, applied, unavailable_text(*response.error));
        else if (response.answer != "ok")
            set_status(client, applied, unexpected_response_text);
    }

    void apply_event(NearbyClient& client, Event const& event, Applied& applied)
    {
        if (event.kind == EventKind::Message)
            return set_status(client, applied, event_status(event));
        auto* transfer = find(client, event.transfer);
        if (event.kind == EventKind::Offer) {
            // A repeated offer for a held transfer is ignored.
            if (transfer)
                return;
            client.transfers.push_back({ event.transfer, event.item, event.device, TransferState::Offer, 0, {},
                event.bytes, event.destinations });
            // The newest offer becomes the shown sheet, replacing any earlier one.
            client.offer = event.transfer;
            return;
        }
        // An event about a transfer the explorer does not hold changes nothing.
        if (!transfer)
            return;
        switch (event.kind) {
        case EventKind::Queued:
            transfer->state = TransferState::Queued;
            break;
        case EventKind::Sending:
            transfer->state = TransferState::Sending;
            transfer->percent = event.percent;
            break;
        case EventKind::Failed:
            transfer->state = TransferState::Failed;
            transfer->reason = event.reason;
            client.failure = transfer->id;
            break;
        case EventKind::Cancelled:
        case EventKind::Completed:
        case EventKind::Withdrawn:
            // After forget, transfer dangles; only event is read below.
            forget(client, event.transfer);
            break;
        case EventKind::Offer:
        case EventKind::Message:
            break;
        }
        // A withdrawn offer disappears silently; every other kind that reaches here updates and
        // announces the status.
        if (event.kind != EventKind::Withdrawn)
            set_status(client, applied, event_status(event));
    }

    base::Result<Transfer*> held(NearbyClient& client, Id16 const& id, char const* refusal)
    {
        auto* transfer = find(client, id);
        if (!transfer)
            return base::fail(refusal);
        return transfer;
    }

}

std::uint64_t queue_request(NearbyClient& client, RequestCommand command)
{
    auto const id = client.next_request_id;
    // Wraps from the largest value to 1, so 0 is never handed out. insert_or_assign replaces any
    // command still queued under the same id.
    client.next_request_id = id == std::numeric_limits<std::uint64_t>::max() ? 1 : id + 1;
    client.outbox.insert_or_assign(id, std::move(command));
    return id;
}

Outcome nearby_send(NearbyClient& client, std::vector<std::filesystem::path> const& selection, Anchor anchor)
{
    // Zero or several items give only the notice and leave the picker as it was.
    if (selection.size() != 1)
        return { i18n::translate("files-nearby-select-one") };
    client.picker = Picker { anchor, selection.front() };
    client.show_picker = true;
    return {};
}

base::Result<PickOutcome> nearby_pick_device(
    NearbyClient& client, std::filesystem::path const& item, Id16 const& device)
{
    // The picker closes on every path, refusals included.
    client.picker.reset();
    if (!client.devices) {
        // With no list yet, the choice replaces any earlier target and no request id is returned;
        // send_target sends it once the first list arrives.
        client.target = Target { device, item };
        return PickOutcome { std::nullopt, i18n::translate("files-nearby-queueing") };
    }
    auto const* listed = find_device(client, device);
    if (!listed || !listed->can_receive)
        return base::fail("nearby device is no longer available");
    // The service names items by text; a path it cannot carry is refused here
    // rather than sent mangled.
    if (!base::is_valid_utf8(item.native()))
        return base::fail("the item's path is not valid UTF-8");
    auto const id = queue_request(client, SendItem { item, device });
    client.last_send = id;
    return PickOutcome { id, i18n::translate("files-nearby-queueing") };
}

base::Result<Outcome> nearby_decide(
    NearbyClient& client, Id16 const& transfer_id, std::optional<Id16> const& destination, bool remember)
{
    // TRY returns the refusal from held when the transfer is not held.
    auto* transfer = TRY(held(client, transfer_id, "nearby transfer is no longer available"));
    if (transfer->state != TransferState::Offer)
        return base::fail("nearby transfer no longer awaits a receiver decision");
    std::optional<Destination> chosen;
    if (destination) {
        auto found = std::ranges::find(transfer->destinations, *destination, &Destination::id);
        if (found == transfer->destinations.end())
            return base::fail("nearby destination is no longer available");
        chosen = *found;
    }
    (void)queue_request(client, Decide { transfer_id, destination, remember && destination.has_value() });
    if (client.offer == transfer_id)
        client.offer.reset();
    // Declining forgets the transfer, so transfer is not touched after this branch. Accepting with
    // remember stores the chosen destination locally; remember without a destination never gets
    // this far.
    if (!chosen) {
        forget(client, transfer_id);
        return Outcome { i18n::translate("files-nearby-declined") };
    }
    transfer->state = TransferState::Accepted;
    if (remember)
        client.remembered_destination = chosen;
    return Outcome { i18n::translate("files-nearby-accepted") };
}

base::Result<Outcome> nearby_retry(NearbyClient& client, Id16 const& transfer_id)
{
    auto* transfer = find(client, transfer_id);
    if (!transfer || transfer->state != TransferState::Failed)
        return base::fail("nearby transfer is not retryable");
    (void)queue_request(client, Retry { transfer_id });
    // Set back to Queued at once, with the reason and failure sheet cleared, before the service
    // answers.
    transfer->state = TransferState::Queued;
    transfer->reason.clear();
    if (client.failure == transfer_id)
        client.failure.reset();
    return Outcome { i18n::translate("files-nearby-retrying") };
}

base::Result<Outcome> nearby_cancel(NearbyClient& client, Id16 const& transfer_id)
{
    auto const* transfer = find(client, transfer_id);
    // Only Queued or Sending can be cancelled. The state is left as it is, and the service's
    // Cancelled event is what forgets the transfer.
    if (!transfer || (transfer->state != TransferState::Queued && transfer->state != TransferState::Sending))
        return base::fail("nearby transfer is not cancellable");
    (void)queue_request(client, Cancel { transfer_id });
    return Outcome { i18n::translate("files-nearby-cancelled") };
}

void dismiss_failure(NearbyClient& client) { client.failure.reset(); }

std::vector<Request> nearby_poll(NearbyClient& client, Clock::time_point now)
{
    // A default refresh time of the clock's epoch makes the first poll due at once. For example,
    // at time t a listing is queued and the next one is due at t plus 2 seconds.
    if (now >= client.next_device_refresh && !list_queued(client)) {
        client.next_device_refresh = now + device_refresh_interval;
        (void)queue_request(client, ListDevices {});
    }
    std::vector<Request> handed;
    handed.reserve(client.outbox.size());
    // The map iterates in ascending id order, oldest first until the ids wrap. Each command is
    // copied into the returned request before it is moved into awaiting.
    for (auto& [id, command] : client.outbox) {
        handed.push_back({ id, command });
        client.awaiting.insert_or_assign(id, std::move(command));
    }
    client.outbox.clear();
    return handed;
}

Applied nearby_apply(NearbyClient& client, std::vector<Incoming> const& incoming)
{
    Applied applied;
    for (auto const& message : incoming) {
        if (auto const* response = std::get_if<Response>(&message))
            apply_response(client, *response, applied);
        else
            apply_event(client, std::get<Event>(message), applied);
    }
    return applied;
}

Applied nearby_request_failed(NearbyClient& client, std::uint64_t request_id, std::string const& reason)
{
    // A synthetic error response takes the normal response path. A failed send yields a SendAnswer
    // that is not queued, and a failed listing only sets the status quietly.
    return nearby_apply(client, { Response { request_id, reason, {}, {}, std::nullopt } });
}

Applied nearby_service_lost(NearbyClient& client, std::string const& reason)
{
    Applied applied;
    // Only a loss that cuts something short is announced; a service that is
    // simply not there stays quiet until the user asks for it.
    bool const cut_short = !client.transfers.empty() || std::ranges::any_of(client.awaiting, [](auto const& pair) {
        return !std::holds_alternative<ListDevices>(pair.second);
    });
    // The ids are copied first because nearby_request_failed erases from awaiting, which would
    // break a loop over it.
    std::vector<std::uint64_t> ids;
    for (auto const& [id, command] : client.awaiting)
        ids.push_back(id);
    for (auto id : ids) {
        // Only the send answers are kept; the per-request notices are overridden by the single
        // loss status set below.
        auto answered = nearby_request_failed(client, id, reason);
        for (auto& send : answered.sends)
            applied.sends.push_back(std::move(send));
    }
    // What was under way is the service's: the explorer can no longer act on
    // it, and hears of it again only if the service reports it.
    client.transfers.clear();
    // An empty list rather than no list, so a later pick is refused as unavailable instead of
    // being kept as a target.
    client.devices = std::vector<Device> {};
    client.offer.reset();
    client.failure.reset();
    client.status = unavailable_text(reason);
    if (cut_short)
        applied.notice = client.status;
    return applied;
}

// Moving the refresh time back to the epoch makes the next nearby_poll queue a listing, unless one
// is already queued or awaiting.
void nearby_service_connected(NearbyClient& client) { client.next_device_refresh = {}; }

Transfer const* find_transfer(NearbyClient const& client, Id16 const& id)
{
    auto found = std::ranges::find(client.transfers, id, &Transfer::id);
    return found == client.transfers.end() ? nullptr : &*found;
}

std::vector<Device> receiving_devices(NearbyClient const& client)
{
    // Empty when no list has arrived yet.
    std::vector<Device> out;
    if (client.devices) {
        for (auto const& device : *client.devices) {
            if (device.can_receive)
                out.push_back(device);
        }
    }
    return out;
}

}
