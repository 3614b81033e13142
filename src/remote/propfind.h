#pragma once

// The PROPFIND exchange of a folder listing: the request body we send, and
// the reading of the multistatus answer into entries.

#include "remote/remote_entry.h"
#include "remote/remote_error.h"
#include "remote/remote_url.h"

#include <string_view>
#include <vector>

namespace files::remote {

// 181 bytes: the XML declaration, one line feed, the propfind element.
inline constexpr std::string_view propfind_body
    = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:displayname/><D:getcontentlength/><D:getcontenttype/>"
      "<D:getetag/><D:resourcetype/></D:prop></D:propfind>";

// The children of `folder` listed in a multistatus body, in document order,
// at most max_listing_entries. The body must be well-formed UTF-8 XML
// without a document type declaration (entities are never expanded).
// Responses on another origin, with a user, query or fragment, with a
// control character or a dangerous escape in their path, outside the folder
// or naming the folder itself are skipped; a response without an href, an
// href that does not resolve, or an entry whose name or href is invalid
// fails the whole listing with InvalidResponse.
RemoteResult<std::vector<RemoteEntry>> parse_listing(std::string_view body, Url const& base, Url const& folder);

}
