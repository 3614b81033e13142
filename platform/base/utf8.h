#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The one rule for ill-formed UTF-8 in this program: well-formed means no
// overlong forms, no surrogates (U+D800 to U+DFFF) and nothing above
// U+10FFFF; repair replaces each maximal subpart of an ill-formed sequence
// with one U+FFFD, as the Unicode standard recommends. A maximal subpart is
// the longest prefix of a well-formed sequence that the bytes start with, or
// a single byte when they start no such prefix: "\xE2\x82z" is one U+FFFD then
// "z", "\xC0\xAF" is two.

// One step of decoding at `at` (which must be inside `text`).
struct Utf8Sequence {
    // The code point, or U+FFFD for an ill-formed sequence.
    char32_t code_point;
    // Bytes taken: the whole sequence, or the maximal subpart (at least one).
    std::size_t length;
    bool valid;
};
[[nodiscard]] Utf8Sequence decode_utf8(std::string_view text, std::size_t at);

// `bytes` unchanged when they are valid UTF-8; otherwise every maximal
// ill-formed subsequence becomes one U+FFFD, as Unicode recommends. File
// names are shown this way while operations keep the exact bytes.
[[nodiscard]] std::string lossy_utf8(std::string_view bytes);

// The byte offset of the first byte that does not begin a well-formed UTF-8
// sequence (no overlongs, surrogates or values above U+10FFFF), or nothing
// for valid text.
[[nodiscard]] std::optional<std::size_t> first_invalid_utf8(std::string_view text);

[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Appends `code_point` encoded as UTF-8; a surrogate or a value above
// U+10FFFF is appended as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

}
