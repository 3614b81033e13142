#pragma once

// What a history view asks the synchronising file system about one file's
// history, and the attribute under which the file system answers it. The
// answer is computed when the attribute is read on the file, so a query is
// nothing but a name.

#include "services/collab/uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace collab {

struct FileHistoryReadQueryV1 {
    enum class Kind : std::uint8_t {
        // A page of versions, newest first, continuing after `version` when
        // one is given (a page's `next_after`).
        Page,
        // One version record.
        Version,
        // The raw content of one version.
        Content,
    };

    Kind kind { Kind::Page };
    std::optional<Uuid> version;

    static FileHistoryReadQueryV1 page(std::optional<Uuid> after = std::nullopt) { return { Kind::Page, after }; }
    static FileHistoryReadQueryV1 version_record(Uuid id) { return { Kind::Version, id }; }
    static FileHistoryReadQueryV1 content(Uuid id) { return { Kind::Content, id }; }

    // "user.xan.history-read.page", "…page.<after>", "…version.<id>",
    // "…content.<id>", ids in the lower-case hyphenated form.
    std::string xattr_name() const;
    // The query an attribute name asks, for the file system's side; nothing
    // for any other name, also for a Version or Content query without an id.
    static std::optional<FileHistoryReadQueryV1> from_xattr_name(std::string_view name);

    bool operator==(FileHistoryReadQueryV1 const&) const = default;
};

inline constexpr char history_read_prefix[] = "user.xan.history-read.";

}
