#pragma once

// What the window shows of Nearby Send, in the user's words: the device
// picker, the destination menu and the two sheets. Plain data; the explorer
// turns it into its menu and sheet.

#include "nearby_send/nearby_client.h"

#include <optional>
#include <string>
#include <vector>

namespace files::nearby_send {

// An item without a device is the picker's header.
struct PickerItem {
    std::string label;
    std::optional<Id16> device;
};
std::vector<PickerItem> picker_items(NearbyClient const& client);

// The first item (no choice) is the menu's title; declining has no
// destination.
struct DestinationItem {
    std::string label;
    enum class Choice : std::uint8_t { None, Save, Decline } choice { Choice::None };
    std::optional<Id16> destination;
    bool remember { false };
};
std::vector<DestinationItem> destination_items(NearbyClient const& client, Transfer const& offer);

struct SheetText {
    std::string title;
    std::string summary;
    std::vector<std::string> lines;
};
SheetText offer_sheet(Transfer const& offer);
SheetText failure_sheet(Transfer const& failed);

}
