/*
 * Checks that a ResultSlot is filled once by a worker thread, that only its first fill calls the
 * wake callback, and that take hands the value over a single time while filled stays true.
 */
#include "base/result_slot.h"

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

TEST(ResultSlot, FilledOnceByAWorkerWakesAndIsTakenOnce)
{
    std::atomic<int> wakes { 0 };
    auto slot = base::ResultSlot<std::string>::create([&] { ++wakes; });
    EXPECT_EQ(slot->take(), std::nullopt);
    EXPECT_FALSE(slot->filled());

    // The worker captures its own copy of the slot handle, so it fills the same slot the test
    // reads.
    std::thread worker([slot] { (void)slot->fill("first"); });
    worker.join();
    // The worker is joined before this check, so the one wake counted is the fill's.
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(slot->filled());
    // A second fill neither replaces the result nor wakes anyone.
    EXPECT_FALSE(slot->fill("second"));
    EXPECT_EQ(wakes, 1);

    EXPECT_EQ(slot->take(), "first");
    EXPECT_EQ(slot->take(), std::nullopt);
    EXPECT_TRUE(slot->filled());
}
