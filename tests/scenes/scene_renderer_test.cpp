// The scene renderer in this process: where each scene opens, the state it
// arranges, reproducible pictures, and the failures that must leave nothing
// behind.

#include "app/file_explorer_widget.h"
#include "favorites/places.h"
#include "i18n/translate.h"
#include "main/launch_spec.h"
#include "scenes/demo_home.h"
#include "scenes/scene_renderer.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/context_menu.h"

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

namespace scenes = files::scenes;

// Parses the words with the same value options, flag and scene names for every test. A parse error
// becomes a non-fatal failure that carries the parser's text, and a default LaunchArgs is returned
// so the test can go on to its own checks.
ui::LaunchArgs launch(std::vector<std::string> const& words)
{
    ui::LaunchSpec spec;
    spec.value_options = { "--size", "--path" };
    spec.flag_options = { "--open-share-stdin" };
    // The scene names are copied from files::entry::scene_names, so the parser here accepts the
    // same scenes as that list.
    spec.scene_names.assign(files::entry::scene_names.begin(), files::entry::scene_names.end());
    auto args = ui::parse_command_line(spec, words);
    EXPECT_TRUE(args) << (args ? "" : args.error().text());
    return args ? *args : ui::LaunchArgs {};
}

using test_support::ScopedEnv;

// Scenes render in a home and a temporary folder of the test's own.
class SceneRendererTest : public testing::Test {
protected:
    // m_dir is declared before every ScopedEnv member, so it is built first and the initializers
    // below can use it. Moving it after them would build paths from an unconstructed member.
    // TMPDIR, HOME and XDG_DATA_HOME point inside m_dir. The three variables given std::nullopt
    // are cleared for the test's lifetime; the sync test relies on KESU_WORKSPACE_ROOTS being
    // absent.
    SceneRendererTest()
        : m_tmp("TMPDIR", (m_dir / "tmp").string())
        , m_home("HOME", (m_dir / "home").string())
        , m_config("XDG_CONFIG_HOME", std::nullopt)
        , m_data("XDG_DATA_HOME", (m_dir / "data").string())
        , m_roots("KESU_WORKSPACE_ROOTS", std::nullopt)
        , m_templates("XDG_TEMPLATES_DIR", std::nullopt)
    {
        // TMPDIR must name an existing folder because scenes build their fixtures there. The
        // refused-scene test also checks that this folder is still empty afterwards.
        std::filesystem::create_directories(m_dir / "tmp");
        // The demo home's contents are what the tests count on, such as the four entries of
        // Templates and the user folders the reorder test removes.
        scenes::build_demo_home(m_dir / "home");
    }

    std::filesystem::path temp() const { return m_dir / "tmp"; }
    std::filesystem::path home() const { return m_dir / "home"; }
    // The "out" folder is not created here; rendering a scene creates it, and the refused-scene
    // test checks that it never appears.
    std::filesystem::path output(std::string const& name) const { return m_dir / "out" / name; }

    // Arranges a scene's state from the parsed words. A failure is a non-fatal failure and gives a
    // default ArrangedScene, which is why most callers assert on root before using it.
    scenes::ArrangedScene arrange(std::vector<std::string> const& words)
    {
        auto arranged = scenes::arrange_scene(launch(words));
        EXPECT_TRUE(arranged) << (arranged ? "" : arranged.error().text());
        return arranged ? std::move(*arranged) : scenes::ArrangedScene {};
    }

    // Publishes the scene to out/<scene>-<size>.png and returns that file's bytes. For example,
    // picture("sync") writes out/sync-800x600.png. Calling it twice with the same scene and size
    // overwrites the same file, so each caller keeps the bytes it got back. A failed publish
    // returns an empty string.
    std::string picture(std::string const& scene, std::string const& size = "800x600")
    {
        auto path = output(scene + "-" + size + ".png");
        auto published = scenes::publish_scene(launch({ scene, path.string(), "--size", size }));
        EXPECT_TRUE(published) << (published ? "" : published.error().text());
        return published ? test_support::read_file(path) : std::string();
    }

    test_support::TempDir m_dir;
    ScopedEnv m_tmp;
    ScopedEnv m_home;
    ScopedEnv m_config;
    ScopedEnv m_data;
    ScopedEnv m_roots;
    ScopedEnv m_templates;
};

TEST_F(SceneRendererTest, SyncTwiceGivesTheSameBytes)
{
    auto first = picture("sync");
    auto second = picture("sync");
    // Two failed renders would both be empty and compare equal, so an empty first picture must
    // fail here.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(SceneRendererTest, SyncOpensItsFixtureAsTheOnlyRootWhateverThePath)
{
    // The --path given here is the home folder, yet the scene still opens its own fixture.
    auto arranged = arrange({ "sync", output("sync.png").string(), "--path", home().string() });
    ASSERT_TRUE(arranged.root);
    auto const& state = arranged.root->state();
    // The sync fixture is built under TMPDIR, which points inside the test's folder.
    auto fixture = temp() / "kesu-files-sync-demo";
    EXPECT_EQ(state.location.current_path, fixture);
    EXPECT_EQ(state.environment.workspace_roots, std::vector<std::filesystem::path> { fixture });
    // Seven entries, of which six carry a sync state and one carries none.
    ASSERT_EQ(state.location.entries.size(), 7u);
    std::size_t with_state = std::ranges::count_if(
        state.location.entries, [](auto const& entry) { return entry.workspace().sync.has_value(); });
    EXPECT_EQ(with_state, 6u);
    // The variable was set only while the explorer was built.
    EXPECT_EQ(std::getenv("KESU_WORKSPACE_ROOTS"), nullptr);
}

TEST_F(SceneRendererTest, GridWithPathShowsThatFolderAsTiles)
{
    // The demo home's Templates folder, which holds four entries.
    auto folder = home() / "Templates";
    auto arranged = arrange({ "grid", output("grid.png").string(), "--path", folder.string() });
    ASSERT_TRUE(arranged.root);
    EXPECT_EQ(arranged.root->state().location.current_path, folder);
    EXPECT_EQ(arranged.root->state().view.view_mode, files::app::ViewMode::Grid);
    EXPECT_EQ(arranged.root->state().location.entries.size(), 4u);
}

TEST_F(SceneRendererTest, ScenesWithoutPathOpenTheStartLocation)
{
    // Without --path, the status scene opens HOME in list mode.
    auto arranged = arrange({ "status", output("status.png").string() });
    ASSERT_TRUE(arranged.root);
    EXPECT_EQ(arranged.root->state().location.current_path, home());
    EXPECT_EQ(arranged.root->state().view.view_mode, files::app::ViewMode::List);
}

TEST_F(SceneRendererTest, ArrangesTheStateOfEachScene)
{
    {
        SCOPED_TRACE("rename");
        auto arranged = arrange({ "rename", output("rename.png").string() });
        auto const& state = arranged.root->state();
        ASSERT_TRUE(state.rename);
        // The rename scene edits the fourth listed entry (index 3).
        EXPECT_EQ(state.rename->target, state.location.entries.at(3).path);
    }
    {
        SCOPED_TRACE("select");
        auto arranged = arrange({ "select", output("select.png").string() });
        EXPECT_EQ(arranged.root->state().selection.selected(), (std::vector<std::size_t> { 7, 8 }));
        // The cursor's x is written as 0.35 of 1200, which is 420.
        EXPECT_EQ(arranged.root->state().pointer.last_cursor, (ui::Point { 0.35 * 1200, 560 }));
    }
    {
        SCOPED_TRACE("error");
        auto arranged = arrange({ "error", output("error.png").string() });
        auto const& state = arranged.root->state();
        EXPECT_TRUE(state.location.entries.empty());
        auto const reason = files::i18n::translate("files-error-permission-denied");
        EXPECT_EQ(state.location.load_error_reason, reason);
        // The load error is the directory-read message with the translated permission reason
        // substituted for "error".
        EXPECT_EQ(state.location.load_error,
            files::i18n::translate_with("files-directory-read-failed", { { "error", reason } }));
    }
    {
        SCOPED_TRACE("loading");
        auto arranged = arrange({ "loading", output("loading.png").string() });
        auto const& state = arranged.root->state();
        EXPECT_TRUE(state.location.loading);
        EXPECT_TRUE(state.location.entries.empty());
        EXPECT_FALSE(state.location.load_error);
        // A loading folder shows neither an error nor a notice.
        EXPECT_FALSE(state.presentation.notice);
    }
    {
        SCOPED_TRACE("pindrag");
        auto arranged = arrange({ "pindrag", output("pindrag.png").string() });
        auto const& state = arranged.root->state();
        ASSERT_TRUE(state.drag);
        EXPECT_EQ(state.drag->paths, std::vector<std::filesystem::path> { home() / "Development" });
        EXPECT_EQ(state.pointer.last_cursor, (ui::Point { 150, 300 }));
    }
    {
        SCOPED_TRACE("archive");
        auto arranged = arrange({ "archive", output("archive.png").string() });
        auto const& state = arranged.root->state();
        // The archive scene opens a zip built under TMPDIR and shows the read-only notice.
        EXPECT_EQ(state.location.current_path, temp() / "kesu-files-archive-demo.zip");
        EXPECT_EQ(state.location.entries.size(), 3u);
        EXPECT_EQ(state.presentation.notice, files::i18n::translate("files-archive-read-only"));
    }
}

TEST_F(SceneRendererTest, DropmoveHoldsTheFirstFileOverTheFirstPlace)
{
    auto arranged = arrange({ "dropmove", output("dropmove.png").string() });
    auto const& state = arranged.root->state();
    ASSERT_TRUE(state.drag);
    EXPECT_EQ(state.drag->paths, std::vector<std::filesystem::path> { home() / "Annual report 2024.pdf" });
    // The first sidebar place is computed from the arranged state's favourites and system places,
    // the same inputs the scene drags onto.
    auto places = files::favorites::sidebar_places(state.environment.favourites, state.environment.system_places);
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(state.drag->drop_target, places.front().path);

    // A folder holding only subfolders offers no file to drag, so the scene arranges no drag at
    // all. These folders exist only for this test, since each test gets a fresh home.
    auto folders_only = home() / "Templates" / "folders";
    std::filesystem::create_directories(folders_only / "a");
    std::filesystem::create_directories(folders_only / "b");
    auto without = arrange({ "dropmove", output("dropmove.png").string(), "--path", folders_only.string() });
    EXPECT_FALSE(without.root->state().drag);
}

TEST_F(SceneRendererTest, ReorderNeedsFiveFavourites)
{
    // Six favourites here (home and five user folders): the drag shows.
    EXPECT_NE(picture("reorder"), picture("places"));
    // Home, Documents and Downloads only: the sidebar as it is.
    for (auto const* folder : { "Music", "Pictures", "Videos" })
        std::filesystem::remove_all(home() / folder);
    // Removing three user folders leaves three favourites, below the five the reorder drag needs,
    // so both scenes now render the same bytes.
    EXPECT_EQ(picture("reorder"), picture("places"));
}

TEST_F(SceneRendererTest, MenuScenesOpenTheirMenus)
{
    {
        SCOPED_TRACE("context-menu");
        auto arranged = arrange({ "context-menu", output("context.png").string(), "--size", "1000x700" });
        auto const* menu = arranged.root->open_menu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->level_count(), 2u);
        // The submenu's left edge sits 6 pixels inside the parent level's right edge.
        EXPECT_EQ(menu->level_rect(1).left, menu->level_rect(0).right - 6);
        // At 1000x700 this is 0.34 * 700 + 66 = 238 + 66 = 304.
        EXPECT_EQ(menu->level_rect(1).top, 0.34 * 700 + 66);
        EXPECT_EQ(menu->items(1).size(), 4u);
    }
    {
        SCOPED_TRACE("undo-trash");
        auto arranged = arrange({ "undo-trash", output("undo.png").string() });
        auto const* menu = arranged.root->open_menu();
        ASSERT_NE(menu, nullptr);
        auto undo = files::i18n::translate("files-undo-move-trash");
        EXPECT_TRUE(std::ranges::any_of(menu->items(0), [&](auto const& item) { return item.label == undo; }));
        auto const& pending = arranged.root->state().trash_undo;
        ASSERT_TRUE(pending);
        // The undo-trash scene arranges a pending trash undo, and its menu offers the undo item.
        // The plain menu scene below is checked not to offer it.
        EXPECT_EQ(pending->paths, std::vector<std::filesystem::path> { "/shot-only-trash-entry" });
    }
    {
        SCOPED_TRACE("menu");
        auto arranged = arrange({ "menu", output("menu.png").string() });
        auto const* menu = arranged.root->open_menu();
        ASSERT_NE(menu, nullptr);
        auto undo = files::i18n::translate("files-undo-move-trash");
        EXPECT_FALSE(std::ranges::any_of(menu->items(0), [&](auto const& item) { return item.label == undo; }));
    }
    {
        SCOPED_TRACE("archive-menu");
        auto arranged = arrange({ "archive-menu", output("archive-menu.png").string() });
        auto const* menu = arranged.root->open_menu();
        ASSERT_NE(menu, nullptr);
        // The menu opened in an archive holds a single item.
        EXPECT_EQ(menu->items(0).size(), 1u);
    }
}

TEST_F(SceneRendererTest, PrintsOneLineNamingTheOutput)
{
    auto path = output("status.png");
    testing::internal::CaptureStdout();
    auto rendered = scenes::render_scene(launch({ "status", path.string(), "--size", "640x480" }));
    auto printed = testing::internal::GetCapturedStdout();
    // The assertion comes after GetCapturedStdout, so capture has always ended even when it fails
    // and returns early.
    ASSERT_TRUE(rendered) << rendered.error().text();
    // Exactly one line naming the output path, ending in a newline.
    EXPECT_EQ(printed, "file-explorer: wrote shot to " + path.string() + "\n");
}

TEST_F(SceneRendererTest, FailedPublishLeavesTheOldPictureAndPrintsNothing)
{
    auto path = output("status.png");
    // The output folder and an older file are made by hand, so the test can check that a failed
    // publish leaves them untouched.
    std::filesystem::create_directories(path.parent_path());
    std::string const old = "an older picture";
    {
        std::ofstream(path) << old;
    }

    // Files may grow to 4 KiB only, so the new picture cannot be written.
    rlimit saved {};
    // The current limits are saved so they can be restored after the render.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it makes
    // the oversized write fail with an error instead.
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the saved soft
    // limit be set back without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    auto rendered = scenes::render_scene(launch({ "status", path.string() }));
    auto printed = testing::internal::GetCapturedStdout();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    // The limit and the signal handler are restored before any assertion, so a failed ASSERT
    // cannot leave them in place for later tests.
    ASSERT_FALSE(rendered);
    EXPECT_TRUE(rendered.error().text().starts_with("atomically publish png: cannot write " + path.string() + ": "))
        << rendered.error().text();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(test_support::read_file(path), old);
    // Only the old file remains in the output folder, with no partly written file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST_F(SceneRendererTest, RefusedScenesFailBeforeDoingAnything)
{
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    // Each case fails at a different check: no words at all, a scene refused by name, and sizes
    // outside 1 to 16384 on either side (0 and 20000).
    std::vector<Case> const cases {
        { {}, "no output path for the scene" },
        { { "history", output("h.png").string() },
            "history: scene not available yet: the explorer has no version history in this build" },
        { { "sync", output("s.png").string(), "--size", "0x600" },
            "cannot render a scene at 0x600: each side must be 1 to 16384 pixels" },
        { { "archive", output("a.png").string(), "--size", "20000x600" },
            "cannot render a scene at 20000x600: each side must be 1 to 16384 pixels" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.error);
        testing::internal::CaptureStdout();
        auto rendered = scenes::render_scene(launch(c.words));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_FALSE(rendered);
        EXPECT_EQ(rendered.error().text(), c.error);
        // An empty TMPDIR shows that no fixture, such as the sync demo folder, was built before
        // the refusal.
        EXPECT_TRUE(std::filesystem::is_empty(temp()));
        // The output folder was never created either.
        EXPECT_FALSE(std::filesystem::exists(m_dir / "out"));
    }
}

}
