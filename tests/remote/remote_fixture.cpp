/*
 * Starts one set of test servers per suite and gives each test helpers that write accounts into
 * its own configuration root, resolve them into clients and read back their sync state.
 * SetUpTestSuite builds the keyring, authority, hostile server and WebDAV server under one shared
 * temporary folder, and SetUp stops a test when any of them reports a failure. add_account has to
 * run before client or status for the same id, because both read what it wrote under m_config.
 */
#include "remote/remote_fixture.h"

#include "services/accounts/account_store.h"
#include "services/accounts/secret_vault.h"
#include "services/accounts/sync_status.h"

namespace remote_test {

using namespace services::accounts;
using namespace test_support;

// Shared by every test of the suite and null before SetUpTestSuite and after TearDownTestSuite, so
// servers() may only be called in between.
std::unique_ptr<Servers> RemoteServerTest::s_servers;

void RemoteServerTest::SetUpTestSuite()
{
    s_servers = std::make_unique<Servers>();
    auto& s = *s_servers;
    s.keyring = std::make_unique<SecretServiceSession>(s.folder / "keyring");
    // The authority comes before both TLS servers because each is handed a reference to it.
    s.authority = std::make_unique<TestAuthority>(s.folder / "tls");
    s.hostile = std::make_unique<HostileServer>(s.folder / "hostile", *s.authority);
    // The hostile server has to exist first, because the WebDAV server is given its port.
    s.dav = std::make_unique<WebDavServer>(s.folder / "apache", *s.authority, s.hostile->port());
}

// Destroys the members of Servers in reverse order of declaration: dav, hostile, authority,
// keyring, and the folder last.
void RemoteServerTest::TearDownTestSuite() { s_servers.reset(); }

void RemoteServerTest::SetUp()
{
    // A non-empty failure text from any server ends the test before its body runs.
    ASSERT_EQ(servers().keyring->failure(), "");
    ASSERT_EQ(servers().authority->failure(), "");
    ASSERT_EQ(servers().hostile->failure(), "");
    ASSERT_EQ(servers().dav->failure(), "");
}

files::remote::AccountContext RemoteServerTest::context() const
{
    // Points at this test's own configuration root and trusts the suite's authority, so TLS to
    // both local servers verifies.
    files::remote::AccountContext context { m_config.path(), {} };
    context.http.ca_file = servers().authority->ca_file();
    return context;
}

std::string RemoteServerTest::add_account(std::string const& id, std::string const& kind, std::string const& server_url,
    std::optional<std::string> const& password, Settings extra, bool enabled)
{
    // The store is loaded anew on each call, so accounts added earlier in the same test are kept
    // when this one is saved.
    auto store = AccountStore::load(m_config.path());
    EXPECT_TRUE(store);
    auto account_id = *AccountId::from_text(id);
    extra["server_url"] = server_url;
    // An explicit username in extra wins; otherwise the WebDAV server's user is filled in.
    if (!extra.contains("username"))
        extra["username"] = std::string(dav_user);
    EXPECT_TRUE(store->add(Account { account_id, kind, "Test " + id, std::move(extra), enabled }));
    EXPECT_TRUE(store->save(m_config.path()));
    auto vault = SecretVault::open();
    EXPECT_TRUE(vault);
    // Without a password, any vault entry under this id is removed; its result is ignored because
    // there may be nothing to remove.
    if (password)
        EXPECT_TRUE(vault->store(account_id, Secret(*password), "Files test " + id));
    else
        (void)vault->remove(account_id);
    return id;
}

files::remote::RemoteAccountClient RemoteServerTest::client(std::string const& id) const
{
    auto resolved = files::remote::resolve_remote_account(context(), id);
    EXPECT_TRUE(resolved) << "resolving " << id << ": " << files::remote::remote_error_code(resolved.error());
    // Fatal gtest assertions cannot return from a non-void function, so the throw ends the test
    // instead.
    if (!resolved)
        throw std::runtime_error("account did not resolve");
    return std::move(*resolved);
}

std::optional<AccountSyncState> RemoteServerTest::status(std::string const& id) const
{
    // Answers nullopt when no state was ever recorded for the id.
    return AccountSyncStatusStore::load(m_config.path()).get(*AccountId::from_text(id));
}

}
