/*
 * Maps a model entry to the key its thumbnail is cached under and to how much of its content a
 * thumbnailer may read, using the entry's workspace record first whenever that record carries a
 * content hash or availability data.
 */
#include "views/thumbnail_source.h"

namespace files::views {

services::ThumbKey thumb_key_for(model::Entry const& entry)
{
    if (entry.workspace().content_hash)
        return services::ThumbKey::of_content_hash(*entry.workspace().content_hash);
    std::optional<std::int64_t> seconds;
    std::uint32_t nanoseconds = 0;
    if (entry.modified) {
        seconds = entry.modified->unix_seconds;
        nanoseconds = entry.modified->nanoseconds;
    }
    return services::ThumbKey::of_path_meta(entry.path, entry.size, seconds, nanoseconds);
}

services::ContentAccess content_access_for(model::Entry const& entry)
{
    if (entry.workspace().availability) {
        return entry.workspace().availability->residency == model::ResidencyState::Resident
            ? services::ContentAccess::Allowed
            : services::ContentAccess::EmbeddedOnly;
    }
    // Without availability data, a missing or local sync state allows full reading; any other sync
    // state limits reading to embedded data.
    if (!entry.workspace().sync || *entry.workspace().sync == model::SyncState::Local)
        return services::ContentAccess::Allowed;
    return services::ContentAccess::EmbeddedOnly;
}

}
