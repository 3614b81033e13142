/*
 * Wraps libcurl's URL API. parse_url and resolve_url feed text into a CURLU handle and read the
 * parts back into a Url, with scheme and host lower-cased and the port filled in. The other
 * functions work on path text without a handle: encoding one segment, checking escapes, trimming
 * slashes and decoding. Each handle lives in a unique_ptr that calls curl_url_cleanup, so every
 * return path frees it.
 */
#include "remote/remote_url.h"

#include "base/hex.h"

#include <memory>

#include <curl/curl.h>

namespace files::remote {

namespace {

    struct UrlHandleFree {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

    // Returns nothing when libcurl reports an error or gives no string, which is how an absent
    // user, query or similar part shows up. A string libcurl allocated is copied and then released
    // with curl_free.
    std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0)
    {
        char* value = nullptr;
        if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value)
            return std::nullopt;
        std::string text(value);
        curl_free(value);
        return text;
    }

    std::string lower(std::string text)
    {
        for (auto& c : text) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    }

    std::optional<Url> read_parts(CURLU* handle)
    {
        auto text = part(handle, CURLUPART_URL);
        auto scheme = part(handle, CURLUPART_SCHEME);
        auto host = part(handle, CURLUPART_HOST);
        auto port = part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        auto path = part(handle, CURLUPART_PATH);
        // An empty host is rejected along with any missing part.
        if (!text || !scheme || !host || host->empty() || !port || !path)
            return std::nullopt;
        Url url;
        url.text = std::move(*text);
        url.scheme = lower(std::move(*scheme));
        url.host = lower(std::move(*host));
        url.port = std::move(*port);
        url.path = std::move(*path);
        url.has_user = part(handle, CURLUPART_USER).has_value();
        url.has_password = part(handle, CURLUPART_PASSWORD).has_value();
        url.has_query = part(handle, CURLUPART_QUERY).has_value();
        url.has_fragment = part(handle, CURLUPART_FRAGMENT).has_value();
        return url;
    }

    // The byte that the escape "%XY" at `at` stands for; nothing when two
    // hexadecimal digits do not follow.
    std::optional<int> escape_at(std::string_view text, std::size_t at)
    {
        // Two characters must follow the "%": "%4" at the end of the text is malformed, and "%41"
        // gives 65.
        if (at + 2 >= text.size())
            return std::nullopt;
        int high = base::hex_value(text[at + 1]);
        int low = base::hex_value(text[at + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        return high * 16 + low;
    }

    // The characters a browser escapes in a path as it reads a URL.
    std::string escape_loose_characters(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            // Bytes above 0x7F are escaped one by one, so "é" in UTF-8 becomes "%C3%A9"; a space
            // becomes "%20".
            if (byte > 0x7F || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}') {
                out += '%';
                out += "0123456789ABCDEF"[byte >> 4];
                out += "0123456789ABCDEF"[byte & 0xF];
            } else {
                out += c;
            }
        }
        return out;
    }

}

std::optional<Url> parse_url(std::string_view text)
{
    UrlHandle handle(curl_url());
    if (!handle)
        return std::nullopt;
    std::string const owned(text);
    // A NUL would cut the C string short, so text holding one is refused rather than partly
    // parsed.
    if (owned.find('\0') != std::string::npos
        || curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return read_parts(handle.get());
}

std::optional<Url> resolve_url(Url const& base, std::string_view reference)
{
    UrlHandle handle(curl_url());
    // The base is set first so that setting the reference on the same handle resolves it against
    // the base.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto const escaped = escape_loose_characters(reference);
    // An empty reference is refused rather than resolving to the base itself.
    if (escaped.empty() || escaped.find('\0') != std::string::npos
        || curl_url_set(handle.get(), CURLUPART_URL, escaped.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return read_parts(handle.get());
}

std::string encode_path_segment(std::string_view segment)
{
    static constexpr std::string_view kept = "-._~!$&'()*+,;=:@";
    std::string out;
    out.reserve(segment.size());
    for (char c : segment) {
        auto byte = static_cast<unsigned char>(c);
        // Unreserved characters, sub-delimiters, ":" and "@" stay as they are; "a/b%" becomes
        // "a%2Fb%25".
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || kept.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += "0123456789ABCDEF"[byte >> 4];
            out += "0123456789ABCDEF"[byte & 0xF];
        }
    }
    return out;
}

bool same_origin_without_extras(Url const& url, Url const& base)
{
    // Origins are compared as built strings, so hosts and schemes differing only in case, and a
    // default port written or left out, still match.
    return url.origin() == base.origin() && !url.has_user && !url.has_password && !url.has_query && !url.has_fragment;
}

bool has_control_character(std::string_view text)
{
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

bool path_is_plain(std::string_view path)
{
    if (has_control_character(path))
        return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%')
            continue;
        auto decoded = escape_at(path, i);
        // For example, "%2e%2e" or "%2F" makes the path not plain, as does a lone "%". After a
        // good escape the loop skips its two digits.
        if (!decoded || *decoded < 0x20 || decoded == 0x7F || decoded == '.' || decoded == '/' || decoded == '\\')
            return false;
        i += 2;
    }
    return true;
}

std::string_view without_trailing_slashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        auto decoded = escape_at(text, i);
        if (!decoded)
            return std::nullopt;
        // Decoded bytes are not checked, so "%00" yields a NUL byte and the result need not be
        // UTF-8.
        out += static_cast<char>(*decoded);
        i += 2;
    }
    return out;
}

}
