/*
 * Builds the properties sheet for one entry and opens it from the selection. gather_property_facts
 * collects what the entry does not carry, the MIME type's description and the item's mode, owner
 * and group read with lstat, and properties_sheet turns the entry and those facts into translated
 * detail lines in a fixed order. The workspace lines (record, content hash, metadata, residency,
 * sharing, history) appear only when the entry carries those records. open_properties ties both
 * together for the primary selected entry. The permission helpers render mode bits the way ls and
 * chmod do.
 */
#include "app/properties.h"

#include "app/mime_description.h"
#include "base/hex.h"
#include "i18n/format.h"
#include "i18n/translate.h"
#include "model/display_name.h"
#include "model/visible_name.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::app {

namespace {

    // Keeps only value % 100, so 125 would print "25"; the callers pass minutes or seconds already
    // reduced to 0–59. Four chars hold the two digits and the terminator.
    std::string two_digits(std::uint64_t value)
    {
        char text[4];
        std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(value % 100));
        return text;
    }

    // A bare relative name such as "a.txt" has an empty parent and is shown as "/". Any other
    // parent goes through display_name and then visible_name.
    std::string parent_location(std::string const& path)
    {
        auto parent = std::filesystem::path(path).parent_path();
        if (parent.empty())
            return "/";
        return model::visible_name(model::display_name(parent.native()));
    }

    std::string modified_text(model::Entry const& entry)
    {
        // An entry without a modification time shows the translated "unknown" text.
        if (!entry.modified)
            return i18n::translate("files-property-unknown");
        return i18n::format_local_time(entry.modified->local_time());
    }

    // The first 8 of the 32 bytes.
    std::string content_prefix(model::ContentHash const& hash) { return base::hex_text(std::span(hash).first<8>()); }

    // Partial and Resident both report resident_bytes. The empty string after the switch is
    // reached only for a value outside the three enumerators.
    std::string residency_text(model::AvailabilityRecord const& record)
    {
        switch (record.residency) {
        case model::ResidencyState::NotResident:
            return i18n::translate("files-residency-metadata-only");
        case model::ResidencyState::Partial:
            return i18n::translate_with("files-residency-partly-local", { { "bytes", record.resident_bytes } });
        case model::ResidencyState::Resident:
            return i18n::translate_with("files-residency-local", { { "bytes", record.resident_bytes } });
        }
        return {};
    }

    // Each line is added only when its field is present, and dimensions need both width and
    // height. The duration goes through duration_text, so 95000 ms shows as "1:35".
    void append_metadata_lines(collab::FilePropertiesV1 const& properties, std::vector<std::string>& lines)
    {
        if (properties.image_width && properties.image_height)
            lines.push_back(i18n::translate_with("files-property-dimensions",
                { { "width", *properties.image_width }, { "height", *properties.image_height } }));
        if (properties.duration_ms)
            lines.push_back(i18n::translate_with(
                "files-property-duration", { { "duration", duration_text(*properties.duration_ms) } }));
        if (properties.page_count)
            lines.push_back(i18n::translate_with("files-property-pages", { { "count", *properties.page_count } }));
        if (properties.codec)
            lines.push_back(i18n::translate_with("files-property-codec", { { "codec", *properties.codec } }));
        if (properties.container)
            lines.push_back(
                i18n::translate_with("files-property-container", { { "container", *properties.container } }));
    }

    // Uses the reentrant lookup with a 4096-byte buffer. Any failure (a nonzero return, no record,
    // a null name, or a buffer too small) falls back to the decimal id, e.g. "1000".
    std::string user_name(uid_t uid)
    {
        std::array<char, 4096> buffer {};
        passwd record {};
        passwd* found = nullptr;
        if (getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
            return found->pw_name;
        return std::to_string(uid);
    }

    std::string group_name(gid_t gid)
    {
        std::array<char, 4096> buffer {};
        group record {};
        group* found = nullptr;
        if (getgrgid_r(gid, &record, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
            return found->gr_name;
        return std::to_string(gid);
    }

    // A folder gets the translated folder type and no MIME line. A file shows its MIME type as the
    // type when no description was found or the description equals the MIME string. Otherwise it
    // gets two lines: the description, then the MIME type.
    void append_type_lines(model::Entry const& entry, PropertyFacts const& facts, std::vector<std::string>& lines)
    {
        if (entry.is_dir) {
            lines.push_back(
                i18n::translate_with("files-property-type", { { "type", i18n::translate("files-a11y-folder") } }));
            return;
        }
        if (!facts.type_description || *facts.type_description == entry.mime) {
            lines.push_back(i18n::translate_with("files-property-type", { { "type", entry.mime } }));
            return;
        }
        lines.push_back(i18n::translate_with("files-property-type", { { "type", *facts.type_description } }));
        lines.push_back(i18n::translate_with("files-property-mime", { { "mime", entry.mime } }));
    }

}

// lstat does not follow a symlink, so a link reports its own mode and owner. The 07777 mask drops
// the file-type bits and keeps the permission and set-id and sticky bits.
std::optional<ItemAccess> read_item_access(std::filesystem::path const& path)
{
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return ItemAccess { status.st_mode & 07777, user_name(status.st_uid), group_name(status.st_gid) };
}

// Slots 0–8 are user, group and other rwx, filled from the nine bits in order. For example, 0640
// gives "rw-r-----".
std::string permissions_text(mode_t mode)
{
    std::string text = "---------";
    constexpr std::array<mode_t, 9> bits { S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH,
        S_IXOTH };
    constexpr char letters[] = "rwxrwxrwx";
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (mode & bits[i])
            text[i] = letters[i];
    }
    // This must run after the loop, because it reads whether an 'x' was already placed. The
    // lowercase letter is used when execute is also set, the uppercase one otherwise: 04755 gives
    // "rwsr-xr-x", 02640 gives "rw-r-S---" and 01777 gives "rwxrwxrwt".
    auto special = [&](std::size_t index, mode_t bit, char with_execute, char without_execute) {
        if (mode & bit)
            text[index] = text[index] == 'x' ? with_execute : without_execute;
    };
    special(2, S_ISUID, 's', 'S');
    special(5, S_ISGID, 's', 'S');
    special(8, S_ISVTX, 't', 'T');
    return text;
}

// Pads to at least three digits: 0 gives "000" and 044 gives "044". A set-id or sticky bit adds a
// fourth digit, so 04755 gives "4755". The masked value needs at most four octal digits, which
// fits the 8-char buffer.
std::string octal_permissions(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode & 07777));
    std::string octal = text;
    if (octal.size() < 3)
        octal.insert(0, 3 - octal.size(), '0');
    return octal;
}

// Directories skip the MIME lookup, so type_description stays empty. Access is read for every
// entry and is empty when lstat fails.
PropertyFacts gather_property_facts(model::Entry const& entry)
{
    PropertyFacts facts;
    if (!entry.is_dir) {
        auto const folders = shared_mime_folders();
        auto const languages = mime_comment_languages(i18n::current_locale());
        facts.type_description = mime_type_description(entry.mime, languages, folders);
    }
    facts.access = read_item_access(std::filesystem::path(entry.path));
    return facts;
}

// Seconds are truncated, not rounded. Below an hour the minutes are unpadded: 65000 ms gives
// "1:05". From an hour on, 3725000 ms gives 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds,
// so "1:02:05".
std::string duration_text(std::uint64_t milliseconds)
{
    std::uint64_t const seconds = (milliseconds / 1000) % 60;
    if (milliseconds < 3'600'000)
        return std::to_string(milliseconds / 60'000) + ":" + two_digits(seconds);
    std::uint64_t const minutes = (milliseconds / 60'000) % 60;
    return std::to_string(milliseconds / 3'600'000) + ":" + two_digits(minutes) + ":" + two_digits(seconds);
}

// The summary variant depends on whether the entry has a record id. The lines follow a fixed
// order: type, location, size (a dash for folders), modified, then access, then the workspace
// records.
Sheet properties_sheet(model::Entry const& entry, PropertyFacts const& facts)
{
    Sheet sheet;
    sheet.title = i18n::translate_with("files-properties-title", { { "name", model::visible_name(entry.name) } });
    sheet.summary
        = i18n::translate(entry.workspace().record_id ? "files-properties-collab-summary" : "files-properties-summary");
    auto& lines = sheet.detail_lines;
    append_type_lines(entry, facts, lines);
    lines.push_back(i18n::translate_with("files-property-location", { { "location", parent_location(entry.path) } }));
    lines.push_back(i18n::translate_with(
        "files-property-size", { { "size", entry.is_dir ? std::string("—") : i18n::format_size(entry.size) } }));
    lines.push_back(i18n::translate_with("files-property-modified", { { "time", modified_text(entry) } }));
    // When lstat failed, both the permissions line and the owner line are left out.
    if (facts.access) {
        lines.push_back(i18n::translate_with("files-property-permissions",
            { { "permissions", permissions_text(facts.access->mode) },
                { "octal", octal_permissions(facts.access->mode) } }));
        lines.push_back(i18n::translate_with(
            "files-property-owner", { { "owner", facts.access->owner }, { "group", facts.access->group } }));
    }
    if (entry.workspace().record_id)
        lines.push_back(i18n::translate_with(
            "files-property-collaborative-record", { { "record", entry.workspace().record_id->to_text() } }));
    if (entry.workspace().content_hash)
        lines.push_back(i18n::translate_with(
            "files-property-content", { { "hash", content_prefix(*entry.workspace().content_hash) } }));
    if (entry.workspace().metadata)
        append_metadata_lines(entry.workspace().metadata->properties, lines);
    if (entry.workspace().availability)
        lines.push_back(i18n::translate_with(
            "files-property-on-device", { { "state", residency_text(*entry.workspace().availability) } }));
    if (entry.workspace().share) {
        // Only Active grants are counted, so a share whose grants are all inactive shows 0.
        auto const active = std::ranges::count_if(entry.workspace().share->grants,
            [](model::ShareGrant const& grant) { return grant.status == model::GrantStatus::Active; });
        lines.push_back(
            i18n::translate_with("files-property-sharing", { { "count", static_cast<std::uint64_t>(active) } }));
    }
    if (entry.workspace().history) {
        // Versions come from total_versions, while conflicts count only those still Open.
        auto const open = std::ranges::count_if(entry.workspace().history->conflicts,
            [](collab::FileConflictV1 const& conflict) { return conflict.status == collab::ConflictStatus::Open; });
        lines.push_back(i18n::translate_with("files-property-history",
            { { "versions", entry.workspace().history->total_versions },
                { "conflicts", static_cast<std::uint64_t>(open) } }));
    }
    return sheet;
}

// Does nothing when there is no primary selection or its index is past the listed entries, as
// after a reload shortened the list. The sheet is a snapshot of the entry at this moment.
void open_properties(ExplorerState& state)
{
    auto primary = state.selection.primary();
    if (!primary || *primary >= state.location.entries.size())
        return;
    auto const& entry = state.location.entries[*primary];
    state.sheet = properties_sheet(entry, gather_property_facts(entry));
    state.presentation.redraw = true;
}

}
