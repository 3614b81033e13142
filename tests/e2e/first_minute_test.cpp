// What a person does in the first minute with a new file manager: sort by
// every column, in the list and in the grid, while files change on disk.

#include "e2e/desktop_session.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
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

namespace {

// The ids of the nodes that say they have the keyboard focus, outermost
// first; empty unless they form one chain (a part, and the item it holds
// the focus on), as there is only one focus in a window.
std::vector<std::string> focus_chain(View const& v)
{
    std::vector<std::string> chain;
    bool broken = false;
    auto visit = [&](auto const& self, e2e::Json const& node, std::size_t focused_above) -> void {
        bool focused = false;
        for (auto const& state : node.value("states", e2e::Json::array()))
            focused = focused || state == "focused";
        if (focused) {
            // Every focused node must lie inside every focused node found before it.
            if (focused_above != chain.size())
                broken = true;
            chain.push_back(node.value("id", std::string()));
        }
        for (auto const& child : node.value("children", e2e::Json::array()))
            self(self, child, focused_above + (focused ? 1 : 0));
    };
    visit(visit, v.tree, 0);
    return broken ? std::vector<std::string> {} : chain;
}

std::array<double, 4> rect_of(e2e::Json const& value)
{
    return { value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>() };
}

// Whether the row named `name` is shown whole inside the viewport.
bool row_in_view(View const& v, std::string const& name)
{
    auto const* row = v.row(name);
    if (!row)
        return false;
    auto bounds = rect_of(row->at("bounds"));
    auto viewport = rect_of(v.snapshot.at("viewport_rect"));
    return bounds[1] >= viewport[1] && bounds[3] <= viewport[3];
}

}

TEST(FirstMinute, KeysScrollbarTabTypeAheadAndAFolderLinkInALargeFolder)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    auto root = desktop.files();
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "files/file-%04d.txt", i);
        desktop.dir().write(name, "x");
    }
    desktop.dir().write("files/Projects/plan.txt", "plan");
    std::filesystem::create_directory_symlink(root / "Projects", root / "zz-projects-link");
    ASSERT_TRUE(desktop.start(root));

    // End selects the last item and brings it into view.
    desktop.click(e2e::center(*desktop.view().row("file-0000.txt")));
    desktop.key("End");
    auto at_end = desktop.wait_for("the last item selected and shown", [](View const& v) {
        return v.selected_names() == Names { "zz-projects-link" } && row_in_view(v, "zz-projects-link");
    });
    ASSERT_TRUE(at_end);
    desktop.screenshot("first-minute-end");

    // Home goes back; then the scrollbar's thumb is dragged to the bottom.
    desktop.key("Home");
    ASSERT_TRUE(desktop.wait_for("the first item shown",
        [](View const& v) { return v.snapshot.value("offset_y", -1.0) == 0 && row_in_view(v, "Projects"); }));
    auto viewport = rect_of(desktop.view().snapshot.at("viewport_rect"));
    desktop.drag({ viewport[2] - 6, viewport[1] + 10 }, { viewport[2] - 6, viewport[3] - 2 }, 8);
    ASSERT_TRUE(desktop.wait_for("the end of the list after dragging the thumb",
        [](View const& v) { return row_in_view(v, "zz-projects-link"); }));
    desktop.screenshot("first-minute-scrollbar-at-bottom");

    // Type-ahead finds a name far down and shows it.
    desktop.click(e2e::center(*desktop.view().row("zz-projects-link")));
    desktop.type("file-15");
    ASSERT_TRUE(desktop.wait_for("type-ahead on file-15", [](View const& v) {
        return v.selected_names() == Names { "file-1500.txt" } && row_in_view(v, "file-1500.txt");
    }));

    // Tab walks the window, one focused part at a time, and comes back.
    std::set<std::string> visited;
    for (int i = 0; i < 14; ++i) {
        desktop.key("Tab");
        std::vector<std::string> last;
        auto step = desktop.wait_for("one focus after a Tab", [&](View const& v) {
            last = focus_chain(v);
            return !last.empty();
        });
        ASSERT_TRUE(step) << "Tab " << i + 1 << " left no single focus";
        visited.insert(last.front());
    }
    EXPECT_TRUE(visited.contains("file_view"));
    EXPECT_TRUE(visited.contains("files.back") || visited.contains("files.up"));
    EXPECT_GE(visited.size(), 4u) << "Tab reached the toolbar, the sidebar and the entries";

    // A link to a folder opens as that folder, at the link's own path.
    desktop.key("Escape");
    desktop.key("End");
    auto link = desktop.wait_for("the link shown", [](View const& v) { return row_in_view(v, "zz-projects-link"); });
    ASSERT_TRUE(link);
    desktop.double_click(e2e::center(*link->row("zz-projects-link")));
    ASSERT_TRUE(desktop.wait_for("inside the linked folder", [&](View const& v) {
        return v.directory() == (root / "zz-projects-link").string() && v.row_names() == Names { "plan.txt" };
    }));
    EXPECT_EQ(desktop.stop(), 0);
}
