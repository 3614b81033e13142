/*
 * Checks the UTF-8 helpers against one table of byte strings. first_invalid_utf8 must give the
 * offset of the first ill-formed byte, and is_valid_utf8 must agree with it. lossy_utf8 must swap
 * each maximal ill-formed subpart for one replacement character and keep valid text as it is. A
 * second table checks decode_utf8 at offset 0, which yields either the code point and its byte
 * length, or 0xFFFD with the length of the subpart it rejected.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace {

// Encoded bytes of the replacement character that repair inserts, three bytes long.
std::string const fffd = "\xEF\xBF\xBD";

// Builds count copies of fffd end to end, so replacements(3) is nine bytes; a count of zero or
// less gives an empty string.
std::string replacements(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += fffd;
    return out;
}

// Each row gives the bytes, the offset of the first ill-formed byte (none
// for valid text) and the text after repair: one U+FFFD per maximal subpart.
TEST(Utf8, ValidationAndRepairFollowOneRule)
{
    // One table row; first_invalid is empty exactly when the bytes are valid.
    struct Case {
        char const* label;
        std::string bytes;
        std::optional<std::size_t> first_invalid;
        std::string repaired;
    };
    Case const cases[] = {
        { "empty", "", std::nullopt, "" },
        { "ascii", "key = value\n", std::nullopt, "key = value\n" },
        { "two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x82", std::nullopt,
            "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x82" },
        { "edges of the ranges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
            std::nullopt, "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF" },
        { "lone continuation", "ab\x80z", 2, "ab" + fffd + "z" },
        { "two continuations", "\x80\xBF", 0, replacements(2) },
        { "latin-1 byte", "caf\xE9", 3, "caf" + fffd },
        { "bytes never used", "a\xFF\xFE\xF5", 1, "a" + replacements(3) },
        { "overlong two-byte lead", "a\xC0\xAF", 1, "a" + replacements(2) },
        { "overlong C1", "\xC1\xBF", 0, replacements(2) },
        { "overlong three-byte", "\xE0\x80\xAF", 0, replacements(3) },
        { "overlong four-byte", "\xF0\x8F\xBF\xBF", 0, replacements(4) },
        { "surrogate", "ok \xED\xA0\x80", 3, "ok " + replacements(3) },
        { "low surrogate", "\xED\xBF\xBF", 0, replacements(3) },
        { "above U+10FFFF", "\xF4\x90\x80\x80", 0, replacements(4) },
        { "five-byte form", "\xF8\x88\x80\x80\x80", 0, replacements(5) },
        { "truncated three-byte is one", "a\xE2\x82z", 1, "a" + fffd + "z" },
        { "truncated four-byte is one", "ok\xF0\x9F\x93", 2, "ok" + fffd },
        { "truncated at the end", "x = \xE2\x82", 4, "x = " + fffd },
        { "lead followed by ascii", "\xC3(", 0, fffd + "(" },
        { "truncated then valid", "\xF0\x9F\xC3\xA9", 0, fffd + "\xC3\xA9" },
        { "lead then lead", "\xE2\xE2\x82\xAC", 0, fffd + "\xE2\x82\xAC" },
        { "three-byte broken at the third", "\xE2\x82\x41", 0, fffd + "A" },
        { "four-byte broken at the fourth", "\xF1\x80\x80\x41", 0, fffd + "A" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(base::first_invalid_utf8(c.bytes), c.first_invalid);
        // Validity is tied to the offset: no offset means valid, and any offset means invalid.
        EXPECT_EQ(base::is_valid_utf8(c.bytes), !c.first_invalid.has_value());
        EXPECT_EQ(base::lossy_utf8(c.bytes), c.repaired);
        // Whatever repair produces must itself be valid, so the output can go back to the
        // validator without a second repair.
        EXPECT_TRUE(base::is_valid_utf8(c.repaired));
    }
}

TEST(Utf8, DecodeGivesTheCodePointOrTheSubpartLength)
{
    // For ill-formed rows the length is how many bytes one replacement covers, the same count
    // lossy_utf8 steps over: a truncated sequence reports all of its bytes, while a rejected first
    // byte reports 1.
    struct Case {
        std::string bytes;
        char32_t code_point;
        std::size_t length;
        bool valid;
    };
    Case const cases[] = {
        { "A", U'A', 1, true },
        { "\xC3\xBC", U'\u00FC', 2, true },
        { "\xE2\x82\xAC", U'\u20AC', 3, true },
        { "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true },
        { "\xC0\x80", 0xFFFD, 1, false },
        { "\xE0\x9F\x80", 0xFFFD, 1, false },
        { "\xE2\x82", 0xFFFD, 2, false },
        { "\xF0\x9F\x98", 0xFFFD, 3, false },
        { "\xF4\x90\x80\x80", 0xFFFD, 1, false },
    };
    for (auto const& c : cases) {
        auto const sequence = base::decode_utf8(c.bytes, 0);
        EXPECT_EQ(sequence.code_point, c.code_point) << c.bytes;
        EXPECT_EQ(sequence.length, c.length) << c.bytes;
        EXPECT_EQ(sequence.valid, c.valid) << c.bytes;
    }
}

}
