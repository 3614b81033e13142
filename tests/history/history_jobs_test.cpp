// Conflict resolution and the merge preflight as the explorer runs them: on
// workers, polled from the interface thread, against the simulator.

#include "history/history_jobs.h"
#include "history_fixture.h"
#include "i18n/translate.h"
#include "model/workspace_metadata.h"

#include <chrono>
#include <future>
#include <thread>

namespace files::history {
namespace {

    using namespace history_fixture;

    // Dereferences the parse result unchecked; every id passed in is one of the fixture's
    // well-formed constants.
    Uuid id(std::string const& text) { return *Uuid::parse(text); }

    // Polls every 2 ms until the result is truthy or 10 seconds pass. It then returns the last
    // result, which is falsy on timeout, so the caller's own check reports the timeout.
    template<typename Poll> auto wait_for(Poll&& poll)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true) {
            auto polled = poll();
            if (polled || std::chrono::steady_clock::now() > deadline)
                return polled;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    class Jobs : public Workspace {
    protected:
        // Checks that starting returns the translated pending text for the strategy. After the
        // finishing poll, both the pending and success texts on the feature must be cleared. On
        // timeout a default ResolutionFinished is returned.
        ResolutionFinished resolve(collab::ConflictStrategy strategy, std::string const& version)
        {
            auto started = start_resolution(m_feature, path("draft.txt"), { id(conflict), strategy, id(version) });
            EXPECT_TRUE(started);
            EXPECT_EQ(started.value_or(""), i18n::translate(strategy_pending_message(strategy)));
            auto finished = wait_for([&] { return poll_resolution(m_feature); });
            EXPECT_TRUE(finished);
            EXPECT_FALSE(m_feature.pending_text);
            EXPECT_FALSE(m_feature.success_text);
            return finished.value_or(ResolutionFinished {});
        }
        collab::ConflictStatus status()
        {
            // Reads the conflict status back through the mount. An unreadable summary counts as
            // Open after the EXPECT has already failed.
            auto const summary = model::read_history_summary(path("draft.txt").string());
            EXPECT_TRUE(summary && summary->conflicts.size() == 1);
            return summary && !summary->conflicts.empty() ? summary->conflicts[0].status : collab::ConflictStatus::Open;
        }

        HistoryFeature m_feature;
    };

    TEST_F(Jobs, KeepCurrentResolvesAndKeepsTheBytes)
    {
        auto const finished = resolve(collab::ConflictStrategy::KeepCurrent, local);
        EXPECT_EQ(finished.notice, i18n::translate(resolution_success_message));
        EXPECT_EQ(status(), collab::ConflictStatus::Resolved);
        EXPECT_EQ(on_disk("draft.txt"), local_text);
    }

    TEST_F(Jobs, UseOtherTakesTheOtherVersionsBytes)
    {
        auto const finished = resolve(collab::ConflictStrategy::UseOther, incoming);
        EXPECT_TRUE(finished.notice);
        EXPECT_EQ(on_disk("draft.txt"), incoming_text);
        EXPECT_EQ(status(), collab::ConflictStatus::Resolved);
    }

    TEST_F(Jobs, AFailedWriteShowsItsErrorAndChangesNothing)
    {
        // Makes the simulator refuse setxattr on draft.txt with EACCES. The resolution's error
        // must carry that errno's message.
        expect_ok("fail setxattr /draft.txt " + std::to_string(EACCES));
        auto const finished = resolve(collab::ConflictStrategy::UseOther, incoming);
        ASSERT_FALSE(finished.notice);
        EXPECT_NE(finished.notice.error().text().find(std::strerror(EACCES)), std::string::npos);
        expect_ok("heal");
        // After the simulator heals, the conflict is still Open and the bytes are untouched, so
        // nothing was half-applied.
        EXPECT_EQ(status(), collab::ConflictStatus::Open);
        EXPECT_EQ(on_disk("draft.txt"), local_text);
        // Resolved twice: the file system says it is resolved already.
        (void)resolve(collab::ConflictStrategy::KeepCurrent, local);
        EXPECT_FALSE(resolve(collab::ConflictStrategy::KeepCurrent, local).notice);
    }

    // Runs on a plain temporary file, without the simulator. A second start while the first is
    // pending is refused with the change-pending text. Once the first finish has been polled, a
    // new start is accepted.
    TEST(ResolutionJob, OneHistoryChangeAtATime)
    {
        test_support::TempDir dir;
        HistoryFeature feature;
        std::ofstream(dir.path() / "a.txt") << "a";
        ASSERT_TRUE(start_resolution(
            feature, dir.path() / "a.txt", { id(conflict), collab::ConflictStrategy::KeepCurrent, id(local) }));
        auto const second = start_resolution(
            feature, dir.path() / "a.txt", { id(conflict), collab::ConflictStrategy::UseOther, id(incoming) });
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().text(), i18n::translate("files-history-change-pending"));
        auto const finished = wait_for([&] { return poll_resolution(feature); });
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->path, dir.path() / "a.txt");
        EXPECT_TRUE(start_resolution(
            feature, dir.path() / "a.txt", { id(conflict), collab::ConflictStrategy::UseOther, id(incoming) }));
    }

    TEST_F(Jobs, MergeReviewReadsThePreflight)
    {
        // Installs a safe preflight and merged text on the conflict, so the merge review can offer
        // to apply it.
        use_preflight(true);
        start_merge_preflight(m_feature, path("draft.txt"), id(draft_id), id(conflict), id(incoming));
        auto const text = wait_for([&] { return poll_merge_preflight(m_feature, true); });
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->can_apply);
        EXPECT_EQ(text->detail_lines.front(), "The edits touch different lines");
        // A preflight answer is handed out on one poll only.
        EXPECT_FALSE(poll_merge_preflight(m_feature, true)); // once

        auto const merged = resolve(collab::ConflictStrategy::Merge, incoming);
        EXPECT_TRUE(merged.notice);
        EXPECT_EQ(on_disk("draft.txt"), merged_text);
    }

    // A's checker blocks on a shared future until released. B starts meanwhile, so B's answer
    // arrives first and is shown. A's later answer must neither be shown nor replace the review,
    // which stays on conflict B.
    TEST(MergeReview, ALatePreflightForAnotherConflictIsDropped)
    {
        HistoryFeature feature;
        std::promise<void> release_a;
        auto released = release_a.get_future().share();
        MergePreflight const answer_a { id(first), true, "A", "" };
        MergePreflight const answer_b { id(second), false, "B", "" };
        start_merge_preflight(feature, "/w/a.txt", id(draft_id), id(first), id(incoming), {}, [&, released] {
            released.wait();
            return std::optional(answer_a);
        });
        // The sheet reopens for conflict B before A answers.
        start_merge_preflight(
            feature, "/w/a.txt", id(draft_id), id(second), id(incoming), {}, [&] { return std::optional(answer_b); });
        auto const shown = wait_for([&] { return poll_merge_preflight(feature, true); });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->detail_lines.front(), "B");
        release_a.set_value();
        // Gives A's worker time to finish after its release, before polling.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(poll_merge_preflight(feature, true));
        EXPECT_EQ(feature.merge_review->conflict_id, id(second));
    }

    TEST(MergeReview, ClosingTheSheetDiscardsTheAnswer)
    {
        HistoryFeature feature;
        // Passing false to poll stands for the sheet being closed. The answer is discarded and
        // merge_review is cleared, so a later poll with the sheet open returns nothing.
        start_merge_preflight(feature, "/w/a.txt", id(draft_id), id(first), id(incoming), {}, [] {
            return std::optional(MergePreflight { id(first), true, "A", "" });
        });
        // Gives the worker time to deliver its answer before the poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(poll_merge_preflight(feature, false));
        EXPECT_FALSE(feature.merge_review);
        EXPECT_FALSE(poll_merge_preflight(feature, true));
    }

}
}
