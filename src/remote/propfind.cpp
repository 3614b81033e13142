/*
 * Reads a PROPFIND multistatus answer into listing entries. parse_listing checks that the body is
 * UTF-8 and parses it with pugixml, refusing any document type. It then walks each response
 * element in document order: it resolves the href against the base, drops entries on another
 * origin or outside the folder, and fills name, kind, size, type and etag from the first usable
 * property elements. Names are matched by local name, so any prefix bound to DAV: works. One bad
 * response fails the whole listing, and the walk stops at max_listing_entries.
 */
#include "remote/propfind.h"

#include "base/utf8.h"
#include "remote/detail/text_rules.h"

#include <charconv>
#include <pugixml.hpp>

namespace files::remote {

namespace {

    // These limits count code points, as character_count does, not bytes.
    constexpr std::size_t max_href_characters = 2048;
    constexpr std::size_t max_name_characters = 255;
    constexpr std::size_t max_content_type_characters = 255;
    constexpr std::size_t max_etag_characters = 1024;

    std::string_view local_name(char const* name)
    {
        std::string_view text(name);
        auto colon = text.rfind(':');
        // Keeps what follows the last colon, so "D:href" and "href" both give "href".
        return colon == std::string_view::npos ? text : text.substr(colon + 1);
    }

    std::string_view trim_xml_space(std::string_view text)
    {
        auto const space = std::string_view(" \t\r\n");
        auto first = text.find_first_not_of(space);
        // All-whitespace text trims to empty, which callers treat as absent.
        if (first == std::string_view::npos)
            return {};
        auto last = text.find_last_not_of(space);
        return text.substr(first, last - first + 1);
    }

    bool has_control(std::string_view text)
    {
        for (std::size_t at = 0; at < text.size();) {
            auto sequence = base::decode_utf8(text, at);
            auto c = sequence.code_point;
            // Refuses C0 controls, DEL and the C1 range 0x80–0x9F.
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                return true;
            at += sequence.length;
        }
        return false;
    }

    bool valid_text(std::string_view text, std::size_t limit)
    {
        return !text.empty() && detail::character_count(text) <= limit && !has_control(text);
    }

    // The first element below `node` with the local name, in document order.
    pugi::xml_node first_named(pugi::xml_node node, std::string_view name)
    {
        return node.find_node([&](pugi::xml_node candidate) {
            return candidate.type() == pugi::node_element && local_name(candidate.name()) == name;
        });
    }

    // The first non-empty text among the elements with the local name.
    std::optional<std::string> first_text(pugi::xml_node response, std::string_view name, std::size_t limit)
    {
        std::optional<std::string> found;
        response.find_node([&](pugi::xml_node candidate) {
            if (candidate.type() != pugi::node_element || local_name(candidate.name()) != name)
                return false;
            auto text = trim_xml_space(candidate.text().get());
            if (text.empty())
                return false;
            // The first element with non-empty text decides. If that text is too long or holds a
            // control character, the search still stops with nothing found, so a bad displayname
            // falls back to the href's last segment rather than to a later displayname.
            if (valid_text(text, limit))
                found = std::string(text);
            return true;
        });
        return found;
    }

    bool is_collection(pugi::xml_node response)
    {
        bool collection = false;
        response.find_node([&](pugi::xml_node candidate) {
            if (candidate.type() != pugi::node_element || local_name(candidate.name()) != "resourcetype")
                return false;
            // Any resourcetype holding a collection element marks a folder; one without it lets
            // the search move on.
            collection = static_cast<bool>(first_named(candidate, "collection"));
            return collection;
        });
        return collection;
    }

    std::optional<std::uint64_t> parse_size(std::optional<std::string> const& text)
    {
        if (!text)
            return std::nullopt;
        std::uint64_t value = 0;
        auto const* end = text->data() + text->size();
        // from_chars accepts only plain decimal digits and fails on overflow, so "-1", "+5",
        // "12kB" or a value above 2^64−1 all leave the size unknown.
        auto [at, error] = std::from_chars(text->data(), end, value);
        if (error != std::errc() || at != end)
            return std::nullopt;
        return value;
    }

    // The last non-empty segment of the path, decoded when that gives
    // valid UTF-8.
    std::string segment_name(std::string_view path)
    {
        path = without_trailing_slashes(path);
        auto slash = path.rfind('/');
        auto segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
        // A segment such as "a%20b" becomes "a b" when decoding succeeds and gives valid UTF-8;
        // otherwise the raw segment is the name.
        if (auto decoded = percent_decode(segment); decoded && base::is_valid_utf8(*decoded))
            return *decoded;
        return std::string(segment);
    }

    bool acceptable(Url const& url, Url const& base)
    {
        return same_origin_without_extras(url, base) && path_is_plain(url.path);
    }

}

RemoteResult<std::vector<RemoteEntry>> parse_listing(std::string_view body, Url const& base, Url const& folder)
{
    if (!base::is_valid_utf8(body))
        return remote_failure(RemoteError::InvalidResponse);
    pugi::xml_document document;
    // pugixml expands only the predefined entities and character
    // references; the document type is read only to refuse it, so no
    // declared entity, internal or external, is ever looked at.
    auto const flags = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_wnorm_attribute;
    auto parsed = document.load_buffer(body.data(), body.size(), flags, pugi::encoding_utf8);
    if (!parsed)
        return remote_failure(RemoteError::InvalidResponse);
    for (auto child : document.children()) {
        // With parse_doctype the declaration becomes a node, which is what lets it be found and
        // refused here.
        if (child.type() == pugi::node_doctype)
            return remote_failure(RemoteError::InvalidResponse);
    }

    auto const folder_path = without_trailing_slashes(folder.path);
    std::vector<RemoteEntry> entries;
    RemoteResult<void> failure;
    // Returning true stops the walk, either because a failure was recorded or because the entry
    // cap was reached. Returning false goes on.
    document.find_node([&](pugi::xml_node node) {
        if (node.type() != pugi::node_element || local_name(node.name()) != "response")
            return false;
        auto href_node = first_named(node, "href");
        if (!href_node) {
            failure = remote_failure(RemoteError::InvalidResponse);
            return true;
        }
        auto const href_text = trim_xml_space(href_node.text().get());
        if (has_control_character(href_text))
            return false;
        auto url = resolve_url(base, href_text);
        if (!url) {
            failure = remote_failure(RemoteError::InvalidResponse);
            return true;
        }
        if (!acceptable(*url, base))
            return false;
        std::string_view const path = url->path;
        // list_folder passes a folder path ending in '/'. With folder "/dav/a/", an href of
        // "/dav/a/x.txt" is kept, while "/dav/ab" and "/dav/a/" itself are skipped.
        if (!path.starts_with(folder.path) || without_trailing_slashes(path) == folder_path)
            return false;
        RemoteEntry entry;
        entry.href = url->text;
        entry.name = first_text(node, "displayname", max_name_characters).value_or(segment_name(path));
        // The href is checked after resolution, so its limit applies to the full absolute URL
        // text.
        if (!valid_text(entry.href, max_href_characters) || !valid_text(entry.name, max_name_characters)) {
            failure = remote_failure(RemoteError::InvalidResponse);
            return true;
        }
        entry.is_dir = is_collection(node);
        // A size text longer than 32 code points is treated as absent.
        entry.size = parse_size(first_text(node, "getcontentlength", 32));
        entry.content_type = first_text(node, "getcontenttype", max_content_type_characters);
        entry.etag = first_text(node, "getetag", max_etag_characters);
        entries.push_back(std::move(entry));
        return entries.size() == max_listing_entries;
    });
    // Entries gathered before a failure are discarded.
    if (!failure)
        return std::unexpected(failure.error());
    return entries;
}

}
