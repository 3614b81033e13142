/*
 * Tests the effect machine, which holds one effect at a time. start_effect runs work on a worker
 * and refuses another start while one is in flight, and the worker's notice reaches the state once
 * it finishes. take_effect_result returns the result only to the id that started the effect, and
 * only once, after which the slot is free again. HeldWork keeps each worker waiting until the test
 * releases it and signals when the wake callback runs, so every step happens in a known order
 * without sleeps.
 */
#include "app/effects.h"
#include "app/explorer_state.h"
#include "app/file_explorer_widget.h"
#include "support/explorer_environment.h"
#include "support/temp_dir.h"

#include <chrono>
#include <future>

#include <gtest/gtest.h>

using namespace files::app;

namespace {

// Builds an id from one small number, so the tests can use ids 1, 2, 3 and so on that differ from
// each other.
ui::InvocationId id_of(std::uint8_t first) { return ui::InvocationId { first }; }

// A worker that waits until the test lets it finish, and a wake that the
// test can wait for.
struct HeldWork {
    std::promise<void> release;
    // Shared, so the worker lambda can hold its own copy of the future while the test keeps the
    // promise.
    std::shared_future<void> released { release.get_future().share() };
    std::promise<void> woken;
    std::future<void> woke { woken.get_future() };

    EffectWork work(std::string notice)
    {
        // The work blocks until release is set, then reports success with the JSON string done and
        // the given notice.
        return [released = released, notice = std::move(notice)] {
            released.wait();
            return EffectOutcome { ui::EffectResult::succeeded("\"done\""), notice, false, {} };
        };
    }
    std::function<void()> wake()
    {
        // This captures this, so the HeldWork object must outlive the worker that calls wake.
        return [this] { woken.set_value(); };
    }
};

}

TEST(Effects, OneInFlightAndItsResultIsTakenOnceAfterTheWorkerFinishes)
{
    ExplorerState state;
    HeldWork held;
    ASSERT_TRUE(start_effect(state, id_of(1), held.work("shared"), held.wake()));

    // A second effect, back to back, is refused while the first runs.
    HeldWork other;
    auto second = start_effect(state, id_of(2), other.work("never"), other.wake());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().text(), "another file operation is still running");

    // Before release nothing is ready: no result can be taken, poll reports nothing and no notice
    // is set.
    EXPECT_EQ(take_effect_result(state, id_of(1)), std::nullopt);
    EXPECT_FALSE(poll_effect(state));
    EXPECT_FALSE(state.presentation.notice);

    held.release.set_value();
    // Waiting on woke proves the worker finished and called wake before the checks run. The 10
    // second bound turns a hang into a failure.
    ASSERT_EQ(held.woke.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Another id takes nothing and leaves the result where it is.
    EXPECT_EQ(take_effect_result(state, id_of(2)), std::nullopt);
    // The worker's notice is on the state once it has finished, although only a wrong id has asked
    // for the result.
    EXPECT_EQ(state.presentation.notice, "shared");
    // Still in flight until taken.
    EXPECT_FALSE(start_effect(state, id_of(3), other.work("never"), other.wake()));

    auto result = take_effect_result(state, id_of(1));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->value_json, "\"done\"");
    EXPECT_EQ(take_effect_result(state, id_of(1)), std::nullopt);

    // Taken, the machine is idle again.
    HeldWork third;
    // Released before the start, so this worker finishes at once.
    third.release.set_value();
    EXPECT_TRUE(start_effect(state, id_of(4), third.work("again"), third.wake()));
    ASSERT_EQ(third.woke.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(take_effect_result(state, id_of(4)));
}

TEST(Effects, TheExplorerRefusesAnEffectWhileOneIsInFlightAndShowsTheFinishedOneWhenItSyncs)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    FileExplorerWidget explorer(test_support::explorer_environment(dir, dir / "shown"));
    ui::ActionInvocation const refresh { "files.refresh", 1, "null", {} };
    // With the slot free, a refresh counts as Immediate rather than starting a worker.
    EXPECT_EQ(explorer.start_effect(refresh, id_of(1)).outcome, ui::StartEffectResult::Outcome::Immediate);

    HeldWork held;
    // Starting a held effect directly on the widget's state fills the slot that the widget's own
    // start_effect checks.
    ASSERT_TRUE(start_effect(explorer.mutable_state(), id_of(7), held.work("finished"), held.wake()));
    auto refused = explorer.start_effect(refresh, id_of(8));
    EXPECT_EQ(refused.outcome, ui::StartEffectResult::Outcome::Failed);
    EXPECT_EQ(refused.failure, "another file operation is still running");

    held.release.set_value();
    ASSERT_EQ(held.woke.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The finished effect's notice shows on the state once the widget syncs.
    explorer.sync(ui::FrameContext { ui::Clock::now() });
    EXPECT_EQ(explorer.state().presentation.notice, "finished");
    EXPECT_TRUE(explorer.take_effect_result(id_of(7)));
    // After the result is taken the slot is free again, and refresh runs immediately.
    EXPECT_EQ(explorer.start_effect(refresh, id_of(9)).outcome, ui::StartEffectResult::Outcome::Immediate);
}
