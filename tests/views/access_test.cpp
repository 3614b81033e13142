/*
 * Checks what FileView publishes for assistive technology: the spoken summary that
 * entry_description gives of an entry, the list node with its column headers and only the rows
 * near the visible clip, header buttons that report and change sorting, and how bidirectional
 * control characters in names are shown. Each test builds entries with view_fixtures, lays the
 * view out and reads the AccessNode tree returned by accessibility().
 */
#include "views/file_view.h"
#include "views/file_view_access.h"
#include "views/view_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace files::views;
using namespace files::model;
using view_fixtures::availability;

TEST(EntryDescription, PartsInOrderJoinedByFullStops)
{
    struct Case {
        char const* what;
        Entry entry;
        char const* want;
    };
    // 1050 bytes is described as 1.1 kB, with a no-break space before the unit, in every case
    // below that uses this size.
    Entry local = view_fixtures::file("/w", "a.txt", 1050);
    local.edit_workspace().sync = SyncState::Local;
    Entry projected = view_fixtures::file("/w", "b.txt", 0);
    projected.edit_workspace().sync = SyncState::Projected;

    // Pinned together with policy_inherited is described as kept offline by a parent folder; the
    // queued case below sets Pinned alone and gets plain "Kept offline".
    Entry pinned_parent = view_fixtures::file("/w", "c.txt", 1050);
    pinned_parent.edit_workspace().availability = availability(ResidencyState::Resident);
    pinned_parent.edit_workspace().availability->policy = AvailabilityPolicy::Pinned;
    pinned_parent.edit_workspace().availability->policy_inherited = true;
    pinned_parent.edit_workspace().availability->replicas = ReplicaState::Known;
    pinned_parent.edit_workspace().availability->durable_replicas = 2;

    // With a last_error set, the Uploading phase is described as a failed transfer, and the Known
    // replicas here are described as not yet durably copied.
    Entry failed = view_fixtures::file("/w", "d.txt", 1050);
    failed.edit_workspace().availability = availability(ResidencyState::Partial, TransferPhase::Uploading);
    failed.edit_workspace().availability->last_error = "no space";
    failed.edit_workspace().availability->replicas = ReplicaState::Known;

    // A folder's description has no size; the open conflict adds "Version conflict".
    Entry shared = view_fixtures::folder("/w", "Team");
    shared.edit_workspace().share = view_fixtures::share_with(2, 3);
    shared.edit_workspace().history = view_fixtures::history_with_conflict(collab::ConflictStatus::Open);

    // A resolved conflict adds nothing to the description, and a single recipient takes the
    // singular.
    Entry resolved = view_fixtures::file("/w", "e.txt", 1050);
    resolved.edit_workspace().history = view_fixtures::history_with_conflict(collab::ConflictStatus::Resolved);
    resolved.edit_workspace().share = view_fixtures::share_with(1, 0);

    // No replica state is set here, and the expected text describes the copies as unknown.
    Entry queued = view_fixtures::file("/w", "f.txt", 1050);
    queued.edit_workspace().availability = availability(ResidencyState::NotResident, TransferPhase::Queued);
    queued.edit_workspace().availability->policy = AvailabilityPolicy::Pinned;

    // The expected strings put the parts in a fixed order: kind and size, offline or online,
    // transfer, offline policy, copies elsewhere, sharing, then conflict, each part ending in a
    // full stop before the next.
    Case const cases[] = {
        { "plain file", view_fixtures::file("/p", "x.bin", 1050), "File, 1.1\u00a0kB" },
        { "sync local", local, "File, 1.1\u00a0kB. Available offline" },
        { "sync projected", projected, "File, 0\u00a0B. Online only" },
        { "pinned by parent", pinned_parent,
            "File, 1.1\u00a0kB. Available offline. Kept offline by a parent folder. Durably copied elsewhere" },
        { "failed transfer", failed, "File, 1.1\u00a0kB. Transfer failed. Not yet durably copied elsewhere" },
        { "queued and pinned", queued, "File, 1.1\u00a0kB. Transfer queued. Kept offline. Copies elsewhere unknown" },
        { "shared folder in conflict", shared, "Folder. Shared with 2 recipients. Version conflict" },
        { "resolved conflict", resolved, "File, 1.1\u00a0kB. Shared with 1 recipient" },
    };
    for (auto const& c : cases) {
        // All cases share one EXPECT, so the trace is what tells a failure message which case
        // failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entry_description(c.entry), c.want);
    }
}

TEST(FileViewAccessibility, ListNodeWithVisibleEntriesOnly)
{
    std::vector<Entry> entries;
    // The names run from file0.txt to file199.txt, so row 12 holds file12.txt, the only selected
    // entry.
    for (int i = 0; i < 200; ++i)
        entries.push_back(view_fixtures::file("/p", "file" + std::to_string(i) + ".txt"));
    ui::SelectionModel selection;
    selection.select_only(12);
    FileView view(entries, selection);
    // The layout is as tall as all 200 rows, so only the visible clip decides which rows get
    // published.
    view.apply_layout({ 0, 0, 800, list_content_height(entries.size(), {}) });
    view.set_visible_clip(ui::Rect { 0, 340, 800, 740 });
    view.set_focus(true);

    ui::AccessNode node = view.accessibility();
    EXPECT_EQ(node.id, "file_view");
    EXPECT_EQ(node.role, ui::AccessRole::List);
    EXPECT_EQ(node.label, "Files");
    EXPECT_EQ(node.value, "file12.txt");
    EXPECT_EQ(node.bounds, (ui::Rect { 0, 340, 800, 740 }));
    // primary_position counts from one: the selected row 12 is reported as 13 of 200.
    EXPECT_EQ(view.primary_position(), (std::pair<std::size_t, std::size_t> { 13, 200 }));
    // The three column headers, then rows 9 to 20, which meet the clip, and
    // one more on each side.
    ASSERT_EQ(node.children.size(), 3u + 14u);
    EXPECT_EQ(node.children[0].id, "file_view.column:name");
    // children[3] is the first row after the three headers: row 8, the extra row before row 9.
    EXPECT_EQ(node.children[3].id, "file_row:8");
    EXPECT_EQ(node.children.back().id, "file_row:21");
    ui::AccessNode const* primary = node.find("file_row:12");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->label, "file12.txt");
    // An entry made by file() without a size is described as 2 kB.
    EXPECT_EQ(primary->description, "File, 2\u00a0kB");
    EXPECT_EQ(primary->bounds, list_row_rect(12, view.bounds(), {}));
    EXPECT_TRUE(primary->selected);
    EXPECT_TRUE(primary->focused);
    // Only the selected row is marked selected; row 13 next to it is not.
    EXPECT_FALSE(node.find("file_row:13")->selected);
}

TEST(FileViewAccessibility, ColumnHeadersAreButtonsThatSort)
{
    std::vector<Entry> entries { view_fixtures::file("/p", "a.txt") };
    ui::SelectionModel selection;
    FileView view(entries, selection);
    // Sorting by Size with true is published as Descending.
    view.set_sort(SortKey::Size, true);
    view.apply_layout({ 0, 0, 800, 600 });

    auto node = view.accessibility();
    auto const* size = node.find("file_view.column:size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->role, ui::AccessRole::Button);
    EXPECT_EQ(size->label, "Size");
    EXPECT_EQ(size->value, "Descending");
    // Columns that are not the sort key publish an empty value.
    EXPECT_EQ(node.find("file_view.column:name")->value, "");
    // The node covers the header band the pointer would click.
    auto columns = list_columns(view.bounds(), {});
    EXPECT_EQ(size->bounds.left, columns.size->left);
    EXPECT_EQ(size->bounds.top, list_header_top(view.bounds(), std::nullopt));

    // Only the action name "activate" is accepted, and only on a published header; activating
    // column:type returns false.
    EXPECT_TRUE(view.perform_action("file_view.column:modified", "activate"));
    EXPECT_FALSE(view.perform_action("file_view.column:modified", "press"));
    EXPECT_FALSE(view.perform_action("file_view.column:type", "activate"));
    // Only the accepted action queues a message; the two refused ones queue nothing.
    auto messages = view.take_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::get<HeaderSortClicked>(messages.front()).key, SortKey::Modified);

    // The grid has no header to publish or press.
    view.set_view_mode(ViewMode::Grid);
    // Switching to the grid after layout is enough for accessibility() to drop the header nodes
    // and for their actions to fail.
    EXPECT_EQ(view.accessibility().find("file_view.column:size"), nullptr);
    EXPECT_FALSE(view.perform_action("file_view.column:size", "activate"));
}

}

// A right-to-left override would make "photo\u202Egpj.exe" read as
// "photoexe.jpg"; the view names the control instead of obeying it.
TEST(FileViewAccessibility, BidirectionalControlsAreNamedNotObeyed)
{
    std::vector<Entry> entries { view_fixtures::file("/p", "photo\u202Egpj.exe") };
    ui::SelectionModel selection;
    selection.select_only(0);
    FileView view(entries, selection);
    view.apply_layout({ 0, 0, 800, list_content_height(entries.size(), {}) });

    ui::AccessNode node = view.accessibility();
    // The published value and label show the control as its bracketed code point, so the name
    // reads in the order its characters are stored.
    EXPECT_EQ(node.value, "photo[U+202E]gpj.exe");
    ui::AccessNode const* row = node.find("file_row:0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label, "photo[U+202E]gpj.exe");
    // The entry keeps U+202E unchanged; the substitution exists only in what accessibility()
    // publishes.
    EXPECT_EQ(entries[0].name, "photo\u202Egpj.exe");
}
