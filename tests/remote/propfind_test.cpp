/*
 * Tests parse_listing, which turns a WebDAV multistatus body into RemoteEntry values. Any child
 * whose href leaves the listed folder is dropped, as is the folder itself. Invalid optional
 * properties become absent, while malformed structure fails the whole listing. The helpers wrap
 * responses in a DAV multistatus and resolve them against one fixed base, which serves as both the
 * base and the listed folder.
 */
#include "remote/propfind.h"

#include <gtest/gtest.h>

using namespace files::remote;

namespace {

Url const& base()
{
    // Parsed once. The dereference relies on this literal parsing.
    static Url const url = *parse_url("https://dav.example/root/");
    return url;
}

// One response with a 200 propstat holding the given properties.
std::string response(std::string const& href, std::string const& props = "")
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
        + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

std::string multistatus(std::string const& responses)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus xmlns:d=\"DAV:\">" + responses
        + "</d:multistatus>";
}

RemoteResult<std::vector<RemoteEntry>> parse(std::string const& body) { return parse_listing(body, base(), base()); }

std::vector<std::string> names(std::vector<RemoteEntry> const& entries)
{
    std::vector<std::string> result;
    for (auto const& entry : entries)
        result.push_back(entry.name);
    return result;
}

}

TEST(Propfind, RequestBodyIsExact)
{
    // Pins the exact request body by its size and the position of its first newline, with no
    // trailing newline. The client test checks the bytes actually sent.
    EXPECT_EQ(propfind_body.size(), 181u);
    EXPECT_EQ(propfind_body.find('\n'), 38u);
    EXPECT_FALSE(propfind_body.ends_with('\n'));
}

TEST(Propfind, ListsChildrenAndSkipsWhatIsNotAcceptable)
{
    // The first response is the folder itself. The entries dropped are those on another host,
    // scheme or port, with an encoded slash or dot-dot, a query, a fragment, user info, control
    // bytes, paths outside /root/, and /root without a slash. "/root/../root/z" normalises to z,
    // and "relative" resolves under the base.
    auto body = multistatus(response("/root/", "<d:resourcetype><d:collection/></d:resourcetype>")
        + response(
            "/root/Docs/", "<d:displayname>Documents</d:displayname><d:resourcetype><d:collection/></d:resourcetype>")
        + response("https://dav.example/root/a%20b.txt",
            "<d:getcontentlength>12</d:getcontentlength><d:getcontenttype>text/plain</d:getcontenttype>"
            "<d:getetag>\"e1\"</d:getetag><d:resourcetype/>")
        + response("https://evil.example/root/x") + response("http://dav.example/root/x")
        + response("https://dav.example:444/root/x") + response("/root/a%2Fb") + response("/root/%2e%2e")
        + response("/root/x?y") + response("/root/x#y") + response("https://u:p@dav.example/root/x")
        + response("/root/%0aevil") + response("/root/tab\x01") + response("/other/x") + response("/root")
        + response("/root/../root/z") + response("relative"));
    auto entries = parse(body);
    ASSERT_TRUE(entries) << remote_error_code(entries.error());
    EXPECT_EQ(names(*entries), (std::vector<std::string> { "Documents", "a b.txt", "z", "relative" }));
    // A display name wins over the segment, and the href becomes absolute.
    auto const& docs = (*entries)[0];
    EXPECT_TRUE(docs.is_dir);
    EXPECT_EQ(docs.href, "https://dav.example/root/Docs/");
    EXPECT_FALSE(docs.size);
    // Its name is the decoded segment, "a%20b.txt" giving "a b.txt".
    auto const& file = (*entries)[1];
    EXPECT_FALSE(file.is_dir);
    EXPECT_EQ(file.size, 12u);
    EXPECT_EQ(file.content_type, "text/plain");
    EXPECT_EQ(file.etag, "\"e1\"");
}

TEST(Propfind, InvalidOptionalTextsBecomeAbsent)
{
    // The display name has a control byte, the length is negative, the type is empty and the etag
    // is 1025 bytes long. Each becomes absent, and the name falls back to the segment "f".
    auto body = multistatus(response("/root/f",
        "<d:displayname>bad\x01name</d:displayname><d:getcontentlength>-1</d:getcontentlength>"
        "<d:getcontenttype></d:getcontenttype><d:getetag>"
            + std::string(1025, 'e') + "</d:getetag>"));
    auto entries = parse(body);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, "f");
    EXPECT_FALSE((*entries)[0].size);
    EXPECT_FALSE((*entries)[0].content_type);
    EXPECT_FALSE((*entries)[0].etag);
    // Boundaries: the largest 64-bit length and a 1024-byte etag are kept, while a length one past
    // 64 bits is dropped.
    auto sized = parse(multistatus(response("/root/g",
        "<d:getcontentlength>18446744073709551615</d:getcontentlength>"
        "<d:getetag>"
            + std::string(1024, 'e') + "</d:getetag>")));
    EXPECT_EQ((*sized)[0].size, 18446744073709551615u);
    EXPECT_TRUE((*sized)[0].etag);
    EXPECT_FALSE(
        parse(multistatus(response("/root/g", "<d:getcontentlength>18446744073709551616</d:getcontentlength>")))
            ->at(0)
            .size);
}

TEST(Propfind, FailsTheWholeListing)
{
    // Any of these yields InvalidResponse for the whole body. The cases are a response without an
    // href, a 256-byte segment, a 2100-byte path, a bad URL, an unclosed or non-XML document,
    // invalid UTF-8, and a document type declaration.
    std::string const cases[] = {
        multistatus(response("/root/a") + "<d:response><d:propstat/></d:response>"),
        multistatus(response("/root/" + std::string(256, 'n'))),
        multistatus(response("/root/" + std::string(2100, 'n') + "/x")),
        multistatus(response("/root/a", "<d:displayname>" + std::string(256, 'n') + "</d:displayname>")
            + response("/root/" + std::string(256, 'm'))),
        multistatus(response("https://[bad")),
        "<d:multistatus xmlns:d=\"DAV:\">",
        "not xml at all",
        multistatus(response("/root/\xff\xfe")),
        // Entities are never expanded: a document type is refused outright.
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/root/&b;</d:href></d:response></d:multistatus>",
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/root/&x;</d:href></d:response></d:multistatus>",
    };
    for (auto const& body : cases) {
        auto entries = parse(body);
        ASSERT_FALSE(entries) << body.substr(0, 120);
        EXPECT_EQ(entries.error(), RemoteError::InvalidResponse);
    }
}

TEST(Propfind, StopsAfter512Entries)
{
    // The folder itself plus 513 children, of which only the first 512 are kept.
    std::string responses = response("/root/");
    for (int i = 0; i < 513; ++i)
        responses += response("/root/f" + std::to_string(i));
    // A response after the cap would fail the listing if it were read.
    responses += "<d:response></d:response>";
    auto entries = parse(multistatus(responses));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 512u);
    EXPECT_EQ(entries->back().name, "f511");
}

TEST(Propfind, NamesFromSegmentsAreDecodedOnlyWhenValid)
{
    // %C3%A9 decodes to valid UTF-8 and gives "café". %FF would not, so that name keeps its
    // encoded form.
    auto entries = parse(multistatus(response("/root/caf%C3%A9/") + response("/root/bad%FF")));
    ASSERT_TRUE(entries);
    EXPECT_EQ(names(*entries), (std::vector<std::string> { "café", "bad%FF" }));
}
