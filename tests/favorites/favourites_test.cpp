/*
 * Tests the in-memory favourites rules: how a path gets its label and kind, which defaults are
 * offered, and how add, remove and move edit a list and report whether it changed. The fixture's
 * context sets the music folder to home/Tunes, so only that folder counts as Music, while other
 * content folders keep their default places. sidebar_places then joins favourites with the system
 * places built by system_places.
 */
#include "favorites/favourites.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace files::favorites;
using std::filesystem::path;

// Reduces favourites to their paths, in order, for whole-list comparisons.
std::vector<path> paths_of(std::vector<Favourite> const& favourites)
{
    std::vector<path> out;
    for (auto const& favourite : favourites)
        out.push_back(favourite.path);
    return out;
}

class Favourites : public testing::Test {
protected:
    PlaceContext context() const
    {
        // Only the music entry is set; "$HOME" is resolved against m_home, giving m_home/Tunes.
        auto dirs = services::UserDirs::parse("XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", m_home);
        return { m_home, dirs };
    }

    test_support::TempDir m_temp;
    path m_home { m_temp.make_folder("home") };
};

TEST_F(Favourites, LabelsAndKinds)
{
    struct Case {
        path path_value;
        Label label;
        PlaceKind kind;
    };
    // Home is named by a message id with or without a trailing separator. Other folders use their
    // last name on disk, with bytes that are not valid UTF-8 coming out replaced, and root uses
    // "/" itself.
    Case const cases[] = {
        { m_home, Label::message("files-place-home"), PlaceKind::Home },
        { m_home / "", Label::message("files-place-home"), PlaceKind::Home },
        // Content folders keep their kind (the icon) and are called by their
        // name on disk, as the path bar and the listing call them.
        { m_home / "Tunes", Label::literal("Tunes"), PlaceKind::Music },
        { m_home / "Documents/", Label::literal("Documents"), PlaceKind::Documents },
        { m_home / "Music", Label::literal("Music"), PlaceKind::Folder },
        { "/srv/Projects/", Label::literal("Projects"), PlaceKind::Folder },
        { "/srv/caf\xE9", Label::literal("caf\xEF\xBF\xBD"), PlaceKind::Folder },
        { "/", Label::literal("/"), PlaceKind::Folder },
    };
    auto places = context();
    for (auto const& row : cases) {
        SCOPED_TRACE(row.path_value.string());
        EXPECT_EQ(favourite_label(row.path_value, places), row.label);
        EXPECT_EQ(favourite_kind(row.path_value, places), row.kind);
    }
}

TEST_F(Favourites, DefaultsAreHomeThenExistingContentFoldersInServiceOrder)
{
    m_temp.make_folder("home/Videos");
    m_temp.make_folder("home/Tunes");
    m_temp.make_folder("home/Music"); // not the configured music folder

    // Home comes first, then Tunes before Videos. home/Music is left out because music points
    // elsewhere, and Documents and Downloads are absent because they do not exist on disk.
    std::vector<Favourite> expected {
        { Label::message("files-place-home"), m_home, PlaceKind::Home },
        { Label::literal("Tunes"), m_home / "Tunes", PlaceKind::Music },
        { Label::literal("Videos"), m_home / "Videos", PlaceKind::Videos },
    };
    EXPECT_EQ(default_favourites(context()), expected);
    // A default-constructed context has no home, so there are no favourites at all.
    EXPECT_TRUE(default_favourites({}).empty());
}

TEST_F(Favourites, AddAppendsOnlyNewPaths)
{
    std::vector<Favourite> list;
    auto places = context();
    // Each new path is appended at the end and reports Changed.
    EXPECT_EQ(add_favourite(list, "/srv/a", places), FavouriteChange::Changed);
    EXPECT_EQ(add_favourite(list, m_home, places), FavouriteChange::Changed);
    auto before = list;
    EXPECT_EQ(add_favourite(list, "/srv/a", places), FavouriteChange::Unchanged);
    // A trailing separator names the same folder, so this counts as a duplicate too.
    EXPECT_EQ(add_favourite(list, "/srv/a/", places), FavouriteChange::Unchanged);
    // Unchanged calls leave the list exactly as it was.
    EXPECT_EQ(list, before);
    // The appended entry carries the home label and kind worked out from the context.
    EXPECT_EQ(list.back(), (Favourite { Label::message("files-place-home"), m_home, PlaceKind::Home }));
}

TEST_F(Favourites, RemoveTakesEveryCopy)
{
    // "/a/" is a second copy of "/a", differing only by its trailing separator.
    std::vector<Favourite> list {
        make_favourite("/a", context()),
        make_favourite("/b", context()),
        make_favourite("/a/", context()),
    };
    // One call drops both copies of "/a".
    EXPECT_EQ(remove_favourite(list, "/a"), FavouriteChange::Changed);
    EXPECT_EQ(paths_of(list), std::vector<path> { "/b" });
    // Nothing is left to remove, so the result is Unchanged and the list stays.
    EXPECT_EQ(remove_favourite(list, "/a"), FavouriteChange::Unchanged);
    EXPECT_EQ(paths_of(list), std::vector<path> { "/b" });
}

TEST_F(Favourites, MoveEndsAtTheTargetIndex)
{
    struct Case {
        std::size_t from;
        std::size_t to;
        std::vector<path> expected;
        FavouriteChange change;
    };
    // The moved entry ends at index to. From 0 to 2 takes "/A" out, leaving B C D, then inserts it
    // at 2 to give B C A D. Moving to the same index, or naming index 4 in a list of four, changes
    // nothing.
    Case const cases[] = {
        { 0, 2, { "/B", "/C", "/A", "/D" }, FavouriteChange::Changed },
        { 2, 0, { "/C", "/A", "/B", "/D" }, FavouriteChange::Changed },
        { 3, 1, { "/A", "/D", "/B", "/C" }, FavouriteChange::Changed },
        { 0, 3, { "/B", "/C", "/D", "/A" }, FavouriteChange::Changed },
        { 1, 1, { "/A", "/B", "/C", "/D" }, FavouriteChange::Unchanged },
        { 4, 0, { "/A", "/B", "/C", "/D" }, FavouriteChange::Unchanged },
        { 0, 4, { "/A", "/B", "/C", "/D" }, FavouriteChange::Unchanged },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        std::vector<Favourite> list;
        for (char const* name : { "/A", "/B", "/C", "/D" })
            list.push_back(make_favourite(name, context()));
        EXPECT_EQ(move_favourite(list, row.from, row.to), row.change);
        EXPECT_EQ(paths_of(list), row.expected);
        // Labels travel with their entries, so the first label matches the last name of the first
        // path.
        EXPECT_EQ(list[0].label, Label::literal(row.expected[0].filename().string()));
    }
}

TEST_F(Favourites, SidebarListsFavouritesThenSystemPlaces)
{
    // With a trash folder, the system section holds root and then trash.
    auto system = system_places(path("/t/Trash/files"));
    std::vector<Place> const expected_system {
        { Label::message("files-place-root"), "/", PlaceKind::Root, PlaceSection::System },
        { Label::message("files-place-trash"), "/t/Trash/files", PlaceKind::Trash, PlaceSection::System },
    };
    EXPECT_EQ(system, expected_system);
    // Without a trash folder, only root is offered.
    EXPECT_EQ(system_places(std::nullopt), std::vector<Place> { expected_system[0] });

    // One favourite plus the two system places gives three entries, favourites first, each
    // favourite tagged with the Favourites section.
    auto places = sidebar_places({ make_favourite(m_home, context()) }, system);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(
        places[0], (Place { Label::message("files-place-home"), m_home, PlaceKind::Home, PlaceSection::Favourites }));
    EXPECT_EQ(places[1], expected_system[0]);
}

}
