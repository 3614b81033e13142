// What a person does in the first minute with a new file manager: sort by
// every column, in the list and in the grid, while files change on disk.

#include "e2e/desktop_session.h"

#include <algorithm>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

using e2e::DesktopSession;
using e2e::View;
using Names = std::vector<std::string>;

namespace {

// Folders a, b, c and three files whose sizes, times and names sort apart.
void make_sortable_folder(DesktopSession& desktop)
{
    for (auto name : { "a", "b", "c" })
        desktop.dir().make_folder(std::string("files/") + name);
    desktop.dir().write("files/zebra.txt", "z");
    desktop.dir().write("files/apple.txt", std::string(5000, 'a'));
    desktop.dir().write("files/mango.txt", std::string(300, 'm'));
    auto set_time = [&](char const* name, int minutes_ago) {
        auto when = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes_ago);
        std::filesystem::last_write_time(desktop.files() / name, when);
    };
    set_time("zebra.txt", 30);
    set_time("apple.txt", 10);
    set_time("mango.txt", 20);
}

struct SortStep {
    char const* column; // the header's accessibility id
    char const* sort_by;
    char const* order;
    Names files;
};

// A new key keeps the direction; the same key again turns it. Folders come
// first in every order; among themselves, equal sizes and times keep the
// order the folder was read in, so only the files' order is known.
SortStep const list_steps[] = {
    { "file_view.column:size", "Size", "Ascending", { "zebra.txt", "mango.txt", "apple.txt" } },
    { "file_view.column:size", "Size", "Descending", { "apple.txt", "mango.txt", "zebra.txt" } },
    { "file_view.column:modified", "Modified", "Descending", { "apple.txt", "mango.txt", "zebra.txt" } },
    { "file_view.column:name", "Name", "Descending", { "zebra.txt", "mango.txt", "apple.txt" } },
    { "file_view.column:name", "Name", "Ascending", { "apple.txt", "mango.txt", "zebra.txt" } },
};

Names files_only(Names const& rows)
{
    Names files;
    for (auto const& row : rows)
        if (row.ends_with(".txt"))
            files.push_back(row);
    return files;
}

}

TEST(FirstMinute, EveryColumnHeaderSortsWhileFilesChangeOnDisk)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    make_sortable_folder(desktop);
    ASSERT_TRUE(desktop.start(desktop.files()));

    for (auto const& step : list_steps) {
        SCOPED_TRACE(std::string(step.column) + " " + step.order);
        auto shown = desktop.view();
        auto const* header = shown.node(step.column);
        ASSERT_NE(header, nullptr);
        desktop.click(e2e::center(*header));
        auto sorted = desktop.wait_for("the new order", [&](View const& v) {
            return v.snapshot.value("sort_by", "") == step.sort_by && v.snapshot.value("sort_order", "") == step.order;
        });
        ASSERT_TRUE(sorted);
        auto rows = sorted->row_names();
        ASSERT_EQ(rows.size(), 6u);
        Names folders(rows.begin(), rows.begin() + 3);
        std::ranges::sort(folders);
        EXPECT_EQ(folders, (Names { "a", "b", "c" })) << "folders come first";
        EXPECT_EQ(files_only(rows), step.files);
    }

    // A shown file changing on disk is re-read and drawn from the new listing.
    std::ofstream(desktop.files() / "zebra.txt", std::ios::app) << std::string(9000, 'z');
    desktop.dir().write("files/kiwi.txt", "k");
    auto reread = desktop.wait_for("the re-read listing", [](View const& v) {
        return v.row_names() == Names { "a", "b", "c", "apple.txt", "kiwi.txt", "mango.txt", "zebra.txt" };
    });
    ASSERT_TRUE(reread);
    auto shot = desktop.screenshot("first-minute-sorted-after-reread");
    EXPECT_TRUE(e2e::png_size(shot));

    // The grid keeps the order, and the sort menu sorts it.
    auto const* grid = reread->node_labelled("toggle-button", "Grid");
    ASSERT_NE(grid, nullptr);
    desktop.click(e2e::center(*grid));
    ASSERT_TRUE(
        desktop.wait_for("the grid", [](View const& v) { return v.snapshot.value("view_mode", "") == "Grid"; }));
    auto in_grid = desktop.view();
    auto const* sort = in_grid.node("files.sort_menu");
    ASSERT_NE(sort, nullptr);
    desktop.click(e2e::center(*sort));
    auto menu = desktop.wait_for("the sort menu", [](View const& v) { return v.menu_item("Size") != nullptr; });
    ASSERT_TRUE(menu);
    desktop.click(e2e::center(*menu->menu_item("Size")));
    auto by_size = desktop.wait_for(
        "the grid by size", [](View const& v) { return v.snapshot.value("sort_by", "") == "Size" && !v.has_menu(); });
    ASSERT_TRUE(by_size);
    EXPECT_EQ(by_size->snapshot.value("sort_order", ""), "Ascending");
    EXPECT_EQ(files_only(by_size->row_names()), (Names { "kiwi.txt", "mango.txt", "apple.txt", "zebra.txt" }));
    desktop.screenshot("first-minute-grid-by-size");
    EXPECT_EQ(desktop.stop(), 0);
}
