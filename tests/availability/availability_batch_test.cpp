// The availability batches through the real kernel: the workspace simulator
// is mounted with FUSE, the folder listed as the explorer lists it, and the
// batch's writes reach the simulator as control attribute writes.

#include "availability/availability_batch.h"
#include "availability_fixture.h"
#include "support/fuse_program.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace files::availability {

namespace {

    using testing::Json;
    using testing::MountedWorkspace;
    using testing::render;
    using Names = std::vector<std::string>;

    // One row of the table test: the command run on the named entries, an optional fault, and what
    // the batch must report and write.
    struct BatchCase {
        char const* what;
        BatchCommand command;
        // Names of entries in the listed root, handed to the batch in this order, so the expected
        // writes follow the same order.
        Names selection;
        // A control command for the simulator before the batch, or nothing.
        char const* fault;
        // The notice with "ROOT" for the mount's path.
        std::string notice;
        // File names expected in the outcome's awaiting_confirmation, in order; only the file name
        // is compared because the full path depends on the temporary directory.
        Names awaiting;
        // Expected control writes as MountedWorkspace::writes renders them: item name, attribute
        // suffix, value, and the errno the simulator answered, 0 for success.
        Names writes;
    };

    // Replaces every "ROOT" with the mount path, so "errors=ROOT/a.txt: x" with root "/tmp/m"
    // becomes "errors=/tmp/m/a.txt: x"; the next search starts after the inserted root, so a root
    // that itself contains "ROOT" is not replaced again.
    std::string with_root(std::string text, std::string const& root)
    {
        for (auto at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT", at + root.size()))
            text.replace(at, 4, root);
        return text;
    }

    // Skips every test here when FUSE cannot be used; m_dir backs the tests that mount one
    // workspace, while the table test makes its own directory per row.
    class AvailabilityBatch : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
        }
        test_support::TempDir m_dir;
    };

    TEST_F(AvailabilityBatch, EachCommandWritesToItsEligibleItemsInSelectionOrder)
    {
        using enum BatchCommand;
        // only-here.txt's eviction logs errno 16 with no fault installed, the same code the EBUSY
        // fault row logs for its pin; for FreeLocalSpace that answer puts the item in
        // awaiting_confirmation, while for other commands it is a failure. A failure notice takes
        // the place of the confirmation notice, yet the awaiting list is still filled, and the
        // writes keep selection order even after an item fails.
        BatchCase const cases[] = {
            { "a folder kept offline through its parent needs no pin", KeepOffline, { "kept" }, nullptr,
                "files-no-pin-needed", {}, {} },
            { "nor can it lose a pin of its own", UseAutomaticStorage, { "kept" }, nullptr, "files-no-direct-pin", {},
                {} },
            { "a folder's local space is never freed", FreeLocalSpace, { "folder" }, nullptr,
                "files-no-local-space-releasable", {}, {} },
            { "one evicted, one without a durable copy awaits confirmation", FreeLocalSpace,
                { "replicated.txt", "only-here.txt" }, nullptr, "files-eviction-needs-confirmation",
                { "only-here.txt" },
                { "replicated.txt availability-control=evict 0", "only-here.txt availability-control=evict 16" } },
            { "a refusal is reported and the item the file system could not prove still awaits confirmation",
                FreeLocalSpace, { "only-here.txt", "replicated.txt" }, "fail setxattr /replicated.txt EACCES",
                "files-free-local-space-failed errors=ROOT/replicated.txt: Permission denied", { "only-here.txt" },
                { "only-here.txt availability-control=evict 16", "replicated.txt availability-control=evict 13" } },
            { "copies not known are no proof", FreeLocalSpace, { "unverified.txt" }, nullptr,
                "files-eviction-needs-confirmation", { "unverified.txt" },
                { "unverified.txt availability-control=evict 16" } },
            { "only the automatic, idle, stored file of a mixed selection is evicted", FreeLocalSpace,
                { "plain.txt", "pinned.txt", "inherited.txt", "busy.txt", "failed.txt", "folder", "replicated.txt" },
                nullptr, "files-freeing-local-space count=1", {}, { "replicated.txt availability-control=evict 0" } },
            { "keep offline pins what is automatic, folders too", KeepOffline,
                { "pinned.txt", "folder", "inherited.txt", "replicated.txt", "plain.txt" }, nullptr,
                "files-keeping-offline count=2", {}, { "folder pin=pinned 0", "replicated.txt pin=pinned 0" } },
            { "automatic storage only for a pin of the item's own", UseAutomaticStorage,
                { "inherited.txt", "pinned.txt", "replicated.txt" }, nullptr, "files-using-automatic count=1", {},
                { "pinned.txt pin=automatic 0" } },
            { "retry what is idle and not all here", RetryTransfer,
                { "busy.txt", "failed.txt", "replicated.txt", "partial.txt" }, nullptr,
                "files-retrying-transfers count=2", {},
                { "failed.txt availability-control=retry 0", "partial.txt availability-control=retry 0" } },
            { "failures are joined and the batch goes on", RetryTransfer, { "failed.txt", "partial.txt" },
                "fail setxattr /*.txt EIO",
                "files-retry-failed errors=ROOT/failed.txt: Input/output error; ROOT/partial.txt: Input/output error",
                {}, { "failed.txt availability-control=retry 5", "partial.txt availability-control=retry 5" } },
            { "a busy answer is a failure for every other command", KeepOffline, { "replicated.txt" },
                "fail setxattr /replicated.txt EBUSY",
                "files-offline-policy-failed errors=ROOT/replicated.txt: Device or resource busy", {},
                { "replicated.txt pin=pinned 16" } },
            { "a pin refused for one item", KeepOffline, { "replicated.txt", "only-here.txt" },
                "fail setxattr /only-here.txt EACCES",
                "files-offline-policy-failed errors=ROOT/only-here.txt: Permission denied", {},
                { "replicated.txt pin=pinned 0", "only-here.txt pin=pinned 13" } },
        };
        // Each row mounts a fresh workspace in its own directory, so one row's faults and write
        // log never reach the next.
        for (auto const& row : cases) {
            SCOPED_TRACE(row.what);
            test_support::TempDir dir;
            MountedWorkspace workspace(dir, testing::mixed_workspace());
            ASSERT_EQ(workspace.failure(), "");
            // The listing must come before selection(), which looks entries up in the map that
            // read() fills.
            workspace.read();
            if (row.fault) {
                // The fault is installed after the listing and before the batch, so the listing is
                // taken without it and the batch's writes meet it.
                ASSERT_EQ(workspace.sim().command(row.fault), "ok");
            }
            auto const outcome = run_batch(row.command, workspace.selection(row.selection));
            // Failure notices name items by their full path under the mount, so the expected text
            // gets the real root.
            EXPECT_EQ(render(outcome.notice), with_root(row.notice, workspace.sim().root().string()));
            Names awaiting;
            for (auto const& path : outcome.awaiting_confirmation)
                awaiting.push_back(path.filename().string());
            EXPECT_EQ(awaiting, row.awaiting);
            EXPECT_EQ(workspace.writes(), row.writes);
        }
    }

    // Runs three batches on one mount and rereads it. replicated.txt has a durable copy and is
    // evicted; only-here.txt has none, so it only awaits confirmation and stays resident; the
    // retried failed.txt is queued with its error cleared; the folder gets a pin of its own. The
    // second and third batches decide on the records of the first listing, since read() is called
    // only after them.
    TEST_F(AvailabilityBatch, TheFileSystemsAnswersChangeWhatItProjects)
    {
        MountedWorkspace workspace(m_dir, testing::mixed_workspace());
        ASSERT_EQ(workspace.failure(), "");
        workspace.read();
        auto selected = workspace.selection({ "replicated.txt", "only-here.txt", "failed.txt", "folder" });

        (void)run_batch(BatchCommand::FreeLocalSpace, selected);
        (void)run_batch(BatchCommand::RetryTransfer, selected);
        (void)run_batch(BatchCommand::KeepOffline, workspace.selection({ "folder" }));
        workspace.read();
        auto const& evicted = *workspace.entry("replicated.txt").workspace().availability;
        EXPECT_EQ(evicted.residency, model::ResidencyState::NotResident);
        auto const& kept = *workspace.entry("only-here.txt").workspace().availability;
        EXPECT_EQ(kept.residency, model::ResidencyState::Resident);
        auto const& retried = *workspace.entry("failed.txt").workspace().availability;
        EXPECT_EQ(retried.phase, model::TransferPhase::Queued);
        EXPECT_FALSE(retried.last_error.has_value());
        auto const& folder = *workspace.entry("folder").workspace().availability;
        EXPECT_EQ(folder.policy, model::AvailabilityPolicy::Pinned);
        EXPECT_FALSE(folder.policy_inherited);
    }

    // folder/a.txt starts not resident and without a pin, while own.txt has a pin of its own.
    // Pinning the folder makes a.txt inherit the pin and become resident in the simulator.
    TEST_F(AvailabilityBatch, APinOnAFolderIsInheritedByWhatItHolds)
    {
        Json state { { "files",
            { { "/folder", testing::item(1, { { "residency", "not_resident" } }, true) },
                { "/folder/a.txt", testing::item(2, { { "residency", "not_resident" } }) },
                { "/folder/own.txt", testing::item(3, { { "policy", "pinned" } }) } } } };
        MountedWorkspace workspace(m_dir, state);
        ASSERT_EQ(workspace.failure(), "");
        workspace.read();
        ASSERT_EQ(render(run_batch(BatchCommand::KeepOffline, workspace.selection({ "folder" })).notice),
            "files-keeping-offline count=1");
        EXPECT_EQ(workspace.settings("folder/a.txt").value("policy", ""), "pinned");
        EXPECT_TRUE(workspace.settings("folder/a.txt").value("policy_inherited", false));
        EXPECT_EQ(workspace.settings("folder/a.txt").value("residency", ""), "resident");
        // The reread is needed before the second batch: the earlier record of the folder still
        // shows it automatic, and use-automatic-storage needs the record to show the folder's own
        // pin.
        workspace.read();
        ASSERT_EQ(render(run_batch(BatchCommand::UseAutomaticStorage, workspace.selection({ "folder" })).notice),
            "files-using-automatic count=1");
        EXPECT_EQ(workspace.settings("folder/a.txt").value("policy", ""), "automatic");
        // A pin of the item's own outlives its folder's.
        EXPECT_EQ(workspace.settings("folder/own.txt").value("policy", ""), "pinned");
        EXPECT_FALSE(workspace.settings("folder/own.txt").value("policy_inherited", false));
    }

    // Reads the simulator's backing file directly, not through the mount, so the test sees what is
    // actually stored rather than what is projected.
    std::string bytes_of(std::filesystem::path const& path)
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A first FreeLocalSpace batch leaves both files awaiting confirmation with their content
    // intact. Only the paths then handed to evict_destructively lose their local copy, and a
    // refusal from the file system comes back as a failure notice naming the full path.
    TEST_F(AvailabilityBatch, ADestructiveEvictionDropsExactlyTheListedCopies)
    {
        MountedWorkspace workspace(m_dir, testing::mixed_workspace());
        ASSERT_EQ(workspace.failure(), "");
        workspace.read();
        auto const first
            = run_batch(BatchCommand::FreeLocalSpace, workspace.selection({ "only-here.txt", "unverified.txt" }));
        ASSERT_EQ(first.awaiting_confirmation.size(), 2U);
        // Asking for the eviction alone loses nothing.
        EXPECT_EQ(bytes_of(workspace.sim().backing() / "only-here.txt"), "hello\n");
        // Clears the simulator's write log, so the following writes() check sees only the
        // destructive eviction.
        ASSERT_EQ(workspace.sim().command("forget-writes"), "ok");

        // The front of awaiting_confirmation is only-here.txt, since the awaiting list follows
        // selection order; unverified.txt is left out and must keep its bytes.
        std::vector<std::filesystem::path> const listed { first.awaiting_confirmation.front() };
        auto const confirmed = evict_destructively(listed);
        EXPECT_EQ(render(confirmed.notice), "files-destructive-eviction-started count=1");
        EXPECT_EQ(workspace.writes(), (Names { "only-here.txt availability-control=evict-destructive 0" }));
        EXPECT_EQ(workspace.settings("only-here.txt").value("residency", ""), "not_resident");
        EXPECT_EQ(bytes_of(workspace.sim().backing() / "only-here.txt"), "");
        EXPECT_EQ(bytes_of(workspace.sim().backing() / "unverified.txt"), "hello\n");

        ASSERT_EQ(workspace.sim().command("fail setxattr /unverified.txt EACCES"), "ok");
        // Passes a path under the mount directly, without a prior batch, so the refusal is checked
        // on its own.
        std::vector<std::filesystem::path> const refused { workspace.path("unverified.txt") };
        EXPECT_EQ(render(evict_destructively(refused).notice),
            "files-free-local-space-failed errors=" + workspace.path("unverified.txt").string()
                + ": Permission denied");
    }

}

}
