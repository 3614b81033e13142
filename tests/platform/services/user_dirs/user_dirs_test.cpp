/*
 * Checks UserDirs, which turns user-dirs.dirs text into content folders under a home. parse takes
 * the text and a home, expanding "$HOME" and falling back to each kind's standard name when no
 * valid line names it. A folder equal to the home disables that kind. load reads the file from a
 * configuration folder and ignores files that are missing or over max_user_dirs_file_size.
 * for_current_user combines home resolution with the configuration home. classify maps a path back
 * to its kind, and content_places lists the folders that exist.
 */
#include "services/user_dirs/home.h"
#include "services/user_dirs/user_dirs.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using services::UserDirKind;
using services::UserDirs;
using std::filesystem::path;

// text is the whole file content, and documents is what folder(Documents) must return for it.
struct LineCase {
    char const* name;
    std::string text;
    // The Documents folder that results; nullopt when it is disabled.
    std::optional<path> documents;
};

TEST(UserDirsParse, ReadsTheDocumentsLine)
{
    // The home has no trailing slash, and "$HOME" in a value expands to it.
    path const home = "/home/ada";
    // The NUL row passes an explicit length of 28 so the string keeps the embedded NUL instead of
    // ending at it.
    LineCase const cases[] = {
        { "below home", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/ada/Docs" },
        { "absolute", "XDG_DOCUMENTS_DIR=\"/srv/papers\"", "/srv/papers" },
        { "spaces around equals", "  XDG_DOCUMENTS_DIR = \"$HOME/My Files\"  ", "/home/ada/My Files" },
        { "escaped quote and backslash", R"(XDG_DOCUMENTS_DIR="$HOME/a\"b\\c")", "/home/ada/a\"b\\c" },
        { "trailing comment", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\" # mine", "/home/ada/Papers" },
        { "carriage return line end", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\r\n", "/home/ada/Papers" },
        { "later line wins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"", "/home/ada/B" },
        { "home alone disables", "XDG_DOCUMENTS_DIR=\"$HOME\"", std::nullopt },
        { "home with slash disables", "XDG_DOCUMENTS_DIR=\"$HOME/\"", std::nullopt },
        { "absolute home disables", "XDG_DOCUMENTS_DIR=\"/home/ada/\"", std::nullopt },
        // Malformed lines are skipped and the standard name applies.
        { "commented out", "# XDG_DOCUMENTS_DIR=\"/srv/x\"", "/home/ada/Documents" },
        { "unquoted", "XDG_DOCUMENTS_DIR=$HOME/Docs", "/home/ada/Documents" },
        { "unterminated quote", "XDG_DOCUMENTS_DIR=\"$HOME/Docs", "/home/ada/Documents" },
        { "relative folder", "XDG_DOCUMENTS_DIR=\"Docs\"", "/home/ada/Documents" },
        { "other variable", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", "/home/ada/Documents" },
        { "text after the quote", "XDG_DOCUMENTS_DIR=\"/srv/x\" extra", "/home/ada/Documents" },
        { "nul byte", std::string("XDG_DOCUMENTS_DIR=\"/srv/a\0b\"", 28), "/home/ada/Documents" },
        { "lower-case key", "xdg_documents_dir=\"/srv/x\"", "/home/ada/Documents" },
        { "empty text", "", "/home/ada/Documents" },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto dirs = UserDirs::parse(row.text, home);
        EXPECT_EQ(dirs.folder(UserDirKind::Documents), row.documents);
        // The home itself never classifies as a kind, even in rows where Documents is disabled by
        // pointing at the home.
        EXPECT_EQ(dirs.classify("/home/ada"), std::nullopt);
    }
}

TEST(UserDirsParse, MapsEveryKeyToItsKind)
{
    // No Documents line is given, so Documents takes the standard name. The Desktop line is parsed
    // but never maps to a kind that classify reports.
    auto dirs = UserDirs::parse("XDG_VIDEOS_DIR=\"$HOME/v\"\nXDG_DOWNLOAD_DIR=\"$HOME/d\"\nXDG_MUSIC_DIR=\"$HOME/m\"\n"
                                "XDG_PICTURES_DIR=\"$HOME/p\"\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n",
        "/h");
    EXPECT_EQ(dirs.folder(UserDirKind::Documents), path("/h/Documents"));
    EXPECT_EQ(dirs.folder(UserDirKind::Downloads), path("/h/d"));
    EXPECT_EQ(dirs.folder(UserDirKind::Pictures), path("/h/p"));
    EXPECT_EQ(dirs.folder(UserDirKind::Music), path("/h/m"));
    EXPECT_EQ(dirs.folder(UserDirKind::Videos), path("/h/v"));
    EXPECT_EQ(dirs.classify("/h/Desk"), std::nullopt);
}

TEST(UserDirsClassify, ComparesComponentsAndPrefersServiceOrder)
{
    // Music and Pictures share one folder, and classify answers Pictures. Paths are compared by
    // component, so a trailing or doubled slash still matches, while a subfolder or a shorter name
    // does not.
    auto dirs = UserDirs::parse("XDG_MUSIC_DIR=\"$HOME/Media\"\nXDG_PICTURES_DIR=\"$HOME/Media\"\n", "/h");
    EXPECT_EQ(dirs.classify("/h/Media/"), UserDirKind::Pictures);
    EXPECT_EQ(dirs.classify("/h//Downloads"), UserDirKind::Downloads);
    EXPECT_EQ(dirs.classify("/h/Downloads/sub"), std::nullopt);
    EXPECT_EQ(dirs.classify("/h/Download"), std::nullopt);
    // A default-constructed UserDirs classifies nothing.
    EXPECT_EQ(UserDirs().classify("/h/Downloads"), std::nullopt);
}

TEST(UserDirsLoad, ReadsTheFileAndListsExistingFoldersInServiceOrder)
{
    // Music exists only as a regular file, and Pictures and Downloads do not exist, so only
    // Documents (renamed by the file) and Videos are listed, Documents first.
    test_support::TempDir temp;
    auto home = temp.make_folder("home");
    temp.make_folder("home/Videos");
    temp.make_folder("home/Papers");
    temp.write("home/Music", "a file, not a folder");
    temp.write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");

    auto dirs = UserDirs::load(home, temp / "config");
    std::vector<services::UserDir> expected {
        { UserDirKind::Documents, home / "Papers" },
        { UserDirKind::Videos, home / "Videos" },
    };
    EXPECT_EQ(dirs.content_places(), expected);
    EXPECT_EQ(dirs.home(), home);
}

TEST(UserDirsLoad, MissingOrOversizedFileGivesStandardNames)
{
    test_support::TempDir temp;
    // The text is over the limit even before the valid line is prepended. Documents keeping its
    // standard name shows the whole file is rejected rather than read in part.
    std::string big(services::max_user_dirs_file_size + 1, '\n');
    big.insert(0, "XDG_DOCUMENTS_DIR=\"/srv/x\"\n");
    temp.write("config/user-dirs.dirs", big);

    EXPECT_EQ(UserDirs::load("/h", temp / "config").folder(UserDirKind::Documents), path("/h/Documents"));
    EXPECT_EQ(UserDirs::load("/h", temp / "absent").folder(UserDirKind::Documents), path("/h/Documents"));
    // Without a configuration folder no file is read and every kind gets its standard name.
    EXPECT_EQ(UserDirs::load("/h", std::nullopt).folder(UserDirKind::Music), path("/h/Music"));
}

TEST(UserDirsForCurrentUser, OverrideReadsItsOwnConfiguration)
{
    test_support::TempDir temp;
    auto fake_home = temp.make_folder("fake");
    // The override's own .config holds one Music entry and XDG_CONFIG_HOME points at another. The
    // expected result is the override's entry.
    temp.write("fake/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    temp.write("real-config/user-dirs.dirs", "XDG_MUSIC_DIR=\"/srv/real\"\n");
    test_support::ScopedEnv config("XDG_CONFIG_HOME", (temp / "real-config").string());

    services::set_home_override(fake_home);
    auto dirs = UserDirs::for_current_user();
    // The override is cleared before any expectation runs, so a failing check cannot leave it set.
    services::set_home_override(std::nullopt);

    EXPECT_EQ(dirs.home(), fake_home);
    EXPECT_EQ(dirs.folder(UserDirKind::Music), fake_home / "Tunes");
}

TEST(UserDirsForCurrentUser, ReadsTheConfigurationHome)
{
    test_support::TempDir temp;
    auto home = temp.make_folder("home");
    temp.write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    // Without an override, HOME supplies both the home and the "$HOME" expansion, and
    // XDG_CONFIG_HOME supplies the folder the file is read from.
    test_support::ScopedEnv home_variable("HOME", home.string());
    test_support::ScopedEnv config("XDG_CONFIG_HOME", (temp / "config").string());

    EXPECT_EQ(UserDirs::for_current_user().folder(UserDirKind::Music), home / "Tunes");
}

}
