/*
 * Checks the URL rules of the remote client: the base URL built from an account's kind and
 * settings, target URLs for relative paths, entry URLs taken from server hrefs, and the
 * percent-escape rules. url fails the current test on a parse error and then answers a default
 * Url. settings builds server_url with an optional username.
 */
#include "remote/remote_client.h"
#include "remote/remote_url.h"

#include <gtest/gtest.h>

using namespace files::remote;

namespace {

Url url(std::string const& text)
{
    auto parsed = parse_url(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(Url {});
}

services::accounts::Settings settings(std::string const& server, std::optional<std::string> username = {})
{
    services::accounts::Settings result { { "server_url", server } };
    if (username)
        result["username"] = *username;
    return result;
}

}

TEST(RemoteUrl, BaseUrlFromAccountSettings)
{
    struct Case {
        std::string kind;
        services::accounts::Settings settings;
        std::optional<std::string> base;
        // Read only when base is nullopt; each failing case names its own error.
        RemoteError error { RemoteError::Failed };
    };
    auto nextcloud_off = settings("https://cloud.example", "alice");
    nextcloud_off["use_files"] = false;
    auto nextcloud_text_flag = settings("https://cloud.example", "alice");
    nextcloud_text_flag["use_files"] = std::string("false");
    // WebDAV bases get a trailing slash and keep the host's case. Nextcloud appends
    // remote.php/dav/files/<user>/ with the username percent-encoded, a space as %20 and a slash
    // as %2F. Usernames of 256 characters pass and 257 do not, a missing one needs attention, and
    // an unknown kind is Unavailable.
    Case const cases[] = {
        { "webdav", settings("https://dav.example/files"), "https://dav.example/files/" },
        { "webdav", settings("https://DAV.Example:8443/a"), "https://DAV.Example:8443/a/" },
        { "webdav", settings("http://dav.example/"), {}, RemoteError::NeedsAttention },
        { "webdav", settings("https://bob@dav.example/"), {}, RemoteError::NeedsAttention },
        { "webdav", settings("https://bob:pw@dav.example/"), {}, RemoteError::NeedsAttention },
        { "webdav", settings("https://dav.example/?q=1"), {}, RemoteError::NeedsAttention },
        { "webdav", settings("https://dav.example/#top"), {}, RemoteError::NeedsAttention },
        { "webdav", settings("dav.example/files"), {}, RemoteError::NeedsAttention },
        { "webdav", {}, {}, RemoteError::NeedsAttention },
        { "ftp", settings("https://dav.example/"), {}, RemoteError::Unavailable },
        { "nextcloud", settings("https://cloud.example/", "alice"),
            "https://cloud.example/remote.php/dav/files/alice/" },
        { "nextcloud", settings("https://cloud.example/nc/", "a b/c"),
            "https://cloud.example/nc/remote.php/dav/files/a%20b%2Fc/" },
        { "nextcloud", settings("https://cloud.example", std::string(256, 'u')),
            "https://cloud.example/remote.php/dav/files/" + std::string(256, 'u') + "/" },
        { "nextcloud", settings("https://cloud.example", std::string(257, 'u')), {}, RemoteError::NeedsAttention },
        { "nextcloud", settings("https://cloud.example"), {}, RemoteError::NeedsAttention },
        { "nextcloud", nextcloud_off, {}, RemoteError::Unavailable },
        { "nextcloud", nextcloud_text_flag, "https://cloud.example/remote.php/dav/files/alice/" },
    };
    for (auto const& c : cases) {
        auto base = account_base_url(c.kind, c.settings);
        if (c.base) {
            ASSERT_TRUE(base) << *c.base << " error " << remote_error_code(base.error());
            EXPECT_EQ(base->text, *c.base);
            EXPECT_TRUE(base->path.ends_with('/'));
        } else {
            ASSERT_FALSE(base) << base->text;
            EXPECT_EQ(base.error(), c.error);
        }
    }
}

TEST(RemoteUrl, TargetOfARelativePath)
{
    auto const base = url("https://dav.example:8443/root/");
    // An empty relative path answers the base itself.
    EXPECT_EQ(target_url(base, "")->text, base.text);
    EXPECT_EQ(target_url(base, "a/b c")->text, "https://dav.example:8443/root/a/b%20c");
    // % becomes %25, ? becomes %3F and # becomes %23, so none can end the path.
    EXPECT_EQ(target_url(base, "100%/?#")->text, "https://dav.example:8443/root/100%25/%3F%23");
    // Refused: a leading slash, an empty segment, a trailing slash, and dot segments.
    for (auto const* bad : { "/a", "a//b", "a/", "./a", "a/..", ".." })
        EXPECT_EQ(target_url(base, bad).error(), RemoteError::NeedsAttention) << bad;
}

TEST(RemoteUrl, EntryFromAnHrefStaysUnderTheRootOnItsOrigin)
{
    auto const base = url("https://dav.example/root/");
    // An absolute path, a full URL on the same origin and a relative path all resolve under the
    // root. Refused: paths outside the root, the root itself, another host, scheme or port, plain
    // or encoded dot segments, an encoded slash, a query, user info, and raw or encoded control
    // characters.
    EXPECT_EQ(entry_url(base, "/root/a.txt")->text, "https://dav.example/root/a.txt");
    EXPECT_EQ(entry_url(base, "https://dav.example/root/dir/")->text, "https://dav.example/root/dir/");
    EXPECT_EQ(entry_url(base, "sub/x")->text, "https://dav.example/root/sub/x");
    for (auto const* bad : { "/other/a", "/root/", "/root", "https://evil.example/root/a", "http://dav.example/root/a",
             "https://dav.example:444/root/a", "/root/../etc", "/root/a%2Fb", "/root/%2e%2e/x", "/root/a?x=1",
             "https://u@dav.example/root/a", "/root/a\x01", "/root/%0a" })
        EXPECT_EQ(entry_url(base, bad).error(), RemoteError::NeedsAttention) << bad;
}

TEST(RemoteUrl, PlainPathsAndPercentRules)
{
    struct Case {
        char const* path;
        bool plain;
    };
    // An escape must be two hex digits and must not decode to a slash, dot, backslash, DEL or
    // control character; escaped UTF-8 bytes are allowed, and a raw tab is not.
    for (auto const& [path, plain] :
        { Case { "/a/b%20c", true }, Case { "/a/%C3%BC", true }, Case { "/a/%2F", false }, Case { "/a/%2f", false },
            Case { "/a/%2E", false }, Case { "/a/%5C", false }, Case { "/a/%7F", false }, Case { "/a/%1F", false },
            Case { "/a/%", false }, Case { "/a/%4", false }, Case { "/a/%zz", false }, Case { "/a/\t", false } })
        EXPECT_EQ(path_is_plain(path), plain) << path;
    // ~ is kept as is; space, slash and percent are escaped, and ü becomes its UTF-8 bytes %C3%BC.
    EXPECT_EQ(encode_path_segment("a b/c%d~ü"), "a%20b%2Fc%25d~%C3%BC");
}
