#pragma once

// The bidirectional control characters: U+061C, U+200E, U+200F, U+202A to
// U+202E and U+2066 to U+2069. They have no glyph of their own but change the
// order in which the text around them is drawn, so a name holding one can
// read as something it is not ("photo<U+202E>gpj.exe" drawn as
// "photoexe.jpg").

#include <cstddef>
#include <string_view>

namespace base {

// The code point of the bidirectional control character encoded in UTF-8 at
// `at` in `text`, or 0 when none starts there.
char32_t bidi_control_at(std::string_view text, std::size_t at);

// The length of that character's encoding: 2 for U+061C, 3 for the others.
constexpr std::size_t bidi_control_length(char32_t code_point) { return code_point < 0x800 ? 2 : 3; }

bool holds_bidi_control(std::string_view text);

}
