/*
 * Builds one translated detail line per certified device of a trusted person, in the order the
 * devices are stored. Each line combines the device label, the hex of the first six bytes of its
 * key, the granted capabilities, and the issue and expiry times. The times are converted from
 * nanoseconds to milliseconds for the locale's date formatter.
 */
#include "base/hex.h"
#include "collab/trusted_identities.h"
#include "i18n/format.h"
#include "i18n/translate.h"

namespace files::collaboration {

namespace {

    constexpr std::uint64_t nanoseconds_per_millisecond = 1000000;

    std::string capabilities_text(identity::DeviceCapabilities const& capabilities)
    {
        std::string text;
        // Granted capabilities are joined with ", " in a fixed order; a device with none is
        // described as a plain member.
        auto const add = [&](bool granted, char const* id) {
            if (!granted)
                return;
            if (!text.empty())
                text += ", ";
            text += i18n::translate(id);
        };
        add(capabilities.can_own_workspaces, "files-device-cap-own");
        add(capabilities.can_admit_devices, "files-device-cap-admit");
        add(capabilities.can_act_as_host, "files-device-cap-host");
        add(capabilities.can_read_all_workspaces, "files-device-cap-read-all");
        return text.empty() ? i18n::translate("files-device-cap-member") : text;
    }

    std::string time_text(std::uint64_t nanoseconds)
    {
        // Integer division drops the nanoseconds below a millisecond, so 1500999999 ns becomes
        // 1500 ms.
        return i18n::format_epoch_ms(nanoseconds / nanoseconds_per_millisecond);
    }

}

std::vector<std::string> describe_devices(TrustedPerson const& person)
{
    std::vector<std::string> lines;
    lines.reserve(person.devices.size());
    for (auto const& device : person.devices) {
        // A device without an expiry time gets the no-expiry text instead of a formatted time.
        std::string const expiry = device.expires_at_ns
            ? i18n::translate_with("files-expires", { { "time", time_text(*device.expires_at_ns) } })
            : i18n::translate("files-no-expiry");
        // The fingerprint shows only the key's first six bytes in hex, not the whole key.
        lines.push_back(i18n::translate_with("files-certified-device-detail",
            {
                { "device", device.label },
                { "fingerprint", base::hex_text(std::span(device.device_key).first(6)) },
                { "capabilities", capabilities_text(device.capabilities) },
                { "issued", time_text(device.issued_at_ns) },
                { "expiry", expiry },
            }));
    }
    return lines;
}

}
