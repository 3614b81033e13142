// Browsing into a ZIP archive and extracting it; the grid view and a zoom
// that outlives the window.

#include "e2e/desktop_session.h"

#include <gtest/gtest.h>

using e2e::DesktopSession;
using e2e::Json;
using e2e::View;
using Names = std::vector<std::string>;

TEST(ArchiveAndView, BrowseIntoAZipSeeItIsReadOnlyAndExtractIt)
{
    DesktopSession desktop;
    // An empty answer means both Xvfb and xdotool are there; otherwise the test fails here with
    // the reason.
    ASSERT_EQ(desktop.unavailable(), "");
    auto root = desktop.files();
    // The archive's contents are made under staging, outside files/, so only bundle.zip shows up
    // in the listing.
    desktop.dir().write("staging/readme.txt", "hello");
    desktop.dir().write("staging/docs/guide.txt", "read me first");
    auto archive = root / "bundle.zip";
    // Made by Info-ZIP's zip, not by the program under test.
    ASSERT_EQ(desktop.run_tool({ "sh", "-c", "cd \"$0\" && zip -q -r \"$1\" readme.txt docs",
                  (desktop.dir() / "staging").string(), archive.string() }),
        0);
    // Kept to prove later that neither the refused delete nor the extraction wrote to the archive.
    auto const archive_bytes = test_support::read_file(archive);
    ASSERT_TRUE(desktop.start(root));

    auto shown = desktop.view();
    ASSERT_NE(shown.row("bundle.zip"), nullptr);
    desktop.double_click(e2e::center(*shown.row("bundle.zip")));
    auto inside = desktop.wait_for("inside the archive", [&](View const& v) {
        // Inside a ZIP, the directory the window reports is the archive file's own path, and the
        // archive's top level shows these two rows.
        return v.directory() == archive.string() && v.row_names() == Names { "docs", "readme.txt" };
    });
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->status(), "Archives are read-only until extracted");

    // Deleting inside is refused with the same notice; the archive is untouched.
    desktop.click(e2e::center(*inside->row("readme.txt")));
    desktop.key("Delete");
    // The notice stays, with the selected count appended after "  ·  ", and the selection is kept.
    ASSERT_TRUE(desktop.wait_for("the read-only notice after Delete", [](View const& v) {
        return v.selected_names() == Names { "readme.txt" }
        && v.status() == "Archives are read-only until extracted  ·  1 selected";
    }));
    EXPECT_EQ(test_support::read_file(archive), archive_bytes);

    auto refused = desktop.view();
    EXPECT_EQ(refused.row_names(), (Names { "docs", "readme.txt" }));
    auto const* extract = refused.node("files.archive.extract");
    ASSERT_NE(extract, nullptr) << "the toolbar offers the extraction inside an archive";
    desktop.click(e2e::center(*extract));
    ASSERT_TRUE(desktop.wait_for(
        "the extraction notice", [](View const& v) { return v.status().starts_with("Extracted 2 files"); }));
    // Extraction writes into a folder named after the archive without its .zip, next to it,
    // keeping the inner folders.
    EXPECT_EQ(test_support::read_file(root / "bundle" / "readme.txt"), "hello");
    EXPECT_EQ(test_support::read_file(root / "bundle" / "docs" / "guide.txt"), "read me first");
    EXPECT_EQ(test_support::read_file(archive), archive_bytes);
}

// Archive tools write names in UTF-8 and say so in the ZIP; the window reads
// and extracts them even when the environment names no locale at all.
TEST(ArchiveAndView, Utf8NamesInAZipUnderTheCLocale)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    // This replaces the default LANG=C.UTF-8 entry, so the explorer and the tool see only
    // LC_ALL=C.
    desktop.set_locale({ "LC_ALL=C" });
    auto root = desktop.files();
    auto archive = root / "greetings.zip";
    // Python's zipfile sets the UTF-8 flag for names that are not ASCII.
    ASSERT_EQ(desktop.run_tool({ "python3", "-c",
                  "import sys, zipfile\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('Gr\\u00fc\\u00dfe.txt', 'hallo')",
                  archive.string() }),
        0);
    ASSERT_TRUE(desktop.start(root));

    auto shown = desktop.view();
    ASSERT_NE(shown.row("greetings.zip"), nullptr);
    desktop.double_click(e2e::center(*shown.row("greetings.zip")));
    auto inside = desktop.wait_for("the UTF-8 name inside the archive", [&](View const& v) {
        // The name must come back with its non-ASCII letters intact, even under the C locale.
        return v.directory() == archive.string() && v.row_names() == Names { "Gr\u00fc\u00dfe.txt" };
    });
    ASSERT_TRUE(inside);
    auto const* extract = inside->node("files.archive.extract");
    ASSERT_NE(extract, nullptr);
    desktop.click(e2e::center(*extract));
    ASSERT_TRUE(desktop.wait_for(
        "the extraction notice", [](View const& v) { return v.status().starts_with("Extracted 1 file"); }));
    EXPECT_EQ(test_support::read_file(root / "greetings" / "Gr\u00fc\u00dfe.txt"), "hallo");
}

namespace {

// The first grid cell's width and height.
std::optional<std::pair<double, double>> cell_size(View const& v)
{
    // The first row; its role is grid-cell only in the grid view, so in the list view there is no
    // size.
    auto const* cell = v.node("file_row:0");
    if (!cell || cell->value("role", "") != "grid-cell")
        return std::nullopt;
    auto const& b = cell->at("bounds");
    // Bounds are [left, top, right, bottom]: [10, 20, 110, 140] gives 100 by 120.
    return std::pair { b[2].get<double>() - b[0].get<double>(), b[3].get<double>() - b[1].get<double>() };
}

void switch_to_grid(DesktopSession& desktop)
{
    auto shown = desktop.view();
    auto const* grid = shown.node_labelled("toggle-button", "Grid");
    ASSERT_NE(grid, nullptr);
    desktop.click(e2e::center(*grid));
    ASSERT_TRUE(desktop.wait_for("the grid view",
        [](View const& v) { return v.snapshot.value("view_mode", "") == "Grid" && cell_size(v).has_value(); }));
}

}

TEST(ArchiveAndView, GridViewZoomInAndOutSurvivesARestart)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    auto root = desktop.files();
    for (char const* name : { "a.txt", "b.txt", "c.txt" })
        desktop.dir().write(std::string("files/") + name, name);
    desktop.dir().make_folder("files/folder");
    ASSERT_TRUE(desktop.start(root));

    switch_to_grid(desktop);
    auto normal = cell_size(desktop.view());
    ASSERT_TRUE(normal);

    // Answers the size from the view that satisfied `holds`, or nothing when the wait timed out.
    auto wait_for_cell = [&](std::string const& what, auto&& holds) {
        auto v = desktop.wait_for(what, [&](View const& s) {
            auto size = cell_size(s);
            return size && holds(*size);
        });
        return v ? cell_size(*v) : std::nullopt;
    };
    desktop.key("ctrl+plus");
    // Only the width is compared to the previous step.
    auto once = wait_for_cell("a larger cell", [&](auto size) { return size.first > normal->first; });
    ASSERT_TRUE(once);
    desktop.key("ctrl+plus");
    auto twice = wait_for_cell("a larger cell again", [&](auto size) { return size.first > once->first; });
    ASSERT_TRUE(twice);
    desktop.key("ctrl+minus");
    auto back = wait_for_cell("one step smaller", [&](auto size) { return size.first < twice->first; });
    ASSERT_TRUE(back);
    // Both width and height must match the cell after the first step.
    EXPECT_EQ(*back, *once) << "zooming in and out again gives the same cell";
    // After two steps in and one out, the saved zoom reads "1", the level of the `once` cell.
    EXPECT_EQ(test_support::read_file(desktop.config_folder() / "zoom"), "1");

    // 0 means the explorer quit on request and exited cleanly.
    EXPECT_EQ(desktop.stop(), 0);
    ASSERT_TRUE(desktop.start(root));
    // The test selects the grid view again after the restart before measuring.
    switch_to_grid(desktop);
    EXPECT_EQ(cell_size(desktop.view()), once) << "the zoom level came back with the window";
}
