/*
 * Checks the menus built from an ExplorerState: the context menu for a selection or empty space,
 * the view menu, the sort menu, the templates menu and the availability block. Each test sets only
 * the state fields it needs, then compares labels against message ids translated by texts, with
 * separators written as a dash. Commands are compared as whole Command values and check marks as
 * ui::MenuCheck. Tests that look inside the trash also point XDG_DATA_HOME at a temporary folder
 * through ScopedEnv for their duration.
 */
#include "app/menus.h"
#include "i18n/translate.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <cstdlib>

#include <gtest/gtest.h>

using namespace files::app;
namespace fs = std::filesystem;
using files::i18n::translate;

using test_support::ScopedEnv;

namespace {

// One placeholder stands for a separator in both lists: labels writes it for separator entries and
// texts passes it through untranslated.
constexpr char const* separator = "—";

// Separator entries become the placeholder, all other entries their label.
std::vector<std::string> labels(std::vector<MenuEntry> const& entries)
{
    std::vector<std::string> out;
    for (auto const& entry : entries)
        out.push_back(entry.is_separator() ? separator : entry.label);
    return out;
}

// Message ids to the texts a menu shows; "—" stands for a separator.
std::vector<std::string> texts(std::vector<std::string> const& ids)
{
    std::vector<std::string> out;
    for (auto const& id : ids)
        out.push_back(id == separator ? id : translate(id));
    return out;
}

// The tail every folder context menu in these tests ends with: four sort keys, a separator and
// Open Terminal.
std::vector<std::string> const sort_and_terminal = { "files-menu-sort-name", "files-menu-sort-size",
    "files-menu-sort-type", "files-menu-sort-date", separator, "files-menu-open-terminal" };

// a is taken by value, so the caller's vector is untouched.
std::vector<std::string> concat(std::vector<std::string> a, std::vector<std::string> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Only name, path and is_dir are set; the name is the path's last component, and everything else
// stays at its default.
files::model::Entry entry(fs::path const& path, bool is_dir = false)
{
    files::model::Entry e;
    e.name = path.filename().string();
    e.path = path.string();
    e.is_dir = is_dir;
    return e;
}

// Returns the first entry whose label equals the translated id, or nullptr. The pointer points
// into entries, so that vector must outlive it.
MenuEntry const* find(std::vector<MenuEntry> const& entries, std::string const& id)
{
    for (auto const& entry : entries) {
        if (entry.label == translate(id))
            return &entry;
    }
    return nullptr;
}

// resident_bytes is 0 when nothing is resident and 10 otherwise, so partial and resident records
// report some local data.
files::model::AvailabilityRecord availability(files::model::AvailabilityPolicy policy, bool inherited,
    files::model::ResidencyState residency, files::model::TransferPhase phase = files::model::TransferPhase::Idle)
{
    files::model::AvailabilityRecord record;
    record.policy = policy;
    record.policy_inherited = inherited;
    record.residency = residency;
    record.resident_bytes = residency == files::model::ResidencyState::NotResident ? 0 : 10;
    record.phase = phase;
    return record;
}

}

TEST(ContextMenu, EmptySpaceOfAPlainFolderWithNothingToPaste)
{
    test_support::TempDir dir;
    ExplorerState state;
    state.location.current_path = dir.path();
    // No selection, empty clipboard and a default MenuContext: only folder-wide items appear.
    auto menu = context_menu_entries(state, {});
    // The leading separator follows the omitted Paste.
    EXPECT_EQ(labels(menu),
        texts(concat({ separator, "files-menu-new-folder", separator, "files-menu-show-hidden", separator },
            sort_and_terminal)));
    // Every item but the separators runs a command.
    for (auto const& entry : menu)
        EXPECT_TRUE(entry.is_separator() || entry.command) << entry.label;
    // The date item sorts by SortKey::Modified.
    EXPECT_EQ(find(menu, "files-menu-sort-size")->command, Command { cmd::SetSortKey { files::model::SortKey::Size } });
    EXPECT_EQ(
        find(menu, "files-menu-sort-date")->command, Command { cmd::SetSortKey { files::model::SortKey::Modified } });
}

TEST(ContextMenu, EntrySectionThenFolderSectionForOneFile)
{
    test_support::TempDir dir;
    ExplorerState state;
    state.location.current_path = dir.path();
    // One file selected, a clipboard item, hidden files shown and a template path in the context:
    // the menu gains Paste, New File and Hide Hidden.
    state.location.entries = { entry(dir / "notes.zip"), entry(dir / "b.txt") };
    state.selection.select_only(0);
    state.clipboard.items = { dir / "elsewhere.txt" };
    state.view.show_hidden = true;
    auto menu = context_menu_entries(state, MenuContext { { dir / "Templates" / "Letter.odt" }, false });
    EXPECT_EQ(labels(menu),
        texts(concat(
            { "files-menu-open", "files-menu-rename", separator, "files-menu-cut", "files-menu-copy",
                "files-menu-send-nearby", "files-archive-extract-here", "files-archive-compress",
                "files-menu-properties", "files-menu-paste", separator, "files-menu-new-folder", "files-menu-new-file",
                separator, "files-menu-move-trash", separator, "files-menu-hide-hidden", separator },
            sort_and_terminal)));
    // New File with templates opens a submenu instead of creating a file directly.
    EXPECT_TRUE(std::holds_alternative<cmd::OpenNewFileMenu>(*find(menu, "files-menu-new-file")->command));

    // Two selected: no Properties, no Extract Here for plain files.
    state.selection.select_all(2);
    // With both entries selected Properties is gone while Extract Here stays.
    menu = context_menu_entries(state, {});
    EXPECT_EQ(find(menu, "files-menu-properties"), nullptr);
    EXPECT_NE(find(menu, "files-archive-extract-here"), nullptr);
}

TEST(ContextMenu, OpenHasNoCommandWithoutAPrimaryEntry)
{
    ExplorerState state;
    state.location.entries = { entry("/x/a"), entry("/x/b") };
    // A primary index the list no longer holds.
    state.selection.assign({ 0, 5 }, 5);
    // The menu outlives the pointer into it.
    auto const menu = context_menu_entries(state, {});
    auto const* open = find(menu, "files-menu-open");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->command);
    state.selection.assign({ 0, 1 }, 1);
    // Once the primary is a listed entry, Open runs OpenPrimary.
    EXPECT_EQ(find(context_menu_entries(state, {}), "files-menu-open")->command, Command { cmd::OpenPrimary {} });
}

TEST(ContextMenu, InsideTrashAndInsideAnArchive)
{
    test_support::TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    auto trash = dir.make_folder("data/Trash/files");
    ExplorerState state;
    // Both the environment's trash folder and the current path point into the temporary trash.
    state.environment.trash_folder = trash;
    state.location.current_path = trash;
    state.location.entries = { entry(trash / "a"), entry(trash / "b") };
    state.selection.select_all(2);
    EXPECT_EQ(labels(context_menu_entries(state, {})),
        texts({ "files-menu-open", separator, "files-menu-restore", "files-menu-delete-permanently", separator,
            "files-menu-empty-trash" }));
    // Inside the trash Delete Permanently is backed by the MoveToTrash command.
    EXPECT_EQ(find(context_menu_entries(state, {}), "files-menu-delete-permanently")->command,
        Command { cmd::MoveToTrash {} });
    state.selection.clear();
    // With nothing selected in the trash, Empty Trash is the only item.
    EXPECT_EQ(labels(context_menu_entries(state, {})), texts({ "files-menu-empty-trash" }));

    auto archive = dir.write("trip.zip", "PK\x03\x04");
    // With the current path set to the archive file itself, empty space offers only Extract.
    state.location.current_path = archive;
    state.location.entries = { entry(archive / "Read me.txt") };
    EXPECT_EQ(labels(context_menu_entries(state, {})), texts({ "files-archive-extract" }));
    state.selection.select_only(0);
    // Selecting the archive's entry puts Open above Extract.
    EXPECT_EQ(
        labels(context_menu_entries(state, {})), texts({ "files-menu-open", separator, "files-archive-extract" }));
}

TEST(ContextMenu, FavouriteItems)
{
    test_support::TempDir dir;
    ExplorerState state;
    state.location.current_path = dir.path();
    auto projects = dir.make_folder("Projects");
    state.location.entries = { entry(projects, true), entry(dir / "a.txt") };
    // Both Projects and the current folder are favourites.
    state.environment.favourites = { { {}, projects, files::favorites::PlaceKind::Folder },
        { {}, dir.path(), files::favorites::PlaceKind::Folder } };

    struct Case {
        char const* name;
        std::vector<std::size_t> selected;
        char const* offered;
        fs::path for_path;
    };
    // A selected folder is offered Add for itself; every other selection offers Remove for the
    // current folder.
    std::vector<Case> const cases = {
        // Offered for the selected folder even though it is a favourite.
        { "one folder", { 0 }, "files-menu-add-favourite", projects },
        { "one file", { 1 }, "files-menu-remove-favourite", dir.path() },
        { "nothing", {}, "files-menu-remove-favourite", dir.path() },
        { "two", { 0, 1 }, "files-menu-remove-favourite", dir.path() },
    };
    for (auto const& c : cases) {
        state.selection.clear();
        for (auto index : c.selected)
            state.selection.toggle(index);
        auto menu = context_menu_entries(state, {});
        auto const* item = find(menu, c.offered);
        ASSERT_NE(item, nullptr) << c.name;
        // The expected command follows the offered id, and the opposite item must be absent from
        // the same menu.
        auto const expected = c.offered == std::string("files-menu-add-favourite")
            ? Command { cmd::AddFavourite { c.for_path } }
            : Command { cmd::RemoveFavourite { c.for_path } };
        EXPECT_EQ(item->command, expected) << c.name;
        EXPECT_EQ(find(menu,
                      c.offered == std::string("files-menu-add-favourite") ? "files-menu-remove-favourite"
                                                                           : "files-menu-add-favourite"),
            nullptr)
            << c.name;
    }
    // Outside the favourites, nothing is offered without a folder selected.
    state.environment.favourites.clear();
    // With no favourites and no selected folder, neither item appears.
    state.selection.clear();
    auto menu = context_menu_entries(state, {});
    EXPECT_EQ(find(menu, "files-menu-remove-favourite"), nullptr);
    EXPECT_EQ(find(menu, "files-menu-add-favourite"), nullptr);
}

TEST(ContextMenu, AvailabilityBlockFollowsTheRecords)
{
    using files::model::AvailabilityPolicy;
    using files::model::ResidencyState;
    using files::model::TransferPhase;
    // Five records: pinned directly, pinned through the parent, automatic and partial, evicted,
    // and downloading.
    auto const pinned = availability(AvailabilityPolicy::Pinned, false, ResidencyState::Resident);
    auto const by_parent = availability(AvailabilityPolicy::Pinned, true, ResidencyState::Resident);
    auto const automatic = availability(AvailabilityPolicy::Automatic, false, ResidencyState::Partial);
    auto const evicted = availability(AvailabilityPolicy::Automatic, false, ResidencyState::NotResident);
    auto const busy
        = availability(AvailabilityPolicy::Automatic, false, ResidencyState::Partial, TransferPhase::Downloading);

    struct Case {
        char const* name;
        std::vector<std::optional<files::model::AvailabilityRecord>> records;
        bool folder;
        std::vector<std::string> expected;
    };
    // Each case lists the block's items in order for its records; a single nullopt record yields
    // an empty block.
    std::vector<Case> const cases = {
        { "pinned and unpinned", { pinned, automatic }, false,
            { "files-keep-offline", "files-use-automatic-storage", "files-free-local-space", "files-retry-download" } },
        { "pinned only", { pinned }, false, { "files-use-automatic-storage" } },
        { "pinned by parent", { by_parent }, false, { "files-pinned-by-parent" } },
        { "direct wins over parent", { by_parent, pinned }, false, { "files-use-automatic-storage" } },
        { "evicted file", { evicted }, false, { "files-keep-offline", "files-retry-download" } },
        { "downloading", { busy }, false, { "files-keep-offline" } },
        { "partial folder", { automatic }, true, { "files-keep-offline", "files-retry-download" } },
        { "no records", { std::nullopt }, false, {} },
    };
    for (auto const& c : cases) {
        std::vector<files::model::Entry> entries;
        // One entry per record, all folders or all files as the case says.
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            auto e = entry("/w/f" + std::to_string(i), c.folder);
            e.edit_workspace().availability = c.records[i];
            entries.push_back(std::move(e));
        }
        // Pointers into entries, which is not resized afterwards.
        std::vector<files::model::Entry const*> selected;
        for (auto const& e : entries)
            selected.push_back(&e);
        EXPECT_EQ(labels(availability_entries(selected)), texts(c.expected)) << c.name;
    }

    // In the context menu the block follows Compress after a separator.
    ExplorerState state;
    state.location.entries = { entry("/w/a"), entry("/w/b") };
    state.location.entries[0].edit_workspace().availability = pinned;
    state.location.entries[1].edit_workspace().availability = automatic;
    state.selection.select_all(2);
    // In a mixed selection the block sits right after Compress, behind a separator.
    auto menu = labels(context_menu_entries(state, {}));
    auto compress = std::find(menu.begin(), menu.end(), translate("files-archive-compress"));
    ASSERT_NE(compress, menu.end());
    EXPECT_EQ(std::vector<std::string>(compress + 1, compress + 4),
        texts({ separator, "files-keep-offline", "files-use-automatic-storage" }));
    // Each item runs its command over the selection.
    auto const entries = context_menu_entries(state, {});
    EXPECT_EQ(find(entries, "files-keep-offline")->command, Command { cmd::KeepOffline {} });
    EXPECT_EQ(find(entries, "files-use-automatic-storage")->command, Command { cmd::UseAutomaticStorage {} });
    // An automatic, partial entry alone offers Free Local Space and Retry Download.
    auto const block = availability_entries({ &state.location.entries[1] });
    EXPECT_EQ(find(block, "files-free-local-space")->command, Command { cmd::FreeLocalSpace {} });
    EXPECT_EQ(find(block, "files-retry-download")->command, Command { cmd::RetryTransfers {} });
    // One entry: its availability sheet after Properties; a pin through the
    // parent is said, with nothing to run.
    state.location.entries[0].edit_workspace().availability = by_parent;
    // With one entry, the item after Properties is its availability sheet.
    state.selection.select_only(0);
    auto const single = labels(context_menu_entries(state, {}));
    auto properties = std::find(single.begin(), single.end(), translate("files-menu-properties"));
    ASSERT_NE(properties, single.end());
    EXPECT_EQ(*(properties + 1), translate("files-availability-title-short"));
    // The pinned-by-parent item only informs and runs nothing.
    EXPECT_EQ(find(context_menu_entries(state, {}), "files-pinned-by-parent")->command, std::nullopt);
}

TEST(ViewMenu, CompactAndWideToolbars)
{
    test_support::TempDir dir;
    ExplorerState state;
    state.location.current_path = dir.path();
    state.view.view_mode = ViewMode::Grid;
    std::vector<std::string> const wide = { "files-menu-new-folder", separator, "files-menu-show-hidden", separator,
        "files-menu-open-terminal", separator, "files-shortcuts-title" };
    EXPECT_EQ(labels(view_menu_entries(state, {})), texts(wide));

    // A compact toolbar puts Forward, the view modes and Sort By in front of the wide toolbar's
    // items.
    auto compact = view_menu_entries(state, MenuContext { {}, true });
    EXPECT_EQ(labels(compact),
        texts(concat(
            { "files-forward", separator, "files-view-list", "files-view-grid", separator, "files-sort-by", separator },
            wide)));
    EXPECT_EQ(compact[2].check, ui::MenuCheck::Unchecked);
    // Grid is the current mode, so its item is checked and sets Grid again when chosen.
    EXPECT_EQ(compact[3].check, ui::MenuCheck::Checked);
    EXPECT_EQ(compact[3].command, Command { cmd::SetViewMode { ViewMode::Grid } });
    EXPECT_EQ(find(compact, "files-menu-show-hidden")->check, ui::MenuCheck::Unchecked);

    state.view.show_hidden = true;
    // A pending trash undo adds Undo Move to Trash; the template path adds New File.
    state.trash_undo = files::fileops::TrashUndo {};
    auto with_undo = view_menu_entries(state, MenuContext { { dir / "t.txt" }, false });
    EXPECT_EQ(labels(with_undo),
        texts({ "files-menu-new-folder", "files-menu-new-file", separator, "files-undo-move-trash", separator,
            "files-menu-show-hidden", separator, "files-menu-open-terminal", separator, "files-shortcuts-title" }));
    EXPECT_EQ(find(with_undo, "files-menu-show-hidden")->check, ui::MenuCheck::Checked);

    auto archive = dir.write("a.zip", "PK\x03\x04");
    state.location.current_path = archive;
    // Inside an archive the view menu offers only Extract.
    EXPECT_EQ(labels(view_menu_entries(state, {})), texts({ "files-archive-extract" }));
}

TEST(ViewMenu, InsideTrashOffersEmptyTrash)
{
    test_support::TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    ExplorerState state;
    state.location.current_path = dir.make_folder("data/Trash/files");
    state.environment.trash_folder = state.location.current_path;
    EXPECT_EQ(labels(view_menu_entries(state, {})),
        texts({ "files-menu-new-folder", separator, "files-menu-show-hidden", separator, "files-menu-empty-trash",
            separator, "files-menu-open-terminal", separator, "files-shortcuts-title" }));
}

TEST(SortMenu, ChecksTheCurrentKeyAndOrder)
{
    ExplorerState state;
    state.view.sort_key = files::model::SortKey::Type;
    state.view.sort_descending = true;
    auto menu = sort_menu_entries(state);
    EXPECT_EQ(labels(menu),
        texts({ "files-sort-name", "files-sort-size", "files-sort-type", "files-sort-date", separator,
            "files-sort-ascending", "files-sort-descending" }));
    std::vector<ui::MenuCheck> checks;
    for (auto const& entry : menu)
        checks.push_back(entry.check);
    using enum ui::MenuCheck;
    // Type and Descending are checked; the separator has no check mark at all.
    EXPECT_EQ(checks, (std::vector { Unchecked, Unchecked, Checked, Unchecked, None, Unchecked, Checked }));
    // Date sorts by SortKey::Modified; Ascending sets descending order to false.
    EXPECT_EQ(menu[3].command, Command { cmd::SetSortKey { files::model::SortKey::Modified } });
    EXPECT_EQ(menu[5].command, Command { cmd::SetSortOrder { false } });
}

TEST(TemplatesMenu, OneItemPerTemplateNamedByItsStem)
{
    // Three paths yield three items in the same order; Makefile, having no extension, keeps its
    // whole name.
    auto menu = templates_menu_entries({ "/t/Letter.odt", "/t/.hidden-looking", "/t/Makefile" });
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].label, files::i18n::translate_with("files-new-from-template", { { "name", "Letter" } }));
    EXPECT_EQ(menu[2].label, files::i18n::translate_with("files-new-from-template", { { "name", "Makefile" } }));
    EXPECT_TRUE(std::holds_alternative<cmd::NewFromTemplate>(*menu[0].command));
    // Each item carries its template's full path.
    EXPECT_EQ(menu[2].command, Command { cmd::NewFromTemplate { "/t/Makefile" } });
}
