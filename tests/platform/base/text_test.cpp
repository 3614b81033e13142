/*
 * Checks three text helpers. append_utf8 encodes code points of every length and replaces
 * surrogates and values beyond Unicode, and each result passes first_invalid_utf8. hex_text and
 * hex_value convert between bytes and hex digits in either case. json_nesting_exceeds compares
 * bracket depth outside strings against a limit.
 */
#include "base/hex.h"
#include "base/json_nesting.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, AppendEncodesEveryLengthAndReplacesWhatIsNoCharacter)
{
    struct Case {
        char32_t code_point;
        std::string bytes;
    };
    for (auto const& c : std::vector<Case> {
             { U'A', "A" }, { 0x7F, "\x7F" }, { 0x80, "\xC2\x80" }, { U'ü', "\xC3\xBC" }, { 0x7FF, "\xDF\xBF" },
             { 0x800, "\xE0\xA0\x80" }, { U'€', "\xE2\x82\xAC" }, { 0xFFFF, "\xEF\xBF\xBF" },
             { 0x10000, "\xF0\x90\x80\x80" }, { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
             { 0xD800, "\xEF\xBF\xBD" }, // a surrogate
             { 0xDFFF, "\xEF\xBF\xBD" }, { 0x110000, "\xEF\xBF\xBD" }, // beyond Unicode
         }) {
        // The leading "x" shows that append_utf8 adds to the string and leaves what was already
        // there.
        std::string out = "x";
        base::append_utf8(out, c.code_point);
        EXPECT_EQ(out, "x" + c.bytes) << static_cast<std::uint32_t>(c.code_point);
        EXPECT_FALSE(base::first_invalid_utf8(out)) << static_cast<std::uint32_t>(c.code_point);
    }
}

TEST(Hex, DigitsInEitherCaseAndNothingElse)
{
    std::uint8_t const bytes[] = { 0x00, 0x0f, 0xa0, 0xff };
    EXPECT_EQ(base::hex_text(bytes), "000fa0ff");
    EXPECT_EQ(base::hex_text({}), "");
    EXPECT_EQ(base::hex_value('0'), 0);
    EXPECT_EQ(base::hex_value('9'), 9);
    EXPECT_EQ(base::hex_value('a'), 10);
    EXPECT_EQ(base::hex_value('F'), 15);
    // The explicit length of 10 keeps the NUL characters in the string, so '\0' is tested next to
    // the neighbours of each digit range.
    for (char c : std::string("gG/:@`\x00 x", 10))
        EXPECT_EQ(base::hex_value(c), -1) << int(c);
}

TEST(JsonNesting, CountsOnlyBracketsOutsideStrings)
{
    struct Case {
        std::string text;
        bool exceeds;
    };
    // deep(n) opens n brackets and then closes them, so deep(3) is "[[[]]]".
    auto deep = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    for (auto const& c : std::vector<Case> {
             { deep(3), false },
             { deep(4), true },
             { R"({"a":[{"b":1}]})", false },
             { R"({"a":[{"b":[]}]})", true },
             { R"([1,[2],[3],[[4]]])", false }, // siblings do not add up
             { R"(["[[[[[[", "{{{{"])", false }, // brackets inside strings
             { R"(["\"[[[[", "x"])", false }, // an escaped quote does not end the string
             { R"(["\\", [[[1]]]])", true }, // an escaped backslash does
             { "]]]]]][[[", false }, // stray closers do not make room
             { "[[[[", true }, // unclosed
             { "", false },
         }) {
        // With a limit of 3, only the deepest open level counts: three levels pass and four
        // exceed, closers beyond those opened do not lower the depth that follows, and unclosed
        // brackets still count.
        EXPECT_EQ(base::json_nesting_exceeds(c.text, 3), c.exceeds) << c.text;
    }
}
