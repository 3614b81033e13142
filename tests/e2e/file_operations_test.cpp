// Copy and paste, rename, new folder and the Trash, by keys and clicks.

#include "e2e/desktop_session.h"

#include <algorithm>

#include <gtest/gtest.h>

using e2e::DesktopSession;
using e2e::View;
using Names = std::vector<std::string>;

namespace {

// Lists one folder, without recursion, and sorts the names so comparisons do not depend on the
// order the directory is read in. std::filesystem::directory_iterator throws filesystem_error if
// the folder is missing.
Names folder_names(std::filesystem::path const& folder)
{
    Names names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

TEST(FileOperations, CtrlClickTwoFilesCopyAndPasteElsewhere)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    auto root = desktop.files();
    desktop.dir().write("files/source/one.txt", "first file");
    desktop.dir().write("files/source/two.txt", "second file");
    desktop.dir().write("files/source/three.txt", "third file");
    desktop.dir().make_folder("files/target");
    // The explorer starts one level down, so BackSpace later leads to root, where target lives.
    ASSERT_TRUE(desktop.start(root / "source"));

    auto shown = desktop.view();
    ASSERT_NE(shown.row("one.txt"), nullptr);
    ASSERT_NE(shown.row("two.txt"), nullptr);
    desktop.click(e2e::center(*shown.row("one.txt")));
    // Button 1 with ctrl held adds two.txt to the selection started by the plain click on one.txt,
    // instead of replacing it.
    desktop.click(e2e::center(*shown.row("two.txt")), 1, { "ctrl" });
    ASSERT_TRUE(desktop.wait_for("two files selected", [](View const& v) {
        auto names = v.selected_names();
        // The selection's order is not fixed, so it is sorted before it is compared.
        std::sort(names.begin(), names.end());
        return names == Names { "one.txt", "two.txt" };
    }));
    desktop.key("ctrl+c");
    // Copying only shows a notice. The disk is checked after the paste.
    ASSERT_TRUE(
        desktop.wait_for("the copy notice", [](View const& v) { return v.status().starts_with("Copied 2 items"); }));

    desktop.key("BackSpace");
    // BackSpace is expected to show the parent folder. The predicate takes root by reference from
    // the test.
    auto up = desktop.wait_for("the parent folder", [&](View const& v) { return v.directory() == root.string(); });
    ASSERT_TRUE(up);
    ASSERT_NE(up->row("target"), nullptr);
    desktop.double_click(e2e::center(*up->row("target")));
    ASSERT_TRUE(desktop.wait_for("inside target",
        [&](View const& v) { return v.directory() == (root / "target").string() && v.row_names().empty(); }));

    desktop.key("ctrl+v");
    auto pasted = desktop.wait_for("the pasted entries", [](View const& v) {
        return v.row_names() == Names { "one.txt", "two.txt" } && v.status().starts_with("Pasted 2 items");
    });
    ASSERT_TRUE(pasted);
    EXPECT_EQ(test_support::read_file(root / "target" / "one.txt"), "first file");
    EXPECT_EQ(test_support::read_file(root / "target" / "two.txt"), "second file");
    // Sorted bytewise, the three names read one, three, two. All three still in source shows the
    // operation copied rather than moved.
    EXPECT_EQ(folder_names(root / "source"), (Names { "one.txt", "three.txt", "two.txt" }))
        << "a copy leaves the source";

    auto shot = desktop.screenshot("flow3-pasted");
    EXPECT_EQ(e2e::png_size(shot), (std::pair { 1280, 800 }));
}

TEST(FileOperations, F2RenameTypingNonAsciiCharacters)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    auto root = desktop.files();
    desktop.dir().write("files/draft.txt", "words");
    desktop.dir().write("files/other.txt", "other");
    ASSERT_TRUE(desktop.start(root));
    // A German keyboard has ü, ß and ö on keys of their own and Ö on Shift
    // with the ö key.
    ASSERT_TRUE(desktop.set_keyboard_layout("de", "udiaeresis", "ü"));

    auto shown = desktop.view();
    ASSERT_NE(shown.row("draft.txt"), nullptr);
    desktop.click(e2e::center(*shown.row("draft.txt")));
    ASSERT_TRUE(desktop.wait_for(
        "draft.txt selected", [](View const& v) { return v.selected_names() == Names { "draft.txt" }; }));
    desktop.key("F2");
    // The editor opens over the name with its stem selected; typing replaces
    // the stem and keeps ".txt". Keys typed before the editor has shown its text are lost (reported),
    // so the test waits for it as a person looks for it.
    ASSERT_TRUE(desktop.wait_for("the name editor", [](View const& v) {
        auto const* editor = v.node("files.rename_input");
        return editor && editor->value("value", "") == "draft.txt";
    }));
    // The expected name is built as "Gr", ü, ß, "e ", shift+ö giving Ö, and "l". Together they
    // replace the stem "draft" and keep ".txt".
    std::string const name = "Grüße Öl.txt";
    // Keys by their German names: xdotool's `type` remaps a spare keycode
    // for letters beyond ASCII now and then, and the explorer may read the
    // key after the mapping changed back.
    desktop.type("Gr");
    desktop.key("udiaeresis");
    desktop.key("ssharp");
    desktop.type("e ");
    desktop.key("shift+odiaeresis");
    desktop.type("l");
    desktop.key("Return");
    auto renamed = desktop.wait_for("the renamed entry", [&](View const& v) {
        return v.row("draft.txt") == nullptr && v.row(name) != nullptr && v.status().starts_with("Renamed");
    });
    ASSERT_TRUE(renamed);
    // The renamed entry stays the single selection.
    EXPECT_EQ(renamed->selected_names(), Names { name });
    // Bytewise order puts "Grüße Öl.txt" first, because 'G' sorts before 'o'.
    EXPECT_EQ(folder_names(root), (Names { name, "other.txt" }));
    EXPECT_EQ(test_support::read_file(root / name), "words");
}

TEST(FileOperations, NewFolderWithCtrlShiftNThenEscape)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    auto root = desktop.files();
    desktop.dir().write("files/existing.txt", "e");
    ASSERT_TRUE(desktop.start(root));

    // The new folder appears at once under the name "New Folder", already selected, and the disk
    // check below shows it exists before any name is typed.
    desktop.key("ctrl+shift+n");
    auto created = desktop.wait_for("the new folder, selected",
        [](View const& v) { return v.row("New Folder") != nullptr && v.selected_names() == Names { "New Folder" }; });
    ASSERT_TRUE(created);
    EXPECT_TRUE(std::filesystem::is_directory(root / "New Folder"));

    // Escape closes the name editor and keeps the folder as it is. Once it is
    // closed, Down reaches the file list again and moves the selection.
    desktop.key("Escape");
    desktop.key("Down");
    ASSERT_TRUE(desktop.wait_for(
        "the selection moved on", [](View const& v) { return v.selected_names() == Names { "existing.txt" }; }));
    // "New Folder" sorts before "existing.txt" because uppercase letters come before lowercase
    // ones in byte order.
    EXPECT_EQ(folder_names(root), (Names { "New Folder", "existing.txt" }));
    EXPECT_TRUE(std::filesystem::is_empty(root / "New Folder"));
}

TEST(FileOperations, TrashUndoRestoreAndEmpty)
{
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    auto root = desktop.files();
    desktop.dir().write("files/keep.txt", "keep");
    desktop.dir().write("files/junk.txt", "junk");
    desktop.dir().write("files/old.txt", "old");
    ASSERT_TRUE(desktop.start(root));
    // trash_files() is the Trash's files folder; its parent also holds the info folder checked at
    // the end.
    auto trash = desktop.trash_files();
    // An ASSERT inside this lambda returns only from the lambda, so after a failed select the test
    // carries on with a fatal failure recorded. The predicate captures name by reference, which
    // holds because it runs inside this call.
    auto select = [&](std::string const& name) {
        auto v = desktop.view();
        ASSERT_NE(v.row(name), nullptr) << name;
        desktop.click(e2e::center(*v.row(name)));
        ASSERT_TRUE(
            desktop.wait_for(name + " selected", [&](View const& s) { return s.selected_names() == Names { name }; }));
    };

    select("junk.txt");
    desktop.key("Delete");
    ASSERT_TRUE(desktop.wait_for("junk.txt gone to the Trash",
        [](View const& v) { return v.row("junk.txt") == nullptr && v.status() == "Moved 1 item to Trash"; }));
    EXPECT_FALSE(std::filesystem::exists(root / "junk.txt"));
    EXPECT_EQ(test_support::read_file(trash / "junk.txt"), "junk");

    // Undo after a trash is expected to put the item back. The empty Trash folder checked below
    // shows nothing stayed behind.
    desktop.key("ctrl+z");
    ASSERT_TRUE(desktop.wait_for("junk.txt back", [](View const& v) {
        return v.row("junk.txt") != nullptr && v.status().starts_with("Put 1 item back from the Trash");
    }));
    EXPECT_EQ(test_support::read_file(root / "junk.txt"), "junk");
    EXPECT_TRUE(std::filesystem::is_empty(trash));

    // junk.txt is trashed again along with old.txt, so the Trash holds two items for the steps
    // below.
    select("junk.txt");
    desktop.key("Delete");
    ASSERT_TRUE(desktop.wait_for("junk.txt trashed", [](View const& v) { return v.row("junk.txt") == nullptr; }));
    select("old.txt");
    desktop.key("Delete");
    ASSERT_TRUE(desktop.wait_for("old.txt trashed", [](View const& v) { return v.row("old.txt") == nullptr; }));

    auto here = desktop.view();
    auto const* trash_place = here.node_labelled("list-item", "Trash");
    ASSERT_NE(trash_place, nullptr);
    desktop.click(e2e::center(*trash_place));
    auto in_trash = desktop.wait_for("the Trash listing", [&](View const& v) {
        // In the Trash the explorer's directory is the trash_files path, and both items are
        // listed.
        return v.directory() == trash.string() && v.row_names() == Names { "junk.txt", "old.txt" };
    });
    ASSERT_TRUE(in_trash);

    // Restore one item from its context menu.
    desktop.click(e2e::center(*in_trash->row("old.txt")), 3);
    auto menu
        = desktop.wait_for("the Trash item's menu", [](View const& v) { return v.menu_item("Restore") != nullptr; });
    ASSERT_TRUE(menu);
    desktop.click(e2e::center(*menu->menu_item("Restore")));
    ASSERT_TRUE(desktop.wait_for(
        "old.txt restored", [](View const& v) { return !v.has_menu() && v.row_names() == Names { "junk.txt" }; }));
    // Restore returns old.txt to root, where it was trashed from.
    EXPECT_EQ(test_support::read_file(root / "old.txt"), "old");

    // Empty the Trash from the view menu, through its confirmation. The item
    // is chosen with the keyboard: chosen with a click, the release of that
    // click closes the confirmation again at once (reported; the explorer
    // hands the release to the new sheet before the menu can take it).
    desktop.click(e2e::center(*desktop.view().node("files.view_menu")));
    ASSERT_TRUE(desktop.wait_for("the view menu", [](View const& v) { return v.menu_item("Empty Trash") != nullptr; }));
    // A missing item gives an empty states array, so it counts as not highlighted.
    auto highlighted = [](View const& v, std::string const& label) {
        auto const* item = v.menu_item(label);
        auto states = item ? item->value("states", e2e::Json::array()) : e2e::Json::array();
        return std::find(states.begin(), states.end(), "focused") != states.end();
    };
    // Down is pressed until Empty Trash is highlighted, at most 12 times, so a menu without that
    // item ends the loop instead of spinning; the assertion after the loop catches that case.
    for (int step = 0; step < 12 && !highlighted(desktop.view(), "Empty Trash"); ++step) {
        desktop.key("Down");
        // The result is ignored: this only paces the Downs. Searching the dump text matches
        // "focused" anywhere under files.menu.0.
        desktop.wait_for("a highlighted item", [&](View const& v) {
            auto const* open = v.node("files.menu.0");
            return open && open->dump().find("focused") != std::string::npos;
        });
    }
    ASSERT_TRUE(highlighted(desktop.view(), "Empty Trash"));
    desktop.key("Return");
    auto sheet
        = desktop.wait_for("the confirmation", [](View const& v) { return v.tree.value("role", "") == "dialog"; });
    ASSERT_TRUE(sheet);
    // On failure the whole tree is printed to show what came up instead.
    EXPECT_NE(sheet->tree.value("label", "").find("Empty"), std::string::npos) << sheet->tree.dump();
    EXPECT_TRUE(std::filesystem::exists(trash / "junk.txt")) << "nothing is deleted before the confirmation";
    auto shot = desktop.screenshot("flow6-empty-trash-confirmation");
    EXPECT_EQ(e2e::png_size(shot), (std::pair { 1280, 800 }));

    // Return accepts the confirmation, as the emptied Trash checked below shows.
    desktop.key("Return");
    ASSERT_TRUE(desktop.wait_for("the empty Trash", [](View const& v) {
        return v.tree.value("role", "") != "dialog" && v.row_names().empty() && v.status() == "Trash is empty";
    }));
    EXPECT_TRUE(std::filesystem::is_empty(trash));
    // The item records beside the Trash's files folder are removed too, not only the files.
    EXPECT_TRUE(std::filesystem::is_empty(trash.parent_path() / "info"));
    // keep.txt and the restored old.txt remain; junk.txt is gone for good.
    EXPECT_EQ(folder_names(root), (Names { "keep.txt", "old.txt" }));
    desktop.screenshot("flow6-empty-trash");
}
