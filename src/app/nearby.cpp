/*
 * Connects the explorer to a nearby-transfer service and turns the client's state into sheets,
 * notices, menus and resources. poll_nearby is the pump. It gathers the requests the client wants
 * sent and encodes them onto the request channel, or fails them at once when there is no channel.
 * It then applies the channel's reports to the client and keeps the confirmation sheet in step
 * with the client's current offer and failure. The commands (send, decide, retry, cancel) call
 * into the nearby_send client and show any notice it returns. All of this shares the one client in
 * state.features.nearby.
 */
#include "app/nearby.h"

#include "app/effects.h"
#include "app/explorer_state.h"
#include "app/navigation.h"
#include "command/resource_address.h"
#include "i18n/translate.h"
#include "nearby_send/presentation.h"
#include "nearby_send/wire.h"
#include "services/request_channel/request_channel.h"

#include <nlohmann/json.hpp>

namespace files::app {

namespace {

    namespace nearby = nearby_send;

    // The failure text of every request that is handed on while no channel exists.
    constexpr char const* no_service_text = "no nearby transfer service is configured";

    nearby::NearbyClient& client_of(ExplorerState& state) { return state.features.nearby; }
    nearby::NearbyClient const& client_of(ExplorerState const& state) { return state.features.nearby; }

    // Serialises an id as a JSON array of its bytes as integers; bytes 1 and 2 give "[1,2]".
    std::string id_json(cmd::NearbyId const& id)
    {
        return nlohmann::json(std::vector<int>(id.begin(), id.end())).dump();
    }

    // Gives the open sheet's transfer only when its confirmation is of kind Confirm; any other
    // sheet, or none, gives nothing.
    template<typename Confirm> std::optional<cmd::NearbyId> sheet_transfer(ExplorerState const& state)
    {
        if (!state.sheet || !state.sheet->confirm)
            return std::nullopt;
        if (auto const* confirm = std::get_if<Confirm>(&*state.sheet->confirm))
            return confirm->transfer;
        return std::nullopt;
    }

    Sheet sheet_of(nearby::SheetText text, Confirmation confirm)
    {
        return { std::move(text.title), std::move(text.summary), std::move(text.lines), std::move(confirm), true };
    }

    // Opens the sheet of a new offer or failure, and closes one whose
    // transfer went away.
    void follow_sheets(ExplorerState& state, std::optional<cmd::NearbyId> const& offer_before,
        std::optional<cmd::NearbyId> const& failure_before)
    {
        auto const& client = client_of(state);
        auto shown_offer = sheet_transfer<ConfirmNearbyOffer>(state);
        auto shown_failure = sheet_transfer<ConfirmNearbyRetry>(state);
        // A shown sheet closes when the client's current offer or failure no longer matches the
        // transfer it shows.
        if ((shown_offer && client.offer != shown_offer) || (shown_failure && client.failure != shown_failure))
            state.sheet.reset();
        // A sheet opens only when the offer or failure differs from its value before this poll, so
        // an unchanged one is not reopened on every poll.
        if ((client.offer && client.offer != offer_before) || (client.failure && client.failure != failure_before))
            open_nearby_sheet(state);
    }

    void show(ExplorerState& state, nearby::Applied applied)
    {
        auto& client = client_of(state);
        if (applied.notice)
            set_notice(state, std::move(*applied.notice));
        for (auto const& send : applied.sends) {
            // A send result finishes the held effect only if it answers the send that effect was
            // tied to. effect_send is cleared first, so the effect finishes once.
            if (!client.effect_send || *client.effect_send != send.request_id)
                continue;
            client.effect_send.reset();
            EffectOutcome outcome;
            // A queued send succeeds with its text as a JSON string; otherwise the effect fails
            // with that text.
            outcome.result = send.queued ? ui::EffectResult::succeeded(nlohmann::json(send.text).dump())
                                         : ui::EffectResult::failed("files.nearby_send_failed", send.text, true);
            finish_held_effect(state, std::move(outcome));
        }
    }

    void show_outcome(ExplorerState& state, nearby::Outcome outcome)
    {
        if (outcome.notice)
            set_notice(state, std::move(*outcome.notice));
    }

}

void open_nearby_sheet(ExplorerState& state)
{
    auto const& client = client_of(state);
    // An offer takes precedence over a failure. When the id no longer names a transfer, the
    // current sheet is left as it is.
    if (client.offer) {
        if (auto const* offer = nearby::find_transfer(client, *client.offer))
            state.sheet = sheet_of(nearby::offer_sheet(*offer), ConfirmNearbyOffer { offer->id });
    } else if (client.failure) {
        if (auto const* failed = nearby::find_transfer(client, *client.failure))
            state.sheet = sheet_of(nearby::failure_sheet(*failed), ConfirmNearbyRetry { failed->id });
    }
}

void connect_nearby(
    ExplorerState& state, std::optional<std::filesystem::path> const& socket, std::function<void()> wake)
{
    // Without a socket the channel stays empty, and poll_nearby then answers each request with
    // no_service_text.
    if (socket)
        client_of(state).channel = std::make_shared<services::RequestChannel>(*socket, std::move(wake));
}

bool open_nearby_picker(ExplorerState& state)
{
    auto outcome = nearby::nearby_send(
        client_of(state), state.selected_paths(), { state.pointer.last_cursor.x, state.pointer.last_cursor.y });
    // A notice from the client means there is no picker to show: the notice is shown and false
    // returned.
    if (outcome.notice) {
        set_notice(state, std::move(*outcome.notice));
        return false;
    }
    return true;
}

base::Result<void> nearby_send_item(
    ExplorerState& state, std::filesystem::path const& item, cmd::NearbyId const& device)
{
    auto& client = client_of(state);
    // An action names a device of the list the explorer holds; before the
    // first list there is none it could name.
    if (!client.devices)
        return base::fail("nearby device is no longer available");
    // TRY returns the client's error early, so no notice is set on failure.
    auto picked = TRY(nearby::nearby_pick_device(client, item, device));
    set_notice(state, std::move(picked.notice));
    return {};
}

base::Result<void> nearby_decide_offer(ExplorerState& state, cmd::NearbyDecide const& decision)
{
    // The shown transfer is captured before deciding, so the sheet closes only if it showed this
    // very transfer. A client error returns before anything is closed.
    auto const shown = sheet_transfer<ConfirmNearbyOffer>(state);
    show_outcome(state,
        TRY(nearby::nearby_decide(client_of(state), decision.transfer, decision.destination, decision.remember)));
    if (shown == decision.transfer)
        state.sheet.reset();
    return {};
}

base::Result<void> nearby_retry_transfer(ExplorerState& state, cmd::NearbyId const& transfer)
{
    auto const shown = sheet_transfer<ConfirmNearbyRetry>(state);
    show_outcome(state, TRY(nearby::nearby_retry(client_of(state), transfer)));
    if (shown == transfer)
        state.sheet.reset();
    return {};
}

base::Result<void> nearby_cancel_transfer(ExplorerState& state, cmd::NearbyId const& transfer)
{
    show_outcome(state, TRY(nearby::nearby_cancel(client_of(state), transfer)));
    return {};
}

bool hold_nearby_send_effect(ExplorerState& state, ui::InvocationId const& id)
{
    auto& client = client_of(state);
    // The effect is held only while the last send still waits in the outbox. effect_send ties the
    // hold to that send, and show() later finishes it.
    if (!client.last_send || !client.outbox.contains(*client.last_send) || !hold_effect(state, id))
        return false;
    client.effect_send = client.last_send;
    return true;
}

bool poll_nearby(ExplorerState& state, ui::Clock::time_point now)
{
    auto& client = client_of(state);
    // These snapshots let the end of the poll tell whether anything visible changed.
    auto const offer_before = client.offer;
    auto const failure_before = client.failure;
    auto const notices_before = state.presentation.notice_serial;
    auto const effect_before = client.effect_send;
    auto const transfers_before = client.transfers.size();

    std::vector<services::ChannelRequest> out;
    // Without a service the device list is not asked for; what the user asked
    // for is answered at once.
    auto handed = client.channel ? nearby::nearby_poll(client, now) : std::vector<nearby::Request> {};
    // Without a channel, the outbox moves into the handed list and is recorded as awaiting, so
    // each request gets a failure answer in the loop below.
    if (!client.channel) {
        for (auto& [id, command] : client.outbox)
            handed.push_back({ id, std::move(command) });
        client.outbox.clear();
        for (auto const& request : handed)
            client.awaiting.insert_or_assign(request.id, request.command);
    }
    for (auto const& request : handed) {
        auto text = nearby::encode_request(request);
        // A request fails at once when there is no channel or encoding failed. The failure text is
        // the encoding error if encoding failed, otherwise no_service_text.
        if (!client.channel || !text)
            show(
                state, nearby::nearby_request_failed(client, request.id, text ? no_service_text : text.error().text()));
        else
            out.push_back({ request.id, std::move(*text) });
    }
    bool changed = false;
    if (client.channel) {
        // The batch is submitted even when empty. Every report taken afterwards counts as a
        // change.
        client.channel->submit(std::move(out));
        for (auto& report : client.channel->take()) {
            changed = true;
            switch (report.kind) {
            case services::ChannelReport::Kind::Connected:
                nearby::nearby_service_connected(client);
                break;
            case services::ChannelReport::Kind::Lost:
                show(state, nearby::nearby_service_lost(client, report.text));
                break;
            case services::ChannelReport::Kind::Undelivered:
                show(state, nearby::nearby_request_failed(client, report.request_id, report.text));
                break;
            case services::ChannelReport::Kind::Received:
                // A message that cannot be read changes nothing; the
                // request it may answer is answered when the service goes.
                if (auto incoming = nearby::decode_incoming(report.text))
                    show(state, nearby::nearby_apply(client, { std::move(*incoming) }));
                break;
            }
        }
    }
    follow_sheets(state, offer_before, failure_before);
    // Besides reports, a new notice, a moved offer or failure, a finished effect or a changed
    // transfer count also counts as a change.
    changed = changed || state.presentation.notice_serial != notices_before || client.offer != offer_before
        || client.failure != failure_before || client.effect_send != effect_before
        || client.transfers.size() != transfers_before;
    if (changed)
        state.presentation.redraw = true;
    return changed;
}

std::optional<ui::Clock::time_point> nearby_wake_deadline(ExplorerState const& state)
{
    auto const& client = client_of(state);
    // Only with a channel is there a device refresh to wake for.
    if (!client.channel)
        return std::nullopt;
    return client.next_device_refresh;
}

void nearby_sheet_closed(ExplorerState& state)
{
    auto& client = client_of(state);
    // Called as a sheet closes. A retry sheet dismisses the failure, and an offer sheet clears the
    // offer so open_nearby_sheet will not show it again.
    if (sheet_transfer<ConfirmNearbyRetry>(state))
        nearby::dismiss_failure(client);
    if (sheet_transfer<ConfirmNearbyOffer>(state))
        client.offer.reset();
}

std::optional<cmd::NearbyId> offer_on_sheet(ExplorerState const& state)
{
    return sheet_transfer<ConfirmNearbyOffer>(state);
}

std::vector<MenuEntry> nearby_picker_entries(ExplorerState const& state)
{
    auto const& client = client_of(state);
    std::vector<MenuEntry> entries;
    for (auto& item : nearby::picker_items(client)) {
        MenuEntry entry { std::move(item.label), std::nullopt, ui::MenuCheck::None };
        // Items without a device, or with no picker open, become entries without a command, shown
        // for information only.
        if (item.device && client.picker)
            entry.command = cmd::NearbySend { client.picker->item, *item.device };
        entries.push_back(std::move(entry));
    }
    return entries;
}

ui::Point nearby_picker_anchor(ExplorerState const& state)
{
    auto const& picker = client_of(state).picker;
    return picker ? ui::Point { picker->anchor.x, picker->anchor.y } : state.pointer.last_cursor;
}

std::vector<MenuEntry> nearby_destination_entries(ExplorerState const& state, cmd::NearbyId const& offer)
{
    auto const& client = client_of(state);
    auto const* transfer = nearby::find_transfer(client, offer);
    if (!transfer)
        return {};
    std::vector<MenuEntry> entries;
    for (auto& item : nearby::destination_items(client, *transfer)) {
        MenuEntry entry { std::move(item.label), std::nullopt, ui::MenuCheck::None };
        // Items whose choice is None get no command.
        if (item.choice != nearby::DestinationItem::Choice::None)
            entry.command = cmd::NearbyDecide { offer, item.destination, item.remember };
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ui::Resource> nearby_transfer_resources(ExplorerState const& state)
{
    using ui::ActionSpec;
    using ui::InvocationKind;
    std::vector<ui::Resource> resources;
    // One resource per transfer. An offer gets an accept action per destination, with payload
    // "[transfer, destination, false]", plus a decline with a null destination. A failed transfer
    // gets retry, a queued or sending one gets cancel, and an accepted one gets no action.
    for (auto const& transfer : client_of(state).transfers) {
        auto const id = id_json(transfer.id);
        ui::Resource resource("files.nearby-transfer",
            "nearby-transfer:" + command::nearby_locator("transfer", transfer.id), transfer.item);
        switch (transfer.state) {
        case nearby::TransferState::Offer:
            for (auto const& destination : transfer.destinations) {
                resource.with_action(ActionSpec("accept-" + command::nearby_locator("destination", destination.id),
                    i18n::translate_with("files-nearby-save-to-destination", { { "destination", destination.label } }),
                    "files.nearby-decide")
                                         .with_payload("[" + id + "," + id_json(destination.id) + ",false]")
                                         .execution(InvocationKind::Effect));
            }
            resource.with_action(ActionSpec("decline", i18n::translate("files-nearby-declined"), "files.nearby-decide")
                                     .with_payload("[" + id + ",null,false]")
                                     .execution(InvocationKind::Effect));
            break;
        case nearby::TransferState::Failed:
            resource.with_action(ActionSpec("retry", i18n::translate("files-nearby-retry"), "files.nearby-retry")
                                     .with_payload(id)
                                     .execution(InvocationKind::Effect));
            break;
        case nearby::TransferState::Queued:
        case nearby::TransferState::Sending:
            resource.with_action(ActionSpec("cancel", i18n::translate("files-nearby-cancelled"), "files.nearby-cancel")
                                     .with_payload(id)
                                     .execution(InvocationKind::Effect));
            break;
        case nearby::TransferState::Accepted:
            break;
        }
        resources.push_back(std::move(resource));
    }
    return resources;
}

std::vector<NearbyDeviceAction> nearby_device_actions(ExplorerState const& state)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::vector<NearbyDeviceAction> actions;
    for (auto const& device : nearby::receiving_devices(client_of(state))) {
        std::string operation = "send-nearby-";
        // The operation name carries the first six bytes of the device id as twelve lowercase hex
        // digits; a first byte of 0xA3 gives "a3". The payload is the whole id as JSON.
        for (std::size_t i = 0; i < 6; ++i) {
            operation += digits[device.id[i] >> 4];
            operation += digits[device.id[i] & 15];
        }
        actions.push_back({ std::move(operation),
            i18n::translate_with("files-action-send-nearby-device", { { "device", device.label } }),
            id_json(device.id) });
    }
    return actions;
}

}
