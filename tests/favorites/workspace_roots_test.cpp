/*
 * Tests how workspace roots are found and used. workspace_roots reads KESU_WORKSPACE_ROOTS as a
 * colon-separated list of existing folders when it is set, and otherwise offers the system
 * workspace location followed by home/Shared. workspace_roots_without_home_default leaves home
 * out. start_location picks where browsing starts, root_containing maps a path to its deepest
 * root, and root_label names a root.
 */
#include "favorites/workspace_roots.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using files::favorites::Label;
using files::favorites::WorkspaceLocations;
using std::filesystem::path;
using test_support::ScopedEnv;
using Roots = std::vector<path>;

class WorkspaceRoots : public testing::Test {
protected:
    // Fixed locations inside the temporary tree; they exist only when a test
    // creates them.
    WorkspaceLocations locations() const { return { m_temp / "var-workspace", m_temp / "workspace" }; }

    test_support::TempDir m_temp;
    path m_home { m_temp.make_folder("home") };
};

TEST_F(WorkspaceRoots, VariableListsExistingElementsInOrder)
{
    auto a = m_temp.make_folder("srv/a");
    auto b = m_temp.make_folder("srv/b");
    m_temp.make_folder("var-workspace");
    m_temp.make_folder("home/Shared");
    // The variable holds a, an empty element, a missing folder and b. The empty and missing ones
    // are dropped and the order is kept.
    ScopedEnv roots("KESU_WORKSPACE_ROOTS", a.string() + "::" + (m_temp / "missing").string() + ":" + b.string());

    // While the variable is set, the existing var-workspace and home/Shared folders are not added.
    EXPECT_EQ(files::favorites::workspace_roots(m_home, locations()), (Roots { a, b }));
    EXPECT_EQ(files::favorites::workspace_roots_without_home_default(locations()), (Roots { a, b }));
}

TEST_F(WorkspaceRoots, EmptyVariableGivesNoRootsAndStartsAtHome)
{
    m_temp.make_folder("var-workspace");
    m_temp.make_folder("workspace");
    m_temp.make_folder("home/Shared");
    // Set but empty is not the same as unset: no defaults are added.
    ScopedEnv roots("KESU_WORKSPACE_ROOTS", "");

    auto found = files::favorites::workspace_roots(m_home, locations());
    EXPECT_EQ(found, Roots {});
    EXPECT_EQ(files::favorites::workspace_roots_without_home_default(locations()), Roots {});
    // With the variable set, the workspace location is not consulted, so start falls to home even
    // though that folder exists.
    EXPECT_EQ(files::favorites::start_location(found, m_home, locations()), m_home);
}

TEST_F(WorkspaceRoots, RelativeElementIsTakenFromTheWorkingDirectory)
{
    auto a = m_temp.make_folder("srv/a");
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_temp / "srv");
    // A relative element is resolved against the working directory, here srv, giving srv/a.
    ScopedEnv roots("KESU_WORKSPACE_ROOTS", "a");
    auto found = files::favorites::workspace_roots(m_home, locations());
    // Restores the working directory, which is process-wide, before checking.
    std::filesystem::current_path(previous);

    EXPECT_EQ(found, Roots { a });
}

TEST_F(WorkspaceRoots, DefaultsWithoutTheVariable)
{
    ScopedEnv roots("KESU_WORKSPACE_ROOTS", std::nullopt);
    // Nothing exists yet, so no default qualifies.
    EXPECT_EQ(files::favorites::workspace_roots(m_home, locations()), Roots {});

    auto shared = m_temp.make_folder("home/Shared");
    // home/Shared counts once it exists.
    EXPECT_EQ(files::favorites::workspace_roots(m_home, locations()), Roots { shared });
    // Without a home there is no Shared folder to offer.
    EXPECT_EQ(files::favorites::workspace_roots(std::nullopt, locations()), Roots {});
    // This variant never offers home/Shared.
    EXPECT_EQ(files::favorites::workspace_roots_without_home_default(locations()), Roots {});

    auto system = m_temp.make_folder("var-workspace");
    // The system root comes before the home one.
    EXPECT_EQ(files::favorites::workspace_roots(m_home, locations()), (Roots { system, shared }));
    EXPECT_EQ(files::favorites::workspace_roots_without_home_default(locations()), Roots { system });
}

TEST_F(WorkspaceRoots, SharedFolderThatIsTheSystemRootIsListedOnce)
{
    ScopedEnv roots("KESU_WORKSPACE_ROOTS", std::nullopt);
    m_temp.make_folder("home/Shared");
    // Here the system location is home/Shared itself, written with a trailing separator.
    WorkspaceLocations same { m_home / "Shared/", m_temp / "workspace" };

    // Both defaults name the same folder, so it appears once, in the form given by the locations.
    EXPECT_EQ(files::favorites::workspace_roots(m_home, same), Roots { m_home / "Shared/" });
}

TEST_F(WorkspaceRoots, StartLocationFallsThroughInOrder)
{
    auto root = m_temp.make_folder("srv/a");
    {
        ScopedEnv roots("KESU_WORKSPACE_ROOTS", std::nullopt);
        // A given root wins.
        EXPECT_EQ(files::favorites::start_location({ root }, m_home, locations()), root);
        EXPECT_EQ(files::favorites::start_location({}, m_home, locations()), m_home);
        auto workspace = m_temp.make_folder("workspace");
        // With no roots and the variable unset, the workspace location is preferred to home once
        // it exists.
        EXPECT_EQ(files::favorites::start_location({}, m_home, locations()), workspace);
    }
    ScopedEnv roots("KESU_WORKSPACE_ROOTS", "/nowhere");
    // With no roots, the variable set and no home, start falls back to the working directory.
    EXPECT_EQ(files::favorites::start_location({}, std::nullopt, locations()), std::filesystem::current_path());
}

TEST(RootContaining, DeepestRootThatHoldsThePathComponentWise)
{
    // The roots overlap, and "/data" appears both with and without a trailing separator.
    Roots const roots { "/srv", "/srv/a", "/data/", "/w/team", "/w", "/data" };
    struct Case {
        path query;
        std::optional<path> expected;
    };
    // Matching works on whole components, so "/srv/ab" is not under "/srv/a" and "/w/teamwork" is
    // not under "/w/team". Trailing separators are ignored, and a path outside every root, such as
    // "/" or "/dat", has no root.
    Case const cases[] = {
        { "/srv/a", path("/srv/a") },
        { "/srv/a/", path("/srv/a") },
        { "/srv/a/x/y", path("/srv/a") },
        { "/srv/ab", path("/srv") },
        { "/srv", path("/srv") },
        { "/data", path("/data") },
        { "/data/x", path("/data") },
        { "/w/team/a.txt", path("/w/team") },
        { "/w/teamwork/a.txt", path("/w") },
        { "/dat", std::nullopt },
        { "/", std::nullopt },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.query.string());
        EXPECT_EQ(files::favorites::root_containing(row.query, roots), row.expected);
    }
    EXPECT_EQ(files::favorites::root_containing("/srv/a", {}), std::nullopt);
}

TEST(RootLabel, FolderNameOrWorkspace)
{
    EXPECT_EQ(files::favorites::root_label("/srv/Team Files"), Label::literal("Team Files"));
    EXPECT_EQ(files::favorites::root_label("/srv/a/"), Label::literal("a"));
    EXPECT_EQ(files::favorites::root_label("/srv/caf\xE9"), Label::literal("caf\xEF\xBF\xBD"));
    // Root has no last name, so it gets the workspace message; any other root gets its folder
    // name, spaces included.
    EXPECT_EQ(files::favorites::root_label("/"), Label::message("files-place-workspace"));
}

}
