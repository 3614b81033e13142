/*
 * Checks the window's pure layout and text helpers without a running program. It covers sheet size
 * and sub-rectangles, item scale and the narrow-layout threshold, path and error shortening, and
 * folder names and window titles with invalid UTF-8 and a bidi control. It also covers
 * locale-grouped status counts and the keyboard shortcuts sheet. The table-driven tests name each
 * case with SCOPED_TRACE, so a failure shows which row broke.
 */
#include "app/navigation.h"
#include "app/sheet.h"
#include "app/status_text.h"
#include "app/window_geometry.h"
#include "i18n/format.h"
#include "i18n/translate.h"

#include <gtest/gtest.h>

using namespace files::app;

TEST(WindowGeometry, SheetSize)
{
    // Each case gives a window size, a number of detail lines and whether there is a confirm
    // button, together with the expected sheet size.
    struct Case {
        char const* name;
        double width;
        double height;
        std::size_t lines;
        bool confirm;
        double expected_width;
        double expected_height;
    };
    // Windows 800 and 1000 wide both give width 648, while 300 wide gives 288. With 20 lines and a
    // confirm button, the height is 552 in a 900-high window and 368 in a 400-high one. It is 180
    // in a 150-high window, so the 180 floor wins over the cap.
    Case const cases[] = {
        { "narrow window, 143 raised to the floor", 300, 800, 0, false, 288, 180 },
        { "wide window", 1000, 800, 0, false, 648, 180 },
        { "20 lines with confirm", 1000, 900, 20, true, 648, 552 },
        { "capped by a low window", 1000, 400, 20, true, 648, 368 },
        { "never below 180", 1000, 150, 20, true, 648, 180 },
        { "three lines", 800, 800, 3, false, 648, 197 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = sheet_rect({ 0, 0, c.width, c.height }, c.lines, c.confirm);
        EXPECT_DOUBLE_EQ(sheet.width(), c.expected_width);
        EXPECT_DOUBLE_EQ(sheet.height(), c.expected_height);
        // The sheet is always centred horizontally in the window.
        EXPECT_DOUBLE_EQ(sheet.center().x, c.width / 2);
    }
    auto sheet = sheet_rect({ 0, 0, 1000, 900 }, 2, true);
    // The confirm area is 36 high and inset 24 from the sheet's left edge. The close zone is 40
    // wide.
    auto confirm = sheet_confirm_rect(sheet);
    EXPECT_DOUBLE_EQ(confirm.height(), 36);
    EXPECT_DOUBLE_EQ(confirm.left, sheet.left + 24);
    EXPECT_DOUBLE_EQ(sheet_close_zone(sheet).width(), 40);
}

TEST(WindowGeometry, ScalesAndThreshold)
{
    // Both 6 and 9 give 1.9, so the scale is clamped there, and -2 gives 0.7. The threshold stays
    // at 640 for scales 1.0 and 0.8 and rises to 1090 at 1.5.
    EXPECT_DOUBLE_EQ(item_scale(6), 1.9);
    EXPECT_DOUBLE_EQ(item_scale(-2), 0.7);
    EXPECT_DOUBLE_EQ(item_scale(9), 1.9);
    EXPECT_DOUBLE_EQ(narrow_layout_threshold(1.0), 640);
    EXPECT_DOUBLE_EQ(narrow_layout_threshold(0.8), 640);
    EXPECT_DOUBLE_EQ(narrow_layout_threshold(1.5), 1090);
}

TEST(WindowGeometry, ShortenedTexts)
{
    std::string fifty = "/home/user/" + std::string(39, 'x');
    ASSERT_EQ(fifty.size(), 50u);
    // substr(15) keeps the last 35 characters, so the ellipsis counts as one toward the limit of
    // 36.
    EXPECT_EQ(shorten_path(fifty, 36), "…" + fifty.substr(15));
    EXPECT_EQ(shorten_path("/home", 36), "/home");
    // "…/ü" is three characters but more than three bytes, so the limit counts characters, not
    // bytes.
    EXPECT_EQ(shorten_path("/ä/ö/ü", 3), "…/ü");

    std::string thirty_one(31, 'e');
    // After the "cannot read /x: " prefix, 31 characters of detail become 25 plus an ellipsis,
    // while 26 are kept whole. A message without that prefix is returned unchanged.
    EXPECT_EQ(load_error_detail("cannot read /x: " + thirty_one), std::string(25, 'e') + "…");
    std::string twenty_six(26, 'e');
    EXPECT_EQ(load_error_detail("cannot read /x: " + twenty_six), twenty_six);
    EXPECT_EQ(load_error_detail("No such file or directory"), "No such file or directory");
}

TEST(WindowGeometry, FolderNames)
{
    struct Case {
        char const* path;
        char const* name;
    };
    // The trailing slash is ignored, the invalid byte 0xE9 becomes U+FFFD, and the root stays "/".
    Case const cases[] = {
        { "/home/ada/Documents/locked-folder", "locked-folder" },
        { "/home/ada/Documents/", "Documents" },
        { "/srv/caf\xE9", "caf\xEF\xBF\xBD" },
        // A right-to-left override is named, not obeyed, in the window title.
        { "/srv/photo\u202Egpj", "photo[U+202E]gpj" },
        { "/", "/" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files::app::folder_name(c.path), c.name);
    }
}

TEST(WindowGeometry, StatusTextCountsAndSelection)
{
    files::app::ExplorerState state;
    state.location.entries.resize(10);
    // With ten entries and nothing selected, the status is just the item count.
    EXPECT_EQ(files::app::status_text(state), files::i18n::translate_with("files-item-count", { { "count", 10 } }));
    files::app::set_notice(state, "Moved 2 items to Trash");
    state.selection.select_only(1);
    state.selection.toggle(4);
    state.selection.toggle(7);
    // With three rows selected, the notice becomes the base of the selected-count text.
    EXPECT_EQ(files::app::status_text(state),
        files::i18n::translate_with("files-selected-count", { { "base", "Moved 2 items to Trash" }, { "count", 3 } }));
}

TEST(WindowGeometry, StatusTextGroupsLargeCountsAsTheLocaleDoes)
{
    files::app::ExplorerState state;
    state.location.entries.resize(12345);
    auto const grouped = files::i18n::format_count(12345);
    // The test stops here if the locale does not group 12345, since the checks below would then
    // prove nothing.
    ASSERT_NE(grouped, "12345");
    auto text = files::app::status_text(state);
    EXPECT_NE(text.find(grouped), std::string::npos) << text;
    EXPECT_EQ(text.find("12345"), std::string::npos) << text;
    // Toggling indices 0 to 1499 selects 1500 rows, and that count must also appear only in its
    // grouped form.
    for (std::size_t i = 0; i < 1500; ++i)
        state.selection.toggle(i);
    text = files::app::status_text(state);
    EXPECT_NE(text.find(files::i18n::format_count(1500)), std::string::npos) << text;
    EXPECT_EQ(text.find("1500"), std::string::npos) << text;
    // Small counts still pick their plural branch.
    state.selection.clear();
    state.location.entries.resize(1);
    EXPECT_EQ(files::app::status_text(state), files::i18n::translate_with("files-item-count", { { "count", 1 } }));
}

TEST(WindowGeometry, WindowTitleIsTheFolderName)
{
    struct Case {
        char const* path;
        std::string title;
    };
    // The home folder is titled with its translated place name, a trailing slash is ignored, and
    // the invalid byte 0xFF becomes U+FFFD.
    Case const cases[] = {
        { "/home/u", files::i18n::translate("files-place-home") },
        { "/home/u/Projects", "Projects" },
        { "/home/u/Projects/", "Projects" },
        { "/usr/bin", "bin" },
        { "/", "/" },
        { "/srv/team/Design", "Design" },
        { "/home/u/bad\xFFname", "bad\uFFFDname" },
    };
    files::app::ExplorerState state;
    state.environment.home_folder = "/home/u";
    state.environment.workspace_roots = { "/srv/team" };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        state.location.current_path = c.path;
        EXPECT_EQ(files::app::window_title(state), c.title);
    }
}

TEST(WindowGeometry, KeyboardShortcutsSheetHasElevenLines)
{
    auto sheet = files::app::keyboard_shortcuts_sheet();
    EXPECT_EQ(sheet.title, files::i18n::translate("files-shortcuts-title"));
    // There must be exactly eleven lines, the last being the close hint, and the sheet has no
    // confirm button.
    ASSERT_EQ(sheet.detail_lines.size(), 11u);
    EXPECT_EQ(sheet.detail_lines.back(), files::i18n::translate("files-shortcuts-close"));
    EXPECT_FALSE(sheet.confirm);
    // EmptyTrash counts as destructive and NearbyRetry does not.
    EXPECT_TRUE(files::app::is_destructive(files::app::ConfirmKind::EmptyTrash));
    EXPECT_FALSE(files::app::is_destructive(files::app::ConfirmKind::NearbyRetry));
}
