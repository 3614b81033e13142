// Which items each availability command acts on.

#include "availability/eligibility.h"

#include <gtest/gtest.h>

namespace files::availability {

namespace {

    using model::AvailabilityPolicy;
    using model::ResidencyState;
    using model::TransferPhase;

    // The four fields of an availability record that the rules read; each row copies them into a
    // model::AvailabilityRecord.
    struct Record {
        AvailabilityPolicy policy;
        bool inherited;
        TransferPhase phase;
        ResidencyState residency;
    };

    TEST(Eligibility, EachCommandFollowsItsRule)
    {
        using enum AvailabilityPolicy;
        using enum TransferPhase;
        using enum ResidencyState;
        struct Case {
            char const* what;
            bool is_folder;
            Record record;
            // Keep offline, use automatic storage, retry, free local space.
            bool expected[4];
        };
        // In these rows, keep offline takes any automatic item, folders too. Use automatic storage
        // takes only a pin of the item's own. Retry takes an idle item not fully resident,
        // whatever its pin. Free local space takes only an automatic, idle, stored or partly
        // stored file not marked inherited.
        Case const cases[] = {
            { "an automatic stored file", false, { Automatic, false, Idle, Resident }, { true, false, false, true } },
            { "an automatic stored folder", true, { Automatic, false, Idle, Resident }, { true, false, false, false } },
            { "a partly stored file", false, { Automatic, false, Idle, Partial }, { true, false, true, true } },
            { "a file stored elsewhere only", false, { Automatic, false, Idle, NotResident },
                { true, false, true, false } },
            { "a file downloading", false, { Automatic, false, Downloading, Partial }, { true, false, false, false } },
            { "a file verifying", false, { Automatic, false, Verifying, Resident }, { true, false, false, false } },
            { "a file pinned by itself", false, { Pinned, false, Idle, Resident }, { false, true, false, false } },
            { "a file pinned through its folder", false, { Pinned, true, Idle, Resident },
                { false, false, false, false } },
            { "a folder pinned through its parent, not all here", true, { Pinned, true, Idle, Partial },
                { false, false, true, false } },
            { "automatic yet marked inherited", false, { Automatic, true, Idle, Resident },
                { true, false, false, false } },
        };
        BatchCommand const commands[] = { BatchCommand::KeepOffline, BatchCommand::UseAutomaticStorage,
            BatchCommand::RetryTransfer, BatchCommand::FreeLocalSpace };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.what);
            model::AvailabilityRecord record;
            record.policy = row.record.policy;
            record.policy_inherited = row.record.inherited;
            record.phase = row.record.phase;
            record.residency = row.record.residency;
            // expected[i] is the answer for commands[i], in the order given by the comment on
            // expected.
            for (std::size_t i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(eligible(commands[i], row.is_folder, &record), row.expected[i]);
                // Without a record, no command applies, whatever the kind of item.
                EXPECT_FALSE(eligible(commands[i], row.is_folder, nullptr));
            }
        }
    }

}

}
