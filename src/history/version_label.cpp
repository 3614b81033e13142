/*
 * Maps a version's compact-JSON provenance to a message id and prints ids and keys as short
 * lower-case hexadecimal. Plain change kinds are matched as exact JSON string text. A restore is
 * an object, so the JSON reader checks it instead.
 */
#include "history/version_label.h"

#include "services/collab/json_reader.h"

#include <utility>

namespace files::history {

namespace {

    constexpr char hex_digits[] = "0123456789abcdef";

    // Each byte becomes two digits, high nibble first, so `count` bytes give 2×count characters.
    // For example, byte 0xA7 becomes "a7". The caller must keep `count` within the size of
    // `bytes`.
    template<typename Bytes> std::string hex_prefix(Bytes const& bytes, std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text.push_back(hex_digits[bytes[i] >> 4]);
            text.push_back(hex_digits[bytes[i] & 0x0F]);
        }
        return text;
    }

    // True when the provenance is an object whose only key is "Restore".
    bool is_restore(std::string_view provenance)
    {
        collab::json::Reader reader(provenance);
        if (!reader.begin_object())
            return false;
        std::string_view key;
        if (!reader.next_member(key) || key != "Restore" || !reader.skip_value())
            return false;
        // A second member or any trailing text after the "Restore" member means this is not a
        // restore.
        return !reader.next_member(key) && reader.ok() && reader.finish();
    }

}

std::string_view version_action_message(std::string_view provenance)
{
    static constexpr std::pair<std::string_view, std::string_view> kinds[] = {
        { "\"Create\"", "files-history-action-created" },
        { "\"Edit\"", "files-history-action-edited" },
        { "\"Rename\"", "files-history-action-renamed" },
        { "\"Move\"", "files-history-action-moved" },
        { "\"Delete\"", "files-history-action-deleted" },
        { "\"ConflictResolution\"", "files-history-action-conflict-resolved" },
    };
    for (auto const& [kind, message] : kinds) {
        // The comparison includes the quotes and is exact. "\"edit\"" or text with extra spaces
        // falls through to the "changed" message.
        if (provenance == kind)
            return message;
    }
    return is_restore(provenance) ? "files-history-action-restored" : "files-history-action-changed";
}

// Four bytes give 8 digits.
std::string conflict_short_form(collab::Uuid const& id) { return hex_prefix(id.bytes, 4); }

std::string key_short_form(collab::Digest32 const& key) { return hex_prefix(key, 6); }

}
