#include "base/bidi_controls.h"

namespace base {

char32_t bidi_control_at(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
    };
    // U+061C ARABIC LETTER MARK is D8 9C.
    if (byte(0) == 0xD8 && byte(1) == 0x9C)
        return 0x061C;
    if (byte(0) != 0xE2)
        return 0;
    char32_t code_point = 0x2000 | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    if ((byte(1) & 0xC0u) != 0x80 || (byte(2) & 0xC0u) != 0x80)
        return 0;
    bool control = code_point == 0x200E || code_point == 0x200F || (code_point >= 0x202A && code_point <= 0x202E)
        || (code_point >= 0x2066 && code_point <= 0x2069);
    return control ? code_point : 0;
}

bool holds_bidi_control(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (bidi_control_at(text, at))
            return true;
    }
    return false;
}

}
