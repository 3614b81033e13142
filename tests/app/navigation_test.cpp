/*
 * Exercises the explorer's navigation functions on an ExplorerState with default LoadHooks,
 * against real temporary folders: history lists, reloading the current folder, going up, load
 * failures and their translated reasons, and rereading, sorting and hiding while selections are
 * kept. Further tests cover cutting notices to 512 characters, parsing, clamping and storing the
 * zoom level, when the widget's observer snapshot reports ready, and that each refresh advances
 * the record watcher once. Calls come in the order a user would cause them, and load_generation
 * shows how many loads actually ran.
 */
#include "app/file_explorer_widget.h"
#include "app/navigation.h"
#include "app/zoom_file.h"
#include "i18n/translate.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

using files::app::ExplorerState;
using files::app::LoadHooks;
namespace fs = std::filesystem;

namespace {

// Turns paths into strings so the history lists can be compared with brace-built expectations.
std::vector<std::string> strings(std::vector<fs::path> const& paths)
{
    std::vector<std::string> out;
    for (auto const& p : paths)
        out.push_back(p.string());
    return out;
}

// Four sibling folders; `dir` is declared first because members are built in order and each
// make_folder call needs it.
struct Tree {
    test_support::TempDir dir;
    fs::path a = dir.make_folder("a");
    fs::path b = dir.make_folder("b");
    fs::path c = dir.make_folder("c");
    fs::path d = dir.make_folder("d");
};

}

TEST(Navigation, HistoryFollowsBackAndForward)
{
    Tree t;
    LoadHooks hooks;
    ExplorerState s;
    s.location.current_path = t.a;

    // Trace: a → b → c pushes a then b onto back_list; the two go_back calls move c then b onto
    // forward_list, so its last element, b, is the next forward target.
    files::app::navigate(s, t.b, hooks);
    files::app::navigate(s, t.c, hooks);
    files::app::go_back(s, hooks);
    files::app::go_back(s, hooks);
    EXPECT_EQ(s.location.current_path, t.a);
    EXPECT_EQ(strings(s.location.forward_list), strings({ t.c, t.b }));
    EXPECT_TRUE(s.location.back_list.empty());
    files::app::go_forward(s, hooks);
    EXPECT_EQ(s.location.current_path, t.b);

    // A new navigation empties the forward list.
    files::app::navigate(s, t.d, hooks);
    EXPECT_TRUE(s.location.forward_list.empty());
    EXPECT_EQ(strings(s.location.back_list), strings({ t.a, t.b }));

    // Back and forward with empty lists do nothing.
    ExplorerState fresh;
    fresh.location.current_path = t.a;
    files::app::go_back(fresh, hooks);
    files::app::go_forward(fresh, hooks);
    EXPECT_EQ(fresh.location.current_path, t.a);
    // load_generation staying 0 shows that the calls on empty lists started no load at all.
    EXPECT_EQ(fresh.location.load_generation, 0u);
}

TEST(Navigation, CurrentPathOnlyReloadsAndClearsSelection)
{
    Tree t;
    t.dir.write("a/one", "1");
    t.dir.write("a/two", "2");
    LoadHooks hooks;
    ExplorerState s;
    files::app::load(s, t.a, hooks);
    // A selection and a notice are set so the test can see both cleared.
    s.selection.select_only(1);
    files::app::set_notice(s, "done");

    // The trailing slash still names the current folder, so nothing goes onto back_list;
    // generation 2 is the first load plus this reload.
    files::app::navigate(s, t.a.string() + "/", hooks);
    EXPECT_TRUE(s.location.back_list.empty());
    EXPECT_TRUE(s.selection.empty());
    EXPECT_FALSE(s.presentation.notice);
    EXPECT_EQ(s.location.entries.size(), 2u);
    EXPECT_EQ(s.location.load_generation, 2u);
}

TEST(Navigation, UpStopsAtRoot)
{
    LoadHooks hooks;
    ExplorerState s;
    s.location.current_path = "/";
    files::app::go_up(s, hooks);
    EXPECT_EQ(s.location.current_path, "/");
    EXPECT_TRUE(s.location.back_list.empty());

    test_support::TempDir dir;
    // A trailing slash must not make the parent be x itself: going up from x/ lands on the temp
    // folder with one history entry.
    s.location.current_path = dir.make_folder("x") / "";
    files::app::go_up(s, hooks);
    EXPECT_EQ(s.location.current_path, dir.path());
    ASSERT_EQ(s.location.back_list.size(), 1u);
}

TEST(Navigation, FailedLoadKeepsPathForRetryAndRereadIgnoresFailure)
{
    test_support::TempDir dir;
    dir.write("shown/file", "x");
    LoadHooks hooks;
    ExplorerState s;
    files::app::load(s, dir / "shown", hooks);
    ASSERT_EQ(s.location.entries.size(), 1u);

    // The folder disappears: the re-read fails silently, the listing stays.
    fs::remove_all(dir / "shown");
    EXPECT_FALSE(files::app::reread(s));
    EXPECT_EQ(s.location.entries.size(), 1u);
    EXPECT_FALSE(s.location.load_error);

    // reload, unlike reread, records the failure: empty entries, a translated reason and a
    // load_error built from it, while current_path stays so a later reload can retry.
    files::app::reload(s, hooks);
    EXPECT_TRUE(s.location.entries.empty());
    ASSERT_TRUE(s.location.load_error);
    EXPECT_EQ(s.location.load_error_reason, files::i18n::translate("files-error-not-found"));
    EXPECT_EQ(s.location.load_error,
        files::i18n::translate_with("files-directory-read-failed", { { "error", *s.location.load_error_reason } }));
    EXPECT_EQ(s.location.current_path, dir / "shown");
}

TEST(Navigation, AFailedLoadGivesTheReasonInTheInterfaceLanguage)
{
    test_support::TempDir dir;
    dir.write("a-file", "x");
    // Two links that point at each other form a loop that resolving either one cannot end.
    ASSERT_EQ(symlink("loop-b", (dir / "loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir / "loop-b").c_str()), 0);
    struct Case {
        char const* what;
        fs::path path;
        char const* message;
    };
    Case const cases[] = {
        { "missing", dir / "gone", "files-error-not-found" },
        { "a file", dir / "a-file", "files-error-not-a-folder" },
        { "a loop of links", dir / "loop-a", "files-error-link-loop" },
    };
    LoadHooks hooks;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ExplorerState s;
        files::app::load(s, c.path, hooks);
        EXPECT_EQ(s.location.load_error_reason, files::i18n::translate(c.message));
        EXPECT_TRUE(s.location.load_error.has_value());
    }
    // The reasons that cannot be staged on a real folder here (the tests may
    // run with every permission), and one without a message of its own.
    struct Code {
        int code;
        std::string reason;
    };
    // EACCES and EPERM share one message; EMFILE has none of its own and falls back to the C
    // library's strerror text.
    Code const codes[] = {
        { EACCES, files::i18n::translate("files-error-permission-denied") },
        { EPERM, files::i18n::translate("files-error-permission-denied") },
        { EIO, files::i18n::translate("files-error-io") },
        { EMFILE, std::strerror(EMFILE) },
    };
    for (auto const& c : codes) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(files::app::load_failure_reason(base::Error::from_errno(c.code)), c.reason);
    }
    // An error carrying text instead of an errno is passed through as it is.
    EXPECT_EQ(files::app::load_failure_reason(base::Error::from_text("archive is damaged")), "archive is damaged");
}

TEST(Navigation, RereadKeepsSelectionByIdentityAndIgnoresNoChange)
{
    test_support::TempDir dir;
    dir.write("b.txt", "b");
    dir.write("d.txt", "d");
    LoadHooks hooks;
    ExplorerState s;
    files::app::load(s, dir.path(), hooks);
    s.selection.select_only(1); // d.txt
    s.presentation.redraw = false;

    // Nothing changed on disk, so reread reports false and asks for no redraw.
    EXPECT_FALSE(files::app::reread(s));
    EXPECT_FALSE(s.presentation.redraw);

    dir.write("a.txt", "a");
    // a.txt sorts before d.txt and moves it from index 1 to 2; the selection and its primary
    // follow the item, not the index.
    EXPECT_TRUE(files::app::reread(s));
    ASSERT_EQ(s.location.entries.size(), 3u);
    EXPECT_EQ(s.selection.selected(), (std::vector<std::size_t> { 2 }));
    EXPECT_EQ(s.selection.primary(), 2u);

    // A plain file renamed outside loses its selection.
    fs::rename(dir / "d.txt", dir / "e.txt");
    EXPECT_TRUE(files::app::reread(s));
    EXPECT_TRUE(s.selection.empty());
}

TEST(Navigation, SortKeepsSelectedItemsAndHiddenToggleReloads)
{
    test_support::TempDir dir;
    dir.write("a", "1");
    dir.write("b", "22");
    dir.write(".hidden", "");
    LoadHooks hooks;
    ExplorerState s;
    files::app::load(s, dir.path(), hooks);
    // .hidden is left out of the listing while hidden files are off.
    ASSERT_EQ(s.location.entries.size(), 2u);
    s.selection.select_only(0); // a

    // Descending order puts b first, and the selection follows a from index 0 to 1.
    files::app::set_sort_descending(s, true);
    EXPECT_EQ(s.location.entries[0].name, "b");
    EXPECT_EQ(s.selection.selected(), (std::vector<std::size_t> { 1 }));

    // Showing hidden files reloads, which lists .hidden and drops the selection.
    files::app::toggle_hidden(s, hooks);
    EXPECT_EQ(s.location.entries.size(), 3u);
    EXPECT_TRUE(s.selection.empty());
}

TEST(Notice, CutsAt512CharactersOnACharacterBoundary)
{
    struct Case {
        char const* name;
        std::string text;
        std::size_t expected_bytes;
    };
    std::string umlauts;
    // 600 two-byte characters make 1200 bytes, so the 512-character cut keeps 1024 bytes.
    for (int i = 0; i < 600; ++i)
        umlauts += "\xc3\xa4"; // ä, two bytes each
    // In the last case, 511 x's plus one multi-byte character make 512 characters, so that
    // character stays whole (514 bytes) and only the y is cut.
    Case const cases[] = {
        { "short text unchanged", "Moved 2 items", 13 },
        { "512 ASCII unchanged", std::string(512, 'x'), 512 },
        { "513 ASCII cut", std::string(513, 'x'), 512 },
        { "two-byte characters cut at 512 characters", umlauts, 1024 },
        { "a multi-byte character straddling the limit stays whole", std::string(511, 'x') + "\xe2\x80\xa6" + "y",
            514 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files::app::cut_notice(c.text).size(), c.expected_bytes);
    }
}

TEST(ZoomFile, ParsesClampsAndWrites)
{
    struct Case {
        char const* text;
        int level;
    };
    // Levels are clamped to -2..6 ("7" gives 6, "-3" gives -2); surrounding whitespace and a plus
    // sign are accepted, and any other text, an overflowing number included, gives 0.
    Case const cases[] = { { "7", 6 }, { "-3", -2 }, { "abc", 0 }, { " 4\n", 4 }, { "+2", 2 }, { "", 0 },
        { "99999999999", 0 }, { "1 2", 0 }, { "-", 0 },
        { "\xe2\x88\x92"
          "1",
            0 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(files::app::parse_zoom_level(c.text), c.level);
    }

    test_support::TempDir dir;
    // No config folder, or one without a zoom file, reads as level 0.
    EXPECT_EQ(files::app::read_zoom_level(std::nullopt), 0);
    EXPECT_EQ(files::app::read_zoom_level(dir / "config"), 0);
    ExplorerState s;
    s.environment.config_folder = dir / "config";
    // set_zoom clamps 9 to 6 before both setting the view and writing config/zoom, which
    // read_zoom_level then returns.
    files::app::set_zoom(s, 9);
    EXPECT_EQ(s.view.zoom_level, 6);
    EXPECT_EQ(test_support::read_file(dir / "config" / "zoom"), "6");
    EXPECT_EQ(files::app::read_zoom_level(dir / "config"), 6);
}

TEST(Snapshot, ReadyOnlyAfterLayoutWithoutLoadOrError)
{
    test_support::TempDir dir;
    dir.write("one", "1");
    files::app::ExplorerEnvironment env;
    env.start_location = dir.path();
    env.config_folder = dir / "config";
    // The widget loads its start location on construction, so entry_count is 1 before any layout.
    files::app::FileExplorerWidget explorer(env);

    auto snapshot = nlohmann::json::parse(*explorer.observer_snapshot());
    // Not ready while no layout has been applied; viewport_rect is null until then.
    EXPECT_FALSE(snapshot["ready"]);
    EXPECT_EQ(snapshot["entry_count"], 1);
    EXPECT_EQ(snapshot["viewport_rect"], nullptr);

    // Ready needs the layout and both rects; the rects are set by hand here.
    explorer.apply_layout({ 0, 0, 800, 600 });
    explorer.mutable_state().presentation.viewport_rect = ui::Rect { 200, 48, 800, 600 };
    explorer.mutable_state().presentation.content_rect = ui::Rect { 200, 48, 800, 900 };
    snapshot = nlohmann::json::parse(*explorer.observer_snapshot());
    EXPECT_TRUE(snapshot["ready"]);

    // A load in progress clears ready as well; the flag is reset so the error case below stands
    // alone.
    explorer.mutable_state().location.loading = true;
    EXPECT_FALSE(nlohmann::json::parse(*explorer.observer_snapshot())["ready"]);
    explorer.mutable_state().location.loading = false;

    // A failed navigation sets has_error, and ready goes false even with a layout in place.
    explorer.navigate(dir / "missing");
    snapshot = nlohmann::json::parse(*explorer.observer_snapshot());
    EXPECT_TRUE(snapshot["has_error"]);
    EXPECT_FALSE(snapshot["ready"]);
}

TEST(Refresh, EachRefreshPollsTheWorkspaceRootsRecordIndexes)
{
    test_support::TempDir dir;
    auto root = dir.make_folder("workspace");
    files::app::ExplorerEnvironment environment;
    environment.start_location = root;
    environment.workspace_roots = { root };
    environment.live = false;
    files::app::FileExplorerWidget explorer(environment);
    // The record search's first step looked once.
    auto const& watcher = explorer.state().features.records.loader.watcher;
    EXPECT_EQ(watcher.status(), "watching");
    auto const examined = watcher.cursor();
    // Syncing at exactly next_refresh_at counts as a refresh, which moves the watcher's cursor on
    // by one.
    explorer.sync(ui::FrameContext { explorer.state().location.next_refresh_at });
    EXPECT_EQ(watcher.cursor(), examined + 1);
}
