/*
 * Checks that each AccountSyncReporter call writes one account state into sync-status.json in the
 * given folder, read back through a freshly loaded AccountSyncStatusStore each time. It also
 * checks that bad entries or a bad file read as no state, and that reporters in several processes
 * never drop each other's writes.
 */
#include "services/accounts/sync_status.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace services::accounts;
using test_support::TempDir;

TEST(AccountSyncStatus, ReporterRecordsEachOutcome)
{
    TempDir dir;
    auto const id = *AccountId::from_text("cloud");
    EXPECT_FALSE(AccountSyncStatusStore::load(dir.path()).get(id));
    AccountSyncReporter reporter(dir.path());
    struct Case {
        // A pointer to a reporter member, so each outcome method is called through the same loop
        // body.
        base::Result<void> (AccountSyncReporter::*report)(AccountId const&);
        AccountSyncState state;
    };
    for (auto const& [report, state] : { Case { &AccountSyncReporter::succeeded, AccountSyncState::Ready },
             Case { &AccountSyncReporter::offline, AccountSyncState::Offline },
             Case { &AccountSyncReporter::needs_authentication, AccountSyncState::SignInRequired },
             Case { &AccountSyncReporter::failed, AccountSyncState::NeedsAttention } }) {
        ASSERT_TRUE((reporter.*report)(id));
        // Each check loads a new store, so the state is read from disk rather than from the
        // reporter's memory.
        EXPECT_EQ(AccountSyncStatusStore::load(dir.path()).get(id), state);
    }
    ASSERT_TRUE(reporter.forget(id));
    EXPECT_FALSE(AccountSyncStatusStore::load(dir.path()).get(id));
}

TEST(AccountSyncStatus, MalformedOrOutOfRangeStatesReadAsNone)
{
    TempDir dir;
    dir.write(
        "sync-status.json", R"({"accounts":{"a":{"state":9},"b":{"state":"1"},"c":{"state":4},"../d":{"state":1}}})");
    auto store = AccountSyncStatusStore::load(dir.path());
    // A state of 9 is out of range and a string state is refused.
    EXPECT_FALSE(store.get(*AccountId::from_text("a")));
    EXPECT_FALSE(store.get(*AccountId::from_text("b")));
    // Entries with valid ids are kept even when a neighbour, such as "../d", is refused.
    EXPECT_EQ(store.get(*AccountId::from_text("c")), AccountSyncState::NeedsAttention);
    dir.write("sync-status.json", "not json");
    // An unreadable file gives an empty store rather than an error.
    EXPECT_FALSE(AccountSyncStatusStore::load(dir.path()).get(*AccountId::from_text("c")));
}

// Reporters in different processes take turns: none loses another's update.
TEST(AccountSyncStatus, ConcurrentProcessesKeepEveryUpdate)
{
    TempDir dir;
    // 4 processes each write 25 distinct accounts, so all 100 must be on disk at the end. A lost
    // read-modify-write in any process would leave fewer.
    constexpr int processes = 4;
    constexpr int accounts_each = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            AccountSyncReporter reporter(dir.path());
            bool ok = true;
            for (int i = 0; i < accounts_each; ++i)
                ok = ok && reporter.succeeded(*AccountId::from_text("p" + std::to_string(p) + "-" + std::to_string(i)));
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (auto pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto store = AccountSyncStatusStore::load(dir.path());
    int recorded = 0;
    for (int p = 0; p < processes; ++p) {
        for (int i = 0; i < accounts_each; ++i)
            recorded += store.get(*AccountId::from_text("p" + std::to_string(p) + "-" + std::to_string(i))).has_value();
    }
    EXPECT_EQ(recorded, processes * accounts_each);
}
