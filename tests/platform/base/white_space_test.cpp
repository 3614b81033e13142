/*
 * Checks that trim_white_space drops Unicode white space only at both ends of a view. Inner white
 * space stays, as do characters that only look blank, and trimming stops at the first byte that is
 * not well-formed white space, such as an overlong encoding or an ill-formed byte.
 */
#include "base/white_space.h"

#include <gtest/gtest.h>

namespace {

TEST(TrimWhiteSpace, TakesUnicodeWhiteSpaceFromBothEndsAndNothingElse)
{
    struct Case {
        char const* label;
        std::string_view text;
        std::string_view trimmed;
    };
    Case const cases[] = {
        { "ascii", " \t/a b\r\n", "/a b" },
        { "no-break and ideographic space", "\xC2\xA0/x\xE3\x80\x80", "/x" },
        { "only white space", " \t\xE2\x80\x83 ", "" },
        { "inner white space stays", "a \xE2\x80\xA8 b", "a \xE2\x80\xA8 b" },
        { "zero-width space is not white space", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B" },
        { "an overlong space is not a space", "\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0" },
        { "stops at an ill-formed byte", " \xFF a \x80 ", "\xFF a \x80" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(base::trim_white_space(c.text), c.trimmed);
    }
}

}
