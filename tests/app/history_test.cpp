// The explorer's history wiring over a mounted workspace: the history view's
// target follows the selection, the context menu offers what a file's
// history allows, conflicts are resolved on a worker and the merge review
// sheet fills in from its preflight.

#include "app/command.h"
#include "app/command_executor.h"
#include "app/file_explorer_widget.h"
#include "app/history.h"
#include "app/menus.h"
#include "history/history_fixture.h"
#include "history/version_label.h"
#include "i18n/translate.h"
#include "support/explorer_environment.h"

#include <chrono>
#include <thread>

namespace {

using namespace history_fixture;
using files::app::FileExplorerWidget;
using files::i18n::translate;
namespace cmd = files::app::cmd;

// Parses and dereferences without a check, so every fixture id string passed in must parse.
collab::Uuid id(std::string const& text) { return *collab::Uuid::parse(text); }

// Drives FileExplorerWidget inside the test process, advancing it by explicit sync calls instead
// of a running program.
class ExplorerHistory : public Workspace {
protected:
    void SetUp() override
    {
        Workspace::SetUp();
        if (IsSkipped())
            return;
        auto env = test_support::explorer_environment(m_dir, m_sim->root());
        // The simulator root is made a workspace root so that listed entries there carry workspace
        // history.
        env.workspace_roots = { m_sim->root() };
        m_explorer = std::make_unique<FileExplorerWidget>(env);
    }

    // One frame at the current time; settle calls it in a loop so that finished history work is
    // taken in.
    void sync() { m_explorer->sync(ui::FrameContext { ui::Clock::now() }); }
    files::app::ExplorerState& state() { return m_explorer->mutable_state(); }

    // Finds the entry's index in the current listing, selects only it and syncs so the history
    // target follows. FAIL returns only from this helper, so a caller given an unlisted name goes
    // on with the old selection.
    void select(char const* name)
    {
        auto const& entries = m_explorer->state().location.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name) {
                (void)m_explorer->run(cmd::SelectOnly { i });
                sync();
                return;
            }
        }
        FAIL() << name << " is not listed";
    }

    // Syncs until the history work is done.
    void settle()
    {
        // Polls every 2 ms for at most 10 seconds, so about 5000 syncs before giving up.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (files::app::history_busy(state()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            sync();
        }
        // One more sync runs even when nothing was busy; a timeout leaves history_busy true and
        // the assertion fails.
        sync();
        ASSERT_FALSE(files::app::history_busy(state()));
    }

    // Labels come from history_menu_entries for each listed entry of that name; an unlisted name
    // yields an empty list.
    std::vector<std::string> history_labels(char const* name)
    {
        std::vector<std::string> labels;
        for (auto const& entry : m_explorer->state().location.entries) {
            if (entry.name == name) {
                for (auto const& item : files::app::history_menu_entries(entry))
                    labels.push_back(item.label);
            }
        }
        return labels;
    }

    std::unique_ptr<FileExplorerWidget> m_explorer;
};

TEST_F(ExplorerHistory, TheTargetFollowsTheSelection)
{
    // The source is held by reference across the whole test, so target() is read from the same
    // object after each selection.
    auto const& source = *state().features.history.source;
    select("notes.txt");
    ASSERT_TRUE(source.target());
    EXPECT_EQ(source.target()->record_id(), id(notes_id));
    auto const page = source.target()->read(collab::FileHistoryReadQueryV1::page());
    ASSERT_TRUE(page);
    // The fixture gives notes.txt three versions on the first page.
    EXPECT_EQ(std::get<collab::HistoryPage>(*page).versions.size(), 3U);
    // A sync with no selection change must leave the change count as it was.
    auto const changes = source.changes();
    sync();
    EXPECT_EQ(source.changes(), changes); // told once

    select("draft.txt");
    EXPECT_EQ(source.target()->record_id(), id(draft_id));
    (void)m_explorer->run(cmd::ClearSelection {});
    sync();
    // Clearing the selection leaves the source with no target.
    EXPECT_FALSE(source.target());
}

TEST_F(ExplorerHistory, OpensTheViewFromTheMenuAndAVersionNode)
{
    auto const& source = *state().features.history.source;
    select("notes.txt");
    auto const labels = history_labels("notes.txt");
    ASSERT_GE(labels.size(), 2U);
    EXPECT_EQ(labels[0], translate("files-version-history"));
    EXPECT_EQ(labels[1], translate("files-restore-previous"));

    // A keyboard shortcuts sheet is put up first to prove that ShowHistory closes whatever sheet
    // is open.
    state().sheet = files::app::keyboard_shortcuts_sheet();
    (void)m_explorer->run(cmd::ShowHistory {});
    EXPECT_FALSE(state().sheet);
    // A default HistoryOpenRequest means the view opens with no version chosen.
    EXPECT_EQ(source.opened(), ui::HistoryOpenRequest {});
    auto const first_target = source.target();

    // The action id is the prefix plus a fixture version id; activating it opens that version.
    EXPECT_TRUE(m_explorer->perform_action("files-history-version:" + first, "activate"));
    EXPECT_EQ(source.opened(), ui::HistoryOpenRequest { id(first) });
    // Each opening hands over a new transport.
    EXPECT_NE(source.target(), first_target);
    EXPECT_NE(source.target()->record_id(), collab::Uuid {});
    // An id that does not parse, or any action other than activate, is refused with false.
    EXPECT_FALSE(m_explorer->perform_action("files-history-version:nonsense", "activate"));
    EXPECT_FALSE(m_explorer->perform_action("files-history-version:" + first, "toggle"));
}

TEST_F(ExplorerHistory, ResolvesAConflictFromItsMenuEntries)
{
    select("draft.txt");
    auto const name = files::history::conflict_short_form(id(conflict));
    // The other version came from device 09…09.
    std::vector<std::string> const expected { translate("files-version-history"), translate("files-restore-previous"),
        files::i18n::translate_with("files-resolve-keep-current", { { "conflict", name } }),
        files::i18n::translate_with("files-resolve-use-other", { { "conflict", name }, { "device", "090909090909" } }),
        translate("files-merge-review-menu") };
    // While the conflict is open the menu holds five items: history, restore and the three
    // resolution choices.
    EXPECT_EQ(history_labels("draft.txt"), expected);

    // run returns at once with the applying notice; the write itself finishes on a worker.
    auto const outcome
        = m_explorer->run(cmd::ResolveConflict { id(conflict), collab::ConflictStrategy::UseOther, id(incoming) });
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(state().presentation.notice, translate("files-applying-other"));
    // One history change at a time.
    auto const second
        = m_explorer->run(cmd::ResolveConflict { id(conflict), collab::ConflictStrategy::KeepCurrent, id(local) });
    // A second resolution is refused while the first is still pending.
    EXPECT_EQ(second.result.error().text(), translate("files-history-change-pending"));
    settle();
    EXPECT_EQ(state().presentation.notice, translate("files-conflict-resolved-signed"));
    EXPECT_EQ(on_disk("draft.txt"), incoming_text);
    // The listed entry shows the resolved history at once.
    auto const& entry = *std::ranges::find(
        m_explorer->state().location.entries, std::string("draft.txt"), &files::model::Entry::name);
    ASSERT_TRUE(entry.workspace().history);
    EXPECT_EQ(entry.workspace().history->conflicts[0].status, collab::ConflictStatus::Resolved);
    // Once resolved, only the two plain history items remain.
    EXPECT_EQ(history_labels("draft.txt").size(), 2U);
}

TEST_F(ExplorerHistory, AFailedResolutionSaysWhyAndKeepsTheProjection)
{
    select("draft.txt");
    // The simulator is told to fail setxattr on draft.txt with EACCES; expect_ok requires that
    // command itself to succeed.
    expect_ok("fail setxattr /draft.txt " + std::to_string(EACCES));
    // The command is still accepted, because the failure only shows up on the worker.
    ASSERT_TRUE(m_explorer->run(cmd::ResolveConflict { id(conflict), collab::ConflictStrategy::KeepCurrent, id(local) })
                    .result);
    settle();
    // The notice must carry the system's text for EACCES.
    EXPECT_NE(state().presentation.notice.value_or("").find(std::strerror(EACCES)), std::string::npos);
    // The failure leaves the conflict open, so all five items are still offered.
    EXPECT_EQ(history_labels("draft.txt").size(), 5U);

    (void)m_explorer->run(cmd::ClearSelection {});
    // With nothing selected the command is refused at once, with no worker started.
    auto const refused
        = m_explorer->run(cmd::ResolveConflict { id(conflict), collab::ConflictStrategy::KeepCurrent, id(local) });
    EXPECT_EQ(refused.result.error().text(), translate("files-select-file-with-history"));
}

TEST_F(ExplorerHistory, ASafeMergeReviewAppliesTheMerge)
{
    use_preflight(true);
    select("draft.txt");
    ASSERT_TRUE(m_explorer->run(cmd::ReviewMerge { id(conflict) }).result);
    ASSERT_TRUE(state().sheet);
    // Until the preflight answers, the sheet says it is checking and offers no confirm.
    EXPECT_EQ(state().sheet->summary, translate("files-merge-review-checking"));
    EXPECT_FALSE(state().sheet->confirm);
    settle();
    ASSERT_TRUE(state().sheet);
    EXPECT_EQ(state().sheet->summary, translate("files-merge-review-safe"));
    ASSERT_TRUE(state().sheet->confirm);
    // The confirm must be of the ApplySafeMerge kind, not just any confirmation.
    EXPECT_EQ(files::app::confirm_kind(*state().sheet->confirm), files::app::ConfirmKind::ApplySafeMerge);

    // Confirming starts the merge on a worker, announced by the merging notice.
    files::app::confirm_sheet(state());
    EXPECT_EQ(state().presentation.notice, translate("files-merging-versions"));
    settle();
    EXPECT_EQ(on_disk("draft.txt"), merged_text);
    EXPECT_EQ(state().presentation.notice, translate("files-conflict-resolved-signed"));
}

TEST_F(ExplorerHistory, AnUnsafeMergeReviewOffersNoApply)
{
    use_preflight(false);
    select("draft.txt");
    ASSERT_TRUE(m_explorer->run(cmd::ReviewMerge { id(conflict) }).result);
    settle();
    ASSERT_TRUE(state().sheet);
    EXPECT_EQ(state().sheet->summary, translate("files-merge-review-needs-review"));
    // The last detail line says why nothing can be applied.
    EXPECT_EQ(state().sheet->detail_lines.back(), translate("files-merge-review-no-apply"));
    EXPECT_FALSE(state().sheet->confirm);
}

TEST_F(ExplorerHistory, AReviewAnsweringAfterItsSheetClosedChangesNothing)
{
    use_preflight(true);
    select("draft.txt");
    ASSERT_TRUE(m_explorer->run(cmd::ReviewMerge { id(conflict) }).result);
    // The review's sheet is replaced before its preflight answers.
    state().sheet = files::app::keyboard_shortcuts_sheet();
    settle();
    ASSERT_TRUE(state().sheet);
    // The late answer must neither add a confirm nor overwrite the shortcuts sheet's summary.
    EXPECT_FALSE(state().sheet->confirm);
    EXPECT_EQ(state().sheet->summary, translate("files-shortcuts-summary"));
}

}
