/*
 * Finds the bidirectional control characters listed in the header in UTF-8 text, decoding one
 * sequence at a time so that only a whole, valid character can match.
 */
#include "base/bidi_controls.h"

#include "base/utf8.h"

namespace base {

namespace {

    bool is_bidi_control(char32_t c)
    {
        return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069);
    }

}

char32_t bidi_control_at(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    auto const sequence = decode_utf8(text, at);
    // An invalid or truncated sequence answers 0, the same as an ordinary character.
    return sequence.valid && is_bidi_control(sequence.code_point) ? sequence.code_point : 0;
}

bool holds_bidi_control(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        auto const sequence = decode_utf8(text, at);
        if (sequence.valid && is_bidi_control(sequence.code_point))
            return true;
        at += sequence.length;
    }
    return false;
}

}
