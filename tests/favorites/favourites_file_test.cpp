/*
 * Tests reading and writing the favourites list file kept in the configuration folder.
 * load_favourites parses it one path per line and falls back to default_favourites whenever
 * nothing usable is read. save_favourites writes favourites_file_text through a temporary file
 * that is renamed over the list. The fixture builds a fresh temporary tree with a home folder and
 * places the configuration folder below it, and paths_of reduces results to their paths so that
 * whole lists compare at once.
 */
#include "favorites/favourites_file.h"
#include "support/temp_dir.h"

#include <cstring>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace files::favorites;
using std::filesystem::path;

// Keeps only the path of each favourite, in order, so expectations can be written as plain path
// lists.
std::vector<path> paths_of(std::vector<Favourite> const& favourites)
{
    std::vector<path> out;
    for (auto const& favourite : favourites)
        out.push_back(favourite.path);
    return out;
}

class FavouritesFile : public testing::Test {
protected:
    // Parsing an empty user-dirs text leaves the content folders at their defaults under m_home,
    // which is how home/Documents gets the Documents kind below.
    PlaceContext context() const { return { m_home, services::UserDirs::parse("", m_home) }; }
    // The fallback list for this home depends on which content folders exist when it is called, so
    // each test creates them first.
    std::vector<path> defaults() const { return paths_of(default_favourites(context())); }

    test_support::TempDir m_temp;
    path m_home { m_temp.make_folder("home") };
    // Not created here: each test that loads or saves decides whether it exists.
    path m_config { m_temp / "config/kesu-files" };
};

TEST_F(FavouritesFile, LoadTrimsLinesSkipsBlanksAndKeepsOrder)
{
    m_temp.make_folder("home/Documents");
    // Surrounding spaces, tabs and the carriage return are trimmed, and the blank and space-only
    // lines are dropped. "~/notes" stays unexpanded, a path that does not exist is kept, and the
    // last line needs no line feed.
    m_temp.write("config/kesu-files/favorites",
        "  /srv/b  \n\n\t/srv/a\r\n   \n~/notes\n" + m_home.string() + "/Documents\n/gone/for/good");

    auto loaded = load_favourites(m_config, context());
    EXPECT_EQ(paths_of(loaded),
        (std::vector<path> { "/srv/b", "/srv/a", "~/notes", m_home / "Documents", "/gone/for/good" }));
    ASSERT_EQ(loaded.size(), 5u);
    // The label is the last name of the path, here "b" from "/srv/b".
    EXPECT_EQ(loaded[0].label, Label::literal("b"));
    EXPECT_EQ(loaded[3].label, Label::literal("Documents"));
    // The trimmed line matches the default Documents folder, so it gets that kind while its label
    // stays its name on disk.
    EXPECT_EQ(loaded[3].kind, PlaceKind::Documents);
}

TEST_F(FavouritesFile, DefaultsWhenNothingUsableIsRead)
{
    m_temp.make_folder("home/Downloads");
    // Home comes first, and Downloads is listed because it was just created.
    ASSERT_EQ(defaults(), (std::vector<path> { m_home, m_home / "Downloads" }));
    struct Case {
        char const* name;
        std::optional<std::string> content; // nullopt: no file at all
    };
    // Each row stands for a file that yields no path: absent, empty, only white space, or one byte
    // over max_favourites_file_size. The last is refused by its size even though its content would
    // trim to a path.
    Case const cases[] = {
        { "missing file", std::nullopt },
        { "empty file", "" },
        { "only blank lines", "\n  \n\t\n" },
        { "too large", std::string(max_favourites_file_size + 1, '/') },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears the previous row's file so each row starts from no configuration at all.
        std::filesystem::remove_all(m_temp / "config");
        if (row.content)
            m_temp.write("config/kesu-files/favorites", *row.content);
        EXPECT_EQ(paths_of(load_favourites(m_config, context())), defaults());
    }
    std::filesystem::remove_all(m_temp / "config");
    // A folder where the list file should be is also read as nothing.
    m_temp.make_folder("config/kesu-files/favorites");
    EXPECT_EQ(paths_of(load_favourites(m_config, context())), defaults());
    // Without a configuration folder there is nothing to read, so the defaults come back too.
    EXPECT_EQ(paths_of(load_favourites(std::nullopt, context())), defaults());
}

TEST_F(FavouritesFile, SaveCreatesTheFolderAndWritesOnePathPerLine)
{
    // The last path holds a byte that is not valid UTF-8.
    std::vector<Favourite> list {
        make_favourite("/srv/b", context()),
        make_favourite(m_home, context()),
        make_favourite("/srv/caf\xE9", context()),
    };
    ASSERT_TRUE(save_favourites(m_config, list).has_value());

    // Paths are joined by single line feeds with none after the last. The invalid byte is written
    // as a replacement sequence, so the file holds valid text.
    EXPECT_EQ(test_support::read_file(m_config / "favorites"), "/srv/b\n" + m_home.string() + "\n/srv/caf\xEF\xBF\xBD");
    // The missing folders were created and no temporary file remains beside the list.
    EXPECT_EQ(m_temp.listing(),
        (std::vector<std::string> { "config", "config/kesu-files", "config/kesu-files/favorites", "home" }));
    list.pop_back();
    // The first saved entry reloads equal, label and kind included.
    EXPECT_EQ(load_favourites(m_config, context()).front(), list.front());
}

TEST_F(FavouritesFile, SaveReplacesTheFileAndKeepsItsPermissions)
{
    auto file = m_temp.write("config/kesu-files/favorites", "/old\n/older");
    // Sets a distinct mode to check that the replacing write carries it over.
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    ASSERT_TRUE(save_favourites(m_config, { make_favourite("/new", context()) }).has_value());

    EXPECT_EQ(test_support::read_file(file), "/new");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    // Four entries: config, config/kesu-files, the list and home.
    EXPECT_EQ(m_temp.listing().size(), 4u) << "a temporary file was left beside the list";
}

TEST_F(FavouritesFile, PathWithLineFeedIsLeftOutOfTheFile)
{
    std::vector<Favourite> list {
        make_favourite("/srv/a", context()),
        make_favourite("/srv/two\nlines", context()),
        make_favourite("/srv/b", context()),
    };
    // A path containing a line feed cannot be stored one per line, so it is dropped and its
    // neighbours join directly. An empty list gives empty text.
    EXPECT_EQ(favourites_file_text(list), "/srv/a\n/srv/b");
    EXPECT_EQ(favourites_file_text({}), "");
}

TEST_F(FavouritesFile, SaveFailuresReportTheErrorAndLeaveNothingBehind)
{
    std::vector<Favourite> const list { make_favourite("/srv/a", context()) };

    // A missing folder is reported without touching the disk.
    auto no_folder = save_favourites(std::nullopt, list);
    ASSERT_FALSE(no_folder.has_value());
    EXPECT_EQ(no_folder.error().text(), "no configuration folder");

    m_temp.write("blocker", "a file where the folder should be");
    // The parent is a regular file, so creating the folder fails with ENOTDIR.
    auto not_a_folder = save_favourites(m_temp / "blocker/kesu-files", list);
    ASSERT_FALSE(not_a_folder.has_value());
    EXPECT_TRUE(not_a_folder.error().is_errno(ENOTDIR)) << not_a_folder.error().text();

    // The rename cannot replace a folder; the temporary file must go again.
    m_temp.make_folder("config/kesu-files/favorites/inside");
    auto over_folder = save_favourites(m_config, list);
    ASSERT_FALSE(over_folder.has_value());
    EXPECT_TRUE(over_folder.error().is_errno(EISDIR)) << over_folder.error().text();
    // The error text is exactly the system message for EISDIR, with no path prefix.
    EXPECT_EQ(over_folder.error().text(), std::strerror(EISDIR));
    // The blocker file and the folder standing where the list should be are untouched, and nothing
    // else was added.
    EXPECT_EQ(m_temp.listing(),
        (std::vector<std::string> { "blocker", "config", "config/kesu-files", "config/kesu-files/favorites",
            "config/kesu-files/favorites/inside", "home" }));
}

}
