/*
 * Builds the extended attribute name for a history read query from the shared prefix, a kind word
 * and an optional id, and parses such a name back into a query.
 */
#include "services/collab/history_query.h"

namespace collab {

namespace {

    constexpr std::string_view page_word = "page";
    constexpr std::string_view version_word = "version.";
    constexpr std::string_view content_word = "content.";

}

std::string FileHistoryReadQueryV1::xattr_name() const
{
    // Every name starts with history_read_prefix and the kind word and id are appended to it. For
    // example, a Page after id v gives "user.xan.history-read.page." followed by v's text.
    std::string name = history_read_prefix;
    switch (kind) {
    case Kind::Page:
        name += page_word;
        if (version)
            name += "." + version->to_text();
        return name;
    case Kind::Version:
        name += version_word;
        break;
    case Kind::Content:
        name += content_word;
        break;
    }
    // A record query always names its version; the nil id asks for nothing.
    return name + version.value_or(Uuid {}).to_text();
}

std::optional<FileHistoryReadQueryV1> FileHistoryReadQueryV1::from_xattr_name(std::string_view name)
{
    std::string_view const prefix = history_read_prefix;
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    // A bare "page" is tried first because it is the only name without an id; "page." followed by
    // an id is handled below.
    if (name == page_word)
        return page();
    auto const with_id = [&](std::string_view word, Kind kind) -> std::optional<FileHistoryReadQueryV1> {
        if (!name.starts_with(word))
            return std::nullopt;
        auto const id = Uuid::parse(name.substr(word.size()));
        if (!id)
            return std::nullopt;
        return FileHistoryReadQueryV1 { kind, id };
    };
    // A name starting "page." is decided here: an id that fails to parse gives nothing rather than
    // falling through to the version and content words.
    if (name.starts_with(page_word) && name.size() > page_word.size() && name[page_word.size()] == '.') {
        auto const after = Uuid::parse(name.substr(page_word.size() + 1));
        return after ? std::optional(page(after)) : std::nullopt;
    }
    if (auto query = with_id(version_word, Kind::Version))
        return query;
    return with_id(content_word, Kind::Content);
}

}
