#pragma once

// Nearby Send in the explorer: the commands that reach the Nearby client,
// the polling of its request channel on the frame timer, and what the window
// shows of it (the device picker, the destination menu, the offer and
// failure sheets, the published transfers and per-device actions). The
// client itself is nearby_send's.

#include "app/command.h"
#include "app/menus.h"
#include "base/result.h"
#include "ui/actions.h"
#include "ui/widget.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace files::app {

struct ExplorerState;

// Opens the request channel to the service at `socket`. Without one every
// request is answered "no nearby transfer service is configured".
void connect_nearby(
    ExplorerState& state, std::optional<std::filesystem::path> const& socket, std::function<void()> wake);

// The picker for the one selected entry, at the pointer; false (with the
// notice set) when the selection is not exactly one entry.
bool open_nearby_picker(ExplorerState& state);
[[nodiscard]] base::Result<void> nearby_send_item(
    ExplorerState& state, std::filesystem::path const& item, cmd::NearbyId const& device);
[[nodiscard]] base::Result<void> nearby_decide_offer(ExplorerState& state, cmd::NearbyDecide const& decision);
[[nodiscard]] base::Result<void> nearby_retry_transfer(ExplorerState& state, cmd::NearbyId const& transfer);
[[nodiscard]] base::Result<void> nearby_cancel_transfer(ExplorerState& state, cmd::NearbyId const& transfer);

// After `files.nearby-send` was handled for an effect: the effect waits for
// the answer to the send it queued. False when it queued none.
bool hold_nearby_send_effect(ExplorerState& state, ui::InvocationId const& id);

// Hands over what is queued and applies what came back: notices, the offer
// and failure sheets, the send effect. True when anything changed.
bool poll_nearby(ExplorerState& state, ui::Clock::time_point now);
std::optional<ui::Clock::time_point> nearby_wake_deadline(ExplorerState const& state);

// Opens the sheet of the offer the client holds for a decision, else of its
// failure; replaces any open sheet.
void open_nearby_sheet(ExplorerState& state);
// The user closed the sheet: a failure is dismissed, an offer stays held
// (and published) without its sheet.
void nearby_sheet_closed(ExplorerState& state);
// The offer whose sheet is open, if one is.
std::optional<cmd::NearbyId> offer_on_sheet(ExplorerState const& state);

std::vector<MenuEntry> nearby_picker_entries(ExplorerState const& state);
// Where the picker opens.
ui::Point nearby_picker_anchor(ExplorerState const& state);
std::vector<MenuEntry> nearby_destination_entries(ExplorerState const& state, cmd::NearbyId const& offer);

// Each transfer the client holds, with the actions its state allows.
std::vector<ui::Resource> nearby_transfer_resources(ExplorerState const& state);

// The per-device send actions of an entry whose address is `quoted_address`
// (JSON text), for every listed device that can receive.
struct NearbyDeviceAction {
    std::string operation;
    std::string label;
    std::string id_json;
};
std::vector<NearbyDeviceAction> nearby_device_actions(ExplorerState const& state);

}
