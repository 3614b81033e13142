/*
 * Tests the remote client against a fixture that runs a WebDAV server (servers().dav) and a second
 * logging server (servers().hostile). It checks that accounts are resolved from settings without
 * any request. Each operation is run against real folders, with errors mapped to RemoteError.
 * Refused input, redirects and sign-in failures are checked through the server logs and the
 * account's sync state.
 */
#include "remote/propfind.h"
#include "remote/remote_fixture.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>

using namespace files::remote;
using namespace remote_test;
using services::accounts::AccountSyncState;
using test_support::read_file;

namespace {

// Marks folders with "/" and sorts the names, so the checks do not depend on the server's reply
// order.
std::vector<std::string> names(std::vector<RemoteEntry> const& entries)
{
    std::vector<std::string> result;
    for (auto const& entry : entries)
        result.push_back(entry.name + (entry.is_dir ? "/" : ""));
    std::ranges::sort(result);
    return result;
}

// Throws instead of returning end(), so a missing entry fails the test rather than being
// dereferenced.
RemoteEntry const& named(std::vector<RemoteEntry> const& entries, std::string const& name)
{
    auto found = std::ranges::find(entries, name, &RemoteEntry::name);
    if (found == entries.end())
        throw std::runtime_error("no entry " + name);
    return *found;
}

}

TEST_F(RemoteServerTest, ResolvingAnAccountFollowsItsSettingsVaultAndFlag)
{
    auto const dav = servers().dav->origin() + "/dav/";
    add_account("ok", "webdav", dav);
    // Same server and password as "ok", but with the account's enabled flag passed as false.
    add_account("disabled", "webdav", dav, test_support::dav_password, {}, false);
    add_account("no-password", "webdav", dav, std::nullopt);
    // An http URL is a setting to fix, so it gives NeedsAttention rather than Unavailable.
    add_account("plain-http", "webdav", "http://127.0.0.1:1/dav/");
    add_account("other-kind", "caldav", dav);
    add_account(
        "files-off", "nextcloud", servers().dav->origin(), test_support::dav_password, { { "use_files", false } });
    struct Case {
        char const* id;
        std::optional<RemoteError> error;
    };
    for (auto const& [id, error] : { Case { "ok", std::nullopt }, Case { "missing", RemoteError::Unavailable },
             Case { "bad/id", RemoteError::Unavailable }, Case { "disabled", RemoteError::Unavailable },
             Case { "no-password", RemoteError::SignInRequired }, Case { "plain-http", RemoteError::NeedsAttention },
             Case { "other-kind", RemoteError::Unavailable }, Case { "files-off", RemoteError::Unavailable } }) {
        auto resolved = resolve_remote_account(context(), id);
        if (!error) {
            ASSERT_TRUE(resolved) << id;
            EXPECT_EQ(resolved->base.text, dav);
            EXPECT_EQ(resolved->username, "alice");
        } else {
            ASSERT_FALSE(resolved) << id;
            EXPECT_EQ(resolved.error(), *error) << id;
        }
    }
    // Nothing was asked of the server to resolve.
    EXPECT_EQ(servers().dav->access_log(), "");
}

TEST_F(RemoteServerTest, EveryOperationAgainstApache)
{
    auto const root = servers().dav->dav_folder();
    std::filesystem::create_directories(root / "Projects");
    std::ofstream(root / "notes one.txt") << "first notes";
    std::ofstream(root / "taken.txt") << "already here";
    servers().dav->hand_over();
    auto id = add_account("cloud", "webdav", servers().dav->origin() + "/dav");
    auto account = client(id);

    auto listed = list_folder(account, "");
    ASSERT_TRUE(listed) << remote_error_code(listed.error());
    EXPECT_EQ(names(*listed), (std::vector<std::string> { "Projects/", "notes one.txt", "taken.txt" }));
    auto const& notes = named(*listed, "notes one.txt");
    // "first notes" is 11 bytes.
    EXPECT_EQ(notes.size, 11u);
    EXPECT_EQ(notes.content_type, "text/plain");
    EXPECT_TRUE(notes.etag);
    EXPECT_EQ(status(id), AccountSyncState::Ready);

    ASSERT_TRUE(create_folder(account, "Projects/New one"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "Projects" / "New one"));
    auto inner = list_folder(account, "Projects");
    ASSERT_TRUE(inner);
    EXPECT_EQ(names(*inner), (std::vector<std::string> { "New one/" }));

    auto downloaded = download_entry(account, notes.href);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->join(), "first notes");

    // MOVE never overwrites: the taken name answers 412.
    EXPECT_EQ(rename_entry(account, notes.href, "taken.txt").error(), RemoteError::Changed);
    EXPECT_EQ(read_file(root / "taken.txt"), "already here");
    // The % in the new name must be sent encoded for the file to land under exactly this name.
    ASSERT_TRUE(rename_entry(account, notes.href, "renamed 100%.txt"));
    EXPECT_EQ(read_file(root / "renamed 100%.txt"), "first notes");
    EXPECT_FALSE(std::filesystem::exists(root / "notes one.txt"));
    // A folder is renamed beside itself, not into itself.
    ASSERT_TRUE(rename_entry(account, named(*listed, "Projects").href, "Archive"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "Archive" / "New one"));

    ASSERT_TRUE(delete_entry(account, named(*listed, "taken.txt").href));
    EXPECT_FALSE(std::filesystem::exists(root / "taken.txt"));
    // Gone already: the server's 404 is a failure the desktop hears of.
    EXPECT_EQ(delete_entry(account, named(*listed, "taken.txt").href).error(), RemoteError::Failed);
    EXPECT_EQ(status(id), AccountSyncState::NeedsAttention);
}

TEST_F(RemoteServerTest, NextcloudShapedRootAndEmptyFolder)
{
    auto id = add_account("nc", "nextcloud", servers().dav->origin() + "/");
    auto account = client(id);
    // For a nextcloud account, the base path is built from the server root and the user name.
    EXPECT_EQ(account.base.path, "/remote.php/dav/files/alice/");
    auto listed = list_folder(account, "");
    ASSERT_TRUE(listed) << remote_error_code(listed.error());
    EXPECT_TRUE(listed->empty());
    ASSERT_TRUE(create_folder(account, "Photos"));
    EXPECT_TRUE(std::filesystem::is_directory(servers().dav->nextcloud_folder() / "Photos"));
}

TEST_F(RemoteServerTest, RefusalsWithoutAnyRequest)
{
    auto account = client(add_account("cloud", "webdav", servers().dav->origin() + "/dav/"));
    auto const before = servers().dav->access_log();
    auto const href = servers().dav->origin() + "/dav/a.txt";
    // Each of these names is refused before a request, as are the listing root, an href on the
    // other origin, a relative href outside the base and a path with "..". The unchanged logs show
    // no request was made.
    for (auto const* name : { "a/b", "a\\b", "", ".", ".." })
        EXPECT_EQ(rename_entry(account, href, name).error(), RemoteError::NeedsAttention) << name;
    EXPECT_EQ(delete_entry(account, servers().dav->origin() + "/dav/").error(), RemoteError::NeedsAttention);
    EXPECT_EQ(delete_entry(account, servers().hostile->origin() + "/dav/a.txt").error(), RemoteError::NeedsAttention);
    EXPECT_EQ(download_entry(account, "/elsewhere/a.txt").error(), RemoteError::NeedsAttention);
    EXPECT_EQ(create_folder(account, "../up").error(), RemoteError::NeedsAttention);
    EXPECT_EQ(servers().dav->access_log(), before);
    EXPECT_EQ(servers().hostile->log(), "");
}

TEST_F(RemoteServerTest, SignInFailuresMarkTheAccount)
{
    std::filesystem::create_directories(servers().dav->dav_folder() / "forbidden");
    servers().dav->hand_over();
    auto wrong = add_account("wrong", "webdav", servers().dav->origin() + "/dav/", "not the password");
    auto account = client(wrong);
    // A wrong password gives SignInRequired and marks the account, and later calls still report
    // it.
    EXPECT_EQ(list_folder(account, "").error(), RemoteError::SignInRequired);
    EXPECT_EQ(status(wrong), AccountSyncState::SignInRequired);
    EXPECT_EQ(create_folder(account, "x").error(), RemoteError::SignInRequired);

    auto right = add_account("right", "webdav", servers().dav->origin() + "/dav/");
    auto allowed = client(right);
    // A refused folder with the right password also marks the account. The successful listing that
    // follows sets it back to Ready.
    EXPECT_EQ(list_folder(allowed, "forbidden").error(), RemoteError::SignInRequired);
    EXPECT_EQ(status(right), AccountSyncState::SignInRequired);
    EXPECT_TRUE(list_folder(allowed, ""));
    EXPECT_EQ(status(right), AccountSyncState::Ready);
}

TEST_F(RemoteServerTest, RedirectsAreRefusedAndCredentialsStayHome)
{
    for (auto const* path : { "/dav-moved/", "/dav-away/" }) {
        // Character 5 is 'm' in "/dav-moved/" and 'a' in "/dav-away/", which picks each account's
        // id.
        auto id = add_account(path[5] == 'm' ? "moved" : "away", "webdav", servers().dav->origin() + path);
        auto account = client(id);
        EXPECT_EQ(list_folder(account, "").error(), RemoteError::RedirectRefused) << path;
        EXPECT_EQ(create_folder(account, "x").error(), RemoteError::RedirectRefused) << path;
    }
    // The other origin was never asked, so it never saw the credentials.
    EXPECT_EQ(servers().hostile->log(), "");
    // The server did answer the PROPFIND with a 302, and the client stopped there.
    EXPECT_NE(servers().dav->access_log().find("PROPFIND /dav-away/ 302"), std::string::npos);
}

TEST_F(RemoteServerTest, ThePropfindRequestIsSentByteForByte)
{
    // The logging server records the method, the path, whether credentials came, and the body in
    // hex. The listing's result is ignored.
    auto account = client(add_account("h", "webdav", servers().hostile->origin() + "/status/207/"));
    (void)list_folder(account, "");
    auto const log = servers().hostile->log();
    // Lowercase hex, high nibble first, two digits per byte: '<' (0x3c) becomes "3c".
    auto const expected = [] {
        std::string hex;
        for (unsigned char c : propfind_body) {
            hex += "0123456789abcdef"[c >> 4];
            hex += "0123456789abcdef"[c & 15];
        }
        return hex;
    }();
    EXPECT_EQ(log, "PROPFIND /status/207/ auth=yes body=" + expected + "\n");
}
