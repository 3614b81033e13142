#pragma once

// The servers of a remote-account test, started once per test process: a CA
// of the test's own, Apache with WebDAV over TLS, the hostile TLS server and
// a private Secret Service. Accounts are added to a fresh configuration
// root and vault entry per test.

#include "remote/remote_client.h"
#include "services/accounts/sync_status.h"
#include "support/remote_servers.h"
#include "support/temp_dir.h"

#include <memory>

#include <gtest/gtest.h>

namespace remote_test {

struct Servers {
    test_support::TempDir folder;
    std::unique_ptr<test_support::SecretServiceSession> keyring;
    std::unique_ptr<test_support::TestAuthority> authority;
    std::unique_ptr<test_support::HostileServer> hostile;
    std::unique_ptr<test_support::WebDavServer> dav;
};

class RemoteServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static Servers& servers() { return *s_servers; }
    files::remote::AccountContext context() const;

    // Writes the account to this test's store and, when given, its password
    // to the vault; answers the id.
    std::string add_account(std::string const& id, std::string const& kind, std::string const& server_url,
        std::optional<std::string> const& password = test_support::dav_password,
        services::accounts::Settings extra = {}, bool enabled = true);
    files::remote::RemoteAccountClient client(std::string const& id) const;
    std::optional<services::accounts::AccountSyncState> status(std::string const& id) const;

    test_support::TempDir m_config;

private:
    static std::unique_ptr<Servers> s_servers;
};

}
