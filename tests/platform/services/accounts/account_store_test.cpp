/*
 * Checks that account ids accept only a narrow set of names, and that the accounts config folder
 * follows XDG_CONFIG_HOME or HOME. It also checks that AccountStore keeps order, typed settings
 * and the enabled flag across a save and load, and that it drops bad records while refusing bad
 * files.
 */
#include "services/accounts/account_store.h"
#include "services/accounts/config_root.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace services::accounts;
using test_support::ScopedEnv;
using test_support::TempDir;

namespace {

// Dereferences from_text directly, so id must be a valid account id. The account is enabled and
// holds only a server_url setting.
Account webdav(std::string const& id, std::string const& url)
{
    return Account { *AccountId::from_text(id), "webdav", "Cloud " + id, { { "server_url", url } }, true };
}

}

TEST(AccountId, AcceptsOnlyPlainIds)
{
    for (auto const* good : { "a", "webdav-0f3a", "shot-remote-account", "A.b_c-9" })
        EXPECT_TRUE(AccountId::from_text(good)) << good;
    // Empty ids, a leading dot, slash, space, newline and non-ASCII characters are refused.
    for (auto const* bad : { "", ".hidden", "a/b", "a b", "a\nb", "ü" })
        EXPECT_FALSE(AccountId::from_text(bad)) << bad;
    // 128 characters is the longest id accepted.
    EXPECT_TRUE(AccountId::from_text(std::string(128, 'a')));
    EXPECT_FALSE(AccountId::from_text(std::string(129, 'a')));
}

TEST(ConfigRoot, FollowsXdgConfigHomeAndFallsBackToHome)
{
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/srv/config");
        // The inner block ends this ScopedEnv before XDG_CONFIG_HOME is set to a relative path.
        EXPECT_EQ(*config_root(), "/srv/config/kesu/accounts");
    }
    ScopedEnv config("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", "/home/sam");
    // A relative XDG_CONFIG_HOME is ignored, and the root falls back under HOME's .config.
    EXPECT_EQ(*config_root(), "/home/sam/.config/kesu/accounts");
    ScopedEnv no_home("HOME", std::nullopt);
    // With no usable XDG_CONFIG_HOME and no HOME, there is no root.
    EXPECT_FALSE(config_root());
}

TEST(AccountStore, SavesAndLoadsInOrderWithSettingsAndEnabledFlag)
{
    TempDir dir;
    auto const root = dir / "accounts";
    // Loading a folder that does not exist yet succeeds with an empty store.
    auto empty = AccountStore::load(root);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->accounts().empty());

    AccountStore store;
    ASSERT_TRUE(store.add(webdav("b", "https://b.example/dav")));
    auto nextcloud = webdav("a", "https://a.example");
    nextcloud.kind = "nextcloud";
    nextcloud.settings["use_files"] = false;
    nextcloud.settings["quota"] = std::int64_t { 7 };
    ASSERT_TRUE(store.add(nextcloud));
    // A second add with an existing id is refused even when the settings differ.
    EXPECT_FALSE(store.add(webdav("a", "https://other.example")));
    EXPECT_TRUE(store.set_enabled(*AccountId::from_text("b"), false));
    ASSERT_TRUE(store.save(root));

    auto loaded = AccountStore::load(root);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->accounts().size(), 2u);
    // Accounts come back in the order they were added, not sorted by id.
    EXPECT_EQ(loaded->accounts()[0].id.text(), "b");
    EXPECT_FALSE(loaded->accounts()[0].enabled);
    auto const* a = loaded->get(*AccountId::from_text("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, "nextcloud");
    EXPECT_EQ(a->settings.at("use_files"), SettingValue(false));
    EXPECT_EQ(a->settings.at("quota"), SettingValue(std::int64_t { 7 }));
    EXPECT_EQ(*text_setting(*a, "server_url"), "https://a.example");

    EXPECT_TRUE(loaded->remove(*AccountId::from_text("b")));
    // remove reports true only when the account was there.
    EXPECT_FALSE(loaded->remove(*AccountId::from_text("b")));
}

TEST(AccountStore, SkipsBadRecordsAndRefusesBadFiles)
{
    TempDir dir;
    dir.write("accounts/accounts.json",
        R"({"accounts":[{"id":"ok","kind":"webdav","settings":{"server_url":"https://x","list":[1],"n":null}},
            {"kind":"webdav"},{"id":"../x","kind":"webdav"},{"id":"nokind"},{"id":"ok","kind":"nextcloud"},7]})");
    auto store = AccountStore::load(dir / "accounts");
    ASSERT_TRUE(store);
    ASSERT_EQ(store->accounts().size(), 1u);
    EXPECT_EQ(store->accounts()[0].kind, "webdav");
    // The list and null setting values are dropped, and only server_url remains.
    EXPECT_EQ(store->accounts()[0].settings.size(), 1u);
    // A record with no enabled field loads as enabled.
    EXPECT_TRUE(store->accounts()[0].enabled);

    for (auto const& bad :
        { std::string("{"), std::string("[]"), std::string(R"({"accounts":{}})"), std::string(1024 * 1024 + 1, ' ') }) {
        dir.write("accounts/accounts.json", bad);
        EXPECT_FALSE(AccountStore::load(dir / "accounts")) << bad.substr(0, 20);
    }
}
