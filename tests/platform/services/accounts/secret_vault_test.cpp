/*
 * Checks that Secret keeps a NUL-terminated view, empties on move and clear, and that SecretVault
 * stores, replaces, reads and removes secrets per account through a private secret service
 * session. It also checks that opening the vault fails with a clear message when no session bus
 * can be reached.
 */
#include "services/accounts/secret_vault.h"
#include "support/remote_servers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace services::accounts;

TEST(Secret, WipesAndMovesWithoutCopies)
{
    Secret secret("hunter2");
    EXPECT_EQ(secret.view(), "hunter2");
    // The view is followed by a terminating NUL, so it can be handed to C APIs.
    EXPECT_EQ(secret.view().data()[secret.view().size()], '\0');
    Secret moved = std::move(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(moved.view(), "hunter2");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.view(), "");
}

TEST(SecretVault, StoresReadsAndRemovesThroughTheSecretService)
{
    test_support::TempDir dir;
    test_support::SecretServiceSession session(dir / "keyring");
    ASSERT_EQ(session.failure(), "");
    auto vault = SecretVault::open();
    ASSERT_TRUE(vault) << vault.error().text();
    auto const id = *AccountId::from_text("cloud-1");
    auto const other = *AccountId::from_text("cloud-2");

    // A missing secret is a success holding an empty optional, not an error.
    auto missing = vault->get(id);
    ASSERT_TRUE(missing) << missing.error().text();
    EXPECT_FALSE(*missing);

    ASSERT_TRUE(vault->store(id, Secret("first pass"), "Files: cloud-1"));
    ASSERT_TRUE(vault->store(other, Secret("other pass"), "Files: cloud-2"));
    // Storing again under the same id replaces the secret and leaves other accounts alone.
    ASSERT_TRUE(vault->store(id, Secret("second pass"), "Files: cloud-1"));
    auto read = vault->get(id);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->view(), "second pass");
    EXPECT_EQ((*vault->get(other))->view(), "other pass");

    // remove reports whether a secret was there.
    EXPECT_EQ(vault->remove(id), true);
    EXPECT_EQ(vault->remove(id), false);
    EXPECT_FALSE(*vault->get(id));
    EXPECT_TRUE(*vault->get(other));
}

TEST(SecretVault, OpenFailsWithoutASessionBus)
{
    // A fresh process would find no service at this address; libsecret's
    // connection is made per process, so this runs in a child.
    pid_t pid = ::fork();
    // The child exits with 0 for the expected message, 1 if the vault opened, and 2 for any other
    // error.
    if (pid == 0) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        auto vault = SecretVault::open();
        ::_exit(vault ? 1 : (vault.error().text().starts_with("the secret vault is unavailable") ? 0 : 2));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
}
