/*
 * Checks, decodes, repairs and encodes UTF-8 under one rule for ill-formed input. decode_utf8
 * reads one sequence at an offset. first_invalid_utf8 and lossy_utf8 walk the text with it and
 * step over ASCII bytes themselves, and is_valid_utf8 rests on first_invalid_utf8. append_utf8
 * works the other way, from a code point to bytes.
 */
#include "base/utf8.h"

#include <cstdint>

namespace base {

namespace {

    // Appended by lossy_utf8 once for each ill-formed subpart.
    constexpr std::string_view replacement = "\xEF\xBF\xBD";

    // The unsigned cast stops bytes from 0x80 up from comparing as negative where char is signed.
    bool is_ascii(char c) { return static_cast<std::uint8_t>(c) < 0x80; }

}

Utf8Sequence decode_utf8(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t const lead = byte(at);
    if (lead < 0x80)
        return { lead, 1, true };
    std::size_t length = 0;
    // The range of the second byte; it excludes overlong forms (after E0 and
    // F0), surrogates (after ED) and values above U+10FFFF (after F4).
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t value = 0;
    // The lead keeps its payload bits and each continuation adds six more: lead 0xE2 gives 0x02,
    // then 0x82 and 0xAC make 0x82 and then 0x20AC.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes and the leads C0, C1 and F5 or above never start a sequence, so each
        // is a one-byte subpart.
        return { 0xFFFD, 1, false };
    }
    for (std::size_t k = 1; k < length; ++k) {
        std::uint8_t const lower_bound = k == 1 ? low : 0x80;
        std::uint8_t const upper_bound = k == 1 ? high : 0xBF;
        // Returning k counts the lead and the good continuations before the failure, which is the
        // maximal subpart. The failing byte is then read again as a new start.
        if (at + k >= text.size() || byte(at + k) < lower_bound || byte(at + k) > upper_bound)
            return { 0xFFFD, k, false };
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    return { value, length, true };
}

std::string lossy_utf8(std::string_view bytes)
{
    auto const invalid = first_invalid_utf8(bytes);
    if (!invalid)
        return std::string(bytes);

    // Everything before the first invalid byte was already checked, so it is copied in one piece.
    std::string out(bytes.substr(0, *invalid));
    out.reserve(bytes.size() + 8);
    std::size_t i = *invalid;
    while (i < bytes.size()) {
        if (is_ascii(bytes[i])) {
            out.push_back(bytes[i++]);
            continue;
        }
        auto const sequence = decode_utf8(bytes, i);
        if (sequence.valid)
            out.append(bytes.substr(i, sequence.length));
        else
            out.append(replacement);
        // The length is at least one in every case, so the loop always advances.
        i += sequence.length;
    }
    return out;
}

std::optional<std::size_t> first_invalid_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_ascii(text[i])) {
            ++i;
            continue;
        }
        auto const sequence = decode_utf8(text, i);
        if (!sequence.valid)
            return i;
        i += sequence.length;
    }
    return std::nullopt;
}

bool is_valid_utf8(std::string_view text) { return !first_invalid_utf8(text).has_value(); }

void append_utf8(std::string& out, char32_t code_point)
{
    // Replacing these first means the output always decodes as valid.
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        code_point = 0xFFFD;
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}
