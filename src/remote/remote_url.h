#pragma once

// URLs of remote accounts: parsing and resolving through libcurl's URL
// parser, the origin (scheme, host and port) that credentials are bound to,
// and the rules an href from a server must follow before the explorer uses
// it.

#include <optional>
#include <string>
#include <string_view>

namespace files::remote {

struct Url {
    // The whole URL as the parser writes it back.
    std::string text;
    // Lower case.
    std::string scheme;
    std::string host;
    // The explicit port, or the scheme's default.
    std::string port;
    // Percent escapes as they came.
    std::string path;
    bool has_user { false };
    bool has_password { false };
    bool has_query { false };
    bool has_fragment { false };

    // "scheme://host:port".
    std::string origin() const { return scheme + "://" + host + ":" + port; }
};

// An absolute URL; nothing when it does not parse.
std::optional<Url> parse_url(std::string_view text);

// `reference` (absolute, absolute-path or relative) resolved against `base`;
// nothing when it does not parse. Spaces, quotes, angle brackets, braces,
// the grave accent and bytes above 0x7F are escaped first, as browsers do.
std::optional<Url> resolve_url(Url const& base, std::string_view reference);

// `segment` escaped as one path segment: everything but ASCII letters,
// digits and "-._~!$&'()*+,;=:@" is percent-encoded, so a "/" or "%" in a
// name stays part of the name.
std::string encode_path_segment(std::string_view segment);

// The URL has the base's origin and no user, password, query or fragment.
bool same_origin_without_extras(Url const& url, Url const& base);

// True when the path holds no control character and no percent escape that
// is malformed or decodes to a control character, DEL, ".", "/" or "\".
bool path_is_plain(std::string_view path);

// True when the text holds a C0 control character or DEL.
bool has_control_character(std::string_view text);

// The path with its trailing "/" characters removed.
std::string_view without_trailing_slashes(std::string_view path);

// The percent escapes of `text` decoded; nothing when one is malformed.
std::optional<std::string> percent_decode(std::string_view text);

}
