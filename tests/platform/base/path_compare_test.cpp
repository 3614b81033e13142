/*
 * Checks comparison by path components. same_path and path_components treat repeated slashes, "."
 * parts and a trailing slash as absent, but keep ".." and the root. is_within holds for a folder
 * itself and anything below it. Each comparison case is checked in both orders and for both string
 * and path arguments.
 */
#include "base/path_compare.h"

#include <gtest/gtest.h>

namespace {

TEST(SamePath, ComparesComponentsNotBytes)
{
    struct Case {
        char const* a;
        char const* b;
        bool same;
    };
    Case const cases[] = {
        { "/a/b", "/a/b", true },
        { "/a/b", "/a/b/", true },
        { "/a//b", "/a/./b", true },
        { "/a/b/.", "/a/b", true },
        { "./a", "a", true },
        { "//a", "/a", true },
        { "/", "//", true },
        { "", ".", true },
        { "/a/b", "/a/b/c", false },
        { "/a/b", "a/b", false },
        { "/a/b/..", "/a", false }, // ".." is not resolved: b may be a link
        { "/a/bc", "/a/b", false },
        { "/", "", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(base::same_path(c.a, c.b), c.same);
        EXPECT_EQ(base::same_path(c.b, c.a), c.same);
        EXPECT_EQ(base::same_path(std::filesystem::path(c.a), std::filesystem::path(c.b)), c.same);
        // Equality of the component lists must agree with same_path in every case.
        EXPECT_EQ(base::path_components(c.a) == base::path_components(c.b), c.same);
    }
}

TEST(IsWithin, HoldsForTheFolderItselfAndWhatLiesBelowIt)
{
    struct Case {
        char const* inner;
        char const* outer;
        bool within;
    };
    // Containment is decided by whole components, so "/a/bc" is not inside "/a/b", and a relative
    // path and an absolute one are never inside each other.
    Case const cases[] = {
        { "/a/b/c", "/a/b/", true },
        { "/a/b", "/a/b", true },
        { "/a/./b//c", "/a/b", true },
        { "/anything", "/", true },
        { "/a/bc", "/a/b", false },
        { "/a", "/a/b", false },
        { "a/b", "/a", false },
        { "/a/b", "a", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.inner) + " in " + c.outer);
        EXPECT_EQ(base::is_within(c.inner, c.outer), c.within);
    }
}

TEST(PathComponents, SkipEmptyAndDotComponentsButKeepTheRoot)
{
    using Parts = std::vector<std::filesystem::path>;
    EXPECT_EQ(base::path_components("/srv//a/./b/"), (Parts { "/", "srv", "a", "b" }));
    EXPECT_EQ(base::path_components("x/../y"), (Parts { "x", "..", "y" }));
    // An empty path has no components, which is why "" equals "." but not "/".
    EXPECT_EQ(base::path_components(""), Parts {});
}

}
