/*
 * Checks which stored accounts are offered as remote summaries and how each summary's label, host
 * and status are derived. account builds an enabled account whose settings hold only server_url,
 * and ids reduces summaries to their ids so that order can be compared. summarize_accounts takes
 * in-memory stores, while remote_account_summaries reads both the saved store and the states
 * recorded by AccountSyncReporter from one folder.
 */
#include "remote/remote_summary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace files::remote;
using namespace services::accounts;

namespace {

Account account(std::string const& id, std::string const& kind, std::string const& url, std::string name = "Cloud")
{
    return Account { *AccountId::from_text(id), kind, std::move(name), { { "server_url", url } }, true };
}

std::vector<std::string> ids(std::vector<RemoteAccountSummary> const& summaries)
{
    std::vector<std::string> result;
    for (auto const& summary : summaries)
        result.push_back(summary.account_id);
    return result;
}

}

TEST(RemoteSummary, OffersOnlyQualifyingAccounts)
{
    AccountStore store;
    auto files_off = account("nc-off", "nextcloud", "https://nc.example");
    files_off.settings["use_files"] = false;
    auto files_text = account("nc-text", "nextcloud", "https://nc.example");
    files_text.settings["use_files"] = std::string("false");
    for (auto const& a : { account("ok", "webdav", "https://dav.example/x"),
             account("http", "webdav", "http://dav.example"), account("at", "webdav", "https://u@dav.example"),
             account("query", "webdav", "https://dav.example/?a"), account("hash", "webdav", "https://dav.example/#a"),
             account("back", "webdav", "https://dav\\x"), account("empty", "webdav", "https://"),
             account("no-host", "webdav", "https:///path"), account("space", "webdav", "https://dav example"),
             account("nbsp", "webdav", "https://dav\u00A0x"), account("c1", "webdav", "https://dav\u0085x"),
             account("long", "webdav", "https://" + std::string(254, 'h')),
             account("longest", "webdav", "https://" + std::string(253, 'h')),
             account("caldav", "caldav", "https://c.example"), files_off, files_text,
             account("nc", "nextcloud", "https://nc.example") })
        ASSERT_TRUE(store.add(a));
    auto no_url = account("no-url", "webdav", "");
    no_url.settings.clear();
    ASSERT_TRUE(store.add(no_url));
    // Only https URLs with a host and no user, query, fragment, backslash, space, non-breaking
    // space or C1 control qualify; a 253-character host passes and 254 does not. A caldav account
    // is dropped, and so is a Nextcloud account whose use_files is the boolean false, but the text
    // "false" does not turn files off. An account without server_url is dropped. Order follows the
    // store.
    EXPECT_EQ(ids(summarize_accounts(store, AccountSyncStatusStore {})),
        (std::vector<std::string> { "ok", "longest", "nc-text", "nc" }));
}

TEST(RemoteSummary, LabelHostAndStatus)
{
    test_support::TempDir dir;
    AccountStore store;
    // A name of spaces, a tab and an ideographic space counts as blank, so the kind's label is
    // used; the host is lowercased and keeps its port.
    ASSERT_TRUE(store.add(account("blank", "webdav", "https://Dav.EXAMPLE:8443/files", " \t\u3000 ")));
    ASSERT_TRUE(store.add(account("nc", "nextcloud", "https://nc.example", "")));
    // Trimmed, then cut to 120 characters.
    ASSERT_TRUE(store.add(account("long", "webdav", "https://l.example", "  " + std::string(200, 'x') + "  ")));
    // 119 x plus two two-byte é is 121 characters; the cut at 120 characters keeps one whole é
    // rather than splitting its bytes.
    ASSERT_TRUE(store.add(account("wide", "webdav", "https://w.example", std::string(119, 'x') + "éé")));
    auto off = account("off", "webdav", "https://off.example");
    off.enabled = false;
    ASSERT_TRUE(store.add(off));
    ASSERT_TRUE(store.save(dir.path()));
    AccountSyncReporter reporter(dir.path());
    ASSERT_TRUE(reporter.needs_authentication(*AccountId::from_text("nc")));
    // A recorded success does not hide that the account is disabled.
    ASSERT_TRUE(reporter.succeeded(*AccountId::from_text("off")));
    ASSERT_TRUE(reporter.record(*AccountId::from_text("long"), AccountSyncState::Connecting));

    auto summaries = remote_account_summaries(dir.path());
    ASSERT_EQ(summaries.size(), 5u);
    EXPECT_EQ(summaries[0].label, "WebDAV");
    EXPECT_EQ(summaries[0].host, "dav.example:8443");
    EXPECT_EQ(summaries[0].status, AccountStatus::NotChecked);
    EXPECT_EQ(summaries[1].label, "Nextcloud");
    EXPECT_EQ(summaries[1].kind, AccountKind::Nextcloud);
    EXPECT_EQ(summaries[1].status, AccountStatus::SignInRequired);
    EXPECT_EQ(summaries[2].label, std::string(120, 'x'));
    EXPECT_EQ(summaries[2].status, AccountStatus::Connecting);
    EXPECT_EQ(summaries[3].label, std::string(119, 'x') + "é");
    EXPECT_EQ(summaries[4].status, AccountStatus::Disabled);
    EXPECT_EQ(status_label(summaries[4].status), "Disabled");
    EXPECT_EQ(status_text(AccountStatus::SignInRequired), "Sign in again in Settings before opening files");
}

TEST(RemoteSummary, OffersTheFirst64InStoreOrder)
{
    AccountStore store;
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(
            store.add(account("a" + std::to_string(i), "webdav", "https://h" + std::to_string(i) + ".example")));
    auto summaries = summarize_accounts(store, AccountSyncStatusStore {});
    // Of 70 accounts, only the first 64 in store order are offered, a0 through a63.
    ASSERT_EQ(summaries.size(), 64u);
    EXPECT_EQ(summaries.front().account_id, "a0");
    EXPECT_EQ(summaries.back().account_id, "a63");
}
