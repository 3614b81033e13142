/*
 * Tests two path text helpers: last_name, which finds the final name of a path, and
 * trim_white_space, which strips white space from both ends.
 */
#include "favorites/path_text.h"

#include <gtest/gtest.h>

namespace {

using namespace files::favorites;

TEST(LastName, SkipsTrailingSeparatorsAndHasNoneForRoot)
{
    EXPECT_EQ(last_name("/srv/a/"), std::filesystem::path("a"));
    // A trailing "." is skipped like a separator. Root, a path ending in "..", and the empty path
    // have no name.
    EXPECT_EQ(last_name("/srv/a/."), std::filesystem::path("a"));
    EXPECT_EQ(last_name("/"), std::nullopt);
    EXPECT_EQ(last_name("/srv/.."), std::nullopt);
    EXPECT_EQ(last_name(""), std::nullopt);
}

TEST(TrimWhiteSpace, RemovesUnicodeSpaceAtBothEnds)
{
    EXPECT_EQ(trim_white_space(" \t/a b\r "), "/a b");
    // Multibyte Unicode spaces are trimmed as well as ASCII ones.
    EXPECT_EQ(trim_white_space("\xC2\xA0/x\xE3\x80\x80"), "/x");
    // Text made only of white space trims to empty.
    EXPECT_EQ(trim_white_space(" \t "), "");
}

}
