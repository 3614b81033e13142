/*
 * Copies the name byte by byte, except that each bidirectional control is replaced by a bracketed
 * escape of its code point.
 */
#include "model/visible_name.h"

#include "base/bidi_controls.h"

#include <cstdint>

namespace files::model {

std::string visible_name(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        if (auto control = base::bidi_control_at(name, at)) {
            static constexpr char digits[] = "0123456789ABCDEF";
            out += "[U+";
            // Emits four hex digits, top nibble first: 0x202E gives 2, 0, 2, E.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += digits[(static_cast<std::uint32_t>(control) >> shift) & 0xF];
            out += ']';
            at += base::bidi_control_length(control);
        } else {
            out += name[at++];
        }
    }
    return out;
}

}
