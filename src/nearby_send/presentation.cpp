/*
 * Builds the plain-data models for Nearby Send's window: the device picker, the destination menu
 * for an incoming offer, and the offer and failure sheets. Every user-facing label comes from the
 * translation catalogue by message key, and translate_with fills its named placeholders. Each
 * function only reads the client or transfer it is given and returns fresh data for the explorer
 * to render.
 */
#include "nearby_send/presentation.h"

#include "i18n/translate.h"

#include <algorithm>

namespace files::nearby_send {

using i18n::translate;
using i18n::translate_with;

std::vector<PickerItem> picker_items(NearbyClient const& client)
{
    auto const devices = receiving_devices(client);
    // The header tells three states apart, checked in this order: no device list yet shows
    // loading, a list with no receiving devices shows the empty notice, and anything else invites
    // a choice. For example, two receiving devices give three items: the header with no device,
    // then one item per device carrying its id.
    char const* header = !client.devices ? "files-nearby-loading-devices"
        : devices.empty()                ? "files-nearby-no-devices"
                                         : "files-nearby-choose-device";
    std::vector<PickerItem> items { { translate(header), std::nullopt } };
    for (auto const& device : devices)
        items.push_back({ translate_with("files-nearby-send-to-device", { { "device", device.label } }), device.id });
    return items;
}

std::vector<DestinationItem> destination_items(NearbyClient const& client, Transfer const& offer)
{
    using Choice = DestinationItem::Choice;
    std::vector<DestinationItem> items { { translate("files-nearby-choose-destination"), Choice::None, {}, false } };
    // The destination the user asked to keep using comes first.
    auto ordered = offer.destinations;
    if (client.remembered_destination) {
        std::stable_partition(ordered.begin(), ordered.end(),
            [&](Destination const& destination) { return destination.id == client.remembered_destination->id; });
    }
    // Each destination gives two items, one to save once and one to save and remember. With
    // destinations A, B and C and B remembered, the menu reads title, B, B-remember, A,
    // A-remember, C, C-remember, decline: eight items.
    for (auto const& destination : ordered) {
        items.push_back({ translate_with("files-nearby-save-to-destination", { { "destination", destination.label } }),
            Choice::Save, destination.id, false });
        items.push_back({ translate_with("files-nearby-save-and-remember", { { "destination", destination.label } }),
            Choice::Save, destination.id, true });
    }
    items.push_back({ translate("files-nearby-declined"), Choice::Decline, std::nullopt, false });
    return items;
}

SheetText offer_sheet(Transfer const& offer)
{
    SheetText sheet;
    sheet.title = translate_with("files-nearby-offer-title", { { "device", offer.device } });
    sheet.summary = translate_with("files-nearby-offer-summary", { { "name", offer.item } });
    // The sheet always has three lines: the size, the consent detail, then either the
    // no-destinations notice or the destination count.
    sheet.lines.push_back(translate_with("files-nearby-offer-size", { { "bytes", offer.bytes } }));
    sheet.lines.push_back(translate("files-nearby-consent-detail"));
    if (offer.destinations.empty())
        sheet.lines.push_back(translate("files-nearby-no-destinations"));
    else
        sheet.lines.push_back(
            translate_with("files-nearby-destination-count", { { "count", offer.destinations.size() } }));
    return sheet;
}

SheetText failure_sheet(Transfer const& failed)
{
    SheetText sheet;
    sheet.title = translate("files-nearby-failed-title");
    // The summary is the item name as the transfer reports it, not a catalogue string.
    sheet.summary = failed.item;
    sheet.lines.push_back(translate_with("files-nearby-failed-device", { { "device", failed.device } }));
    sheet.lines.push_back(translate("files-nearby-retry-detail"));
    return sheet;
}

}
