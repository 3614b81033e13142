/*
 * Checks how properties sheets are built from file-list entries: the text and order of the detail
 * lines, permission and duration formatting, and reading mode, owner and group from disk. Most
 * tests fill an Entry by hand through the local entry helper. They then compare properties_sheet
 * output against lines built with the same translate_with keys, so they hold whatever the
 * translations say. Workspace records are attached through edit_workspace before the sheet is
 * built. The last two tests touch the real file system in a TempDir, and the final one needs the
 * shared MIME database installed.
 */
#include "app/mime_description.h"
#include "app/properties.h"
#include "i18n/format.h"
#include "i18n/translate.h"
#include "support/temp_dir.h"

#include <algorithm>

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace files::app;
using files::i18n::translate;
using files::i18n::translate_with;

namespace {

// Builds a bare Entry from a path; the root is special-cased because
// std::filesystem::path("/").filename() is empty, so without it the root would get no name.
files::model::Entry entry(std::string path, bool is_dir)
{
    files::model::Entry e;
    e.path = path;
    e.name = path == "/" ? "/" : std::filesystem::path(path).filename().string();
    e.is_dir = is_dir;
    return e;
}

std::string modified_line(std::int64_t unix_seconds)
{
    // Builds the expected Modified line with the same format_local_time call rather than a fixed
    // string, so the expectation does not depend on the machine's time zone or locale.
    return translate_with("files-property-modified",
        { { "time", files::i18n::format_local_time(std::chrono::local_seconds(std::chrono::seconds(unix_seconds))) } });
}

}

TEST(Properties, DurationText)
{
    struct Case {
        std::uint64_t ms;
        char const* text;
    };
    // The cases cover truncation (59,999 ms shows 0:59, not 1:00) and the switch to an hours field
    // at exactly 3,600,000 ms. They also cover hours that never wrap: 100 h plus 61 s gives
    // 100:01:01. 245,000 ms is 245 s, which is 4 min 5 s and shows as 4:05 with the seconds padded
    // to two digits.
    for (auto const& c :
        std::vector<Case> { { 0, "0:00" }, { 59'999, "0:59" }, { 245'000, "4:05" }, { 3'599'999, "59:59" },
            { 3'600'000, "1:00:00" }, { 3'729'000, "1:02:09" }, { 100 * 3'600'000ull + 61'000, "100:01:01" } })
        EXPECT_EQ(duration_text(c.ms), c.text) << c.ms;
}

TEST(Properties, PlainFolderRootAndUnreadableFile)
{
    auto folder = entry("/home/u/Projects", true);
    folder.modified = files::model::LocalDateTime { 1'700'000'000, 0, 0 };
    auto sheet = properties_sheet(folder);
    EXPECT_EQ(sheet.title, translate_with("files-properties-title", { { "name", "Projects" } }));
    EXPECT_EQ(sheet.summary, translate("files-properties-summary"));
    // A folder gets four lines in this order: type, location (the parent path), size shown as a
    // dash, and the modified time.
    EXPECT_EQ(sheet.detail_lines,
        (std::vector<std::string> {
            translate_with("files-property-type", { { "type", translate("files-a11y-folder") } }),
            translate_with("files-property-location", { { "location", "/home/u" } }),
            translate_with("files-property-size", { { "size", "—" } }),
            modified_line(1'700'000'000),
        }));
    EXPECT_FALSE(sheet.confirm);

    // For the root the expected location is "/" itself, not an empty parent.
    EXPECT_EQ(properties_sheet(entry("/", true)).detail_lines[1],
        translate_with("files-property-location", { { "location", "/" } }));

    // A file whose status could not be read has no time and no size.
    auto unreadable = entry("/tmp/gone.bin", false);
    unreadable.mime = "application/octet-stream";
    auto lines = properties_sheet(unreadable).detail_lines;
    // The same four lines as for a folder, but the type is the raw MIME string and the size is
    // format_size(0) instead of the folder's dash.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], translate_with("files-property-type", { { "type", "application/octet-stream" } }));
    EXPECT_EQ(lines[2], translate_with("files-property-size", { { "size", files::i18n::format_size(0) } }));
    EXPECT_EQ(lines[3], translate_with("files-property-modified", { { "time", translate("files-property-unknown") } }));
}

TEST(Properties, WorkspaceVideoShowsItsVerifiedRecords)
{
    auto video = entry("/work/launch.mp4", false);
    video.mime = "video/mp4";
    auto record = collab::Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    // ASSERT_TRUE stops the test before *record is used if the text failed to parse.
    ASSERT_TRUE(record);
    video.edit_workspace().record_id = *record;
    files::model::ContentHash hash {};
    // Fills the bytes with a0, a1, a2 and so on; the expected Content line shows only the first
    // eight of them as lowercase hex, a0a1a2a3a4a5a6a7.
    for (std::size_t i = 0; i < hash.size(); ++i)
        hash[i] = static_cast<std::uint8_t>(0xa0 + i);
    video.edit_workspace().content_hash = hash;
    files::model::FileMetadataRecord metadata;
    metadata.record_id = *record;
    metadata.properties.duration_ms = 3'725'000;
    metadata.properties.codec = "h264";
    // A width without a height gives no Dimensions line.
    metadata.properties.image_width = 1920;
    video.edit_workspace().metadata = metadata;
    files::model::AvailabilityRecord availability;
    availability.record_id = *record;
    availability.residency = files::model::ResidencyState::Resident;
    availability.resident_bytes = 1'048'576;
    video.edit_workspace().availability = availability;

    auto sheet = properties_sheet(video);
    EXPECT_EQ(sheet.summary, translate("files-properties-collab-summary"));
    // Nine lines: the four plain ones, then record, content hash, duration (3,725,000 ms is
    // 1:02:05), codec and on-device state.
    ASSERT_EQ(sheet.detail_lines.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(sheet.detail_lines.begin() + 4, sheet.detail_lines.end()),
        (std::vector<std::string> {
            translate_with(
                "files-property-collaborative-record", { { "record", "0f8fad5b-d9cb-469f-a165-70867728950e" } }),
            translate_with("files-property-content", { { "hash", "a0a1a2a3a4a5a6a7" } }),
            translate_with("files-property-duration", { { "duration", "1:02:05" } }),
            translate_with("files-property-codec", { { "codec", "h264" } }),
            translate_with("files-property-on-device",
                { { "state", translate_with("files-residency-local", { { "bytes", std::uint64_t { 1'048'576 } } }) } }),
        }));
    // Byte counts are plain digits, not a formatted size.
    EXPECT_NE(sheet.detail_lines.back().find("1048576"), std::string::npos);
}

TEST(Properties, SharingAndHistoryCounts)
{
    auto file = entry("/work/plan.txt", false);
    files::model::ShareSummary share;
    // Of the three grants only the Active one is expected to count, so the Sharing line shows 1;
    // the Revoked and Expired grants are left out.
    share.grants.resize(3);
    share.grants[0].status = files::model::GrantStatus::Revoked;
    share.grants[1].status = files::model::GrantStatus::Active;
    share.grants[2].status = files::model::GrantStatus::Expired;
    file.edit_workspace().share = share;
    files::model::HistorySummary history;
    history.total_versions = 5;
    history.conflicts.resize(3);
    // Only one conflict is marked Resolved; the other two keep their default status and are
    // counted, giving 2 conflicts alongside 5 versions.
    history.conflicts[1].status = collab::ConflictStatus::Resolved;
    file.edit_workspace().history = history;
    auto lines = properties_sheet(file).detail_lines;
    // Four plain lines, then Sharing at index 4 and History at index 5.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], translate_with("files-property-sharing", { { "count", std::uint64_t { 1 } } }));
    EXPECT_EQ(lines[5],
        translate_with(
            "files-property-history", { { "versions", std::uint64_t { 5 } }, { "conflicts", std::uint64_t { 2 } } }));
}

TEST(Properties, OpensForThePrimaryEntryOnly)
{
    ExplorerState state;
    state.location.entries = { entry("/a/one", false), entry("/a/two", true) };
    // With entries present but nothing selected, no sheet opens.
    open_properties(state);
    EXPECT_FALSE(state.sheet);
    // A primary index the list no longer holds.
    state.selection.assign({ 5 }, 5);
    open_properties(state);
    EXPECT_FALSE(state.sheet);
    // Selecting index 1 makes it the primary entry, and the sheet is titled with its name.
    state.selection.select_only(1);
    open_properties(state);
    ASSERT_TRUE(state.sheet);
    EXPECT_EQ(state.sheet->title, translate_with("files-properties-title", { { "name", "two" } }));
}

TEST(Properties, PermissionsInBothForms)
{
    struct Case {
        mode_t mode;
        char const* letters;
        char const* octal;
    };
    // The leading octal digit holds setuid (4), setgid (2) and sticky (1). In the letters each one
    // replaces the matching x: lowercase s or t when that execute bit is set, and S or T when it
    // is not, so 04644 gives rwSr--r--. The octal form has a fourth digit only when one of these
    // bits is set.
    Case const cases[] = {
        { 0644, "rw-r--r--", "644" },
        { 0755, "rwxr-xr-x", "755" },
        { 0600, "rw-------", "600" },
        { 0, "---------", "000" },
        { 0007, "------rwx", "007" },
        { 04755, "rwsr-xr-x", "4755" },
        { 04644, "rwSr--r--", "4644" },
        { 02750, "rwxr-s---", "2750" },
        { 01777, "rwxrwxrwt", "1777" },
        { 01776, "rwxrwxrwT", "1776" },
        // The file type bits are not permissions.
        { S_IFREG | 0640, "rw-r-----", "640" },
    };
    for (auto const& c : cases) {
        // Labels any failure with the case's octal text, since the loop has no other identifier.
        SCOPED_TRACE(c.octal);
        EXPECT_EQ(permissions_text(c.mode), c.letters);
        EXPECT_EQ(octal_permissions(c.mode), c.octal);
    }
}

TEST(Properties, AccessIsReadFromTheItemItself)
{
    test_support::TempDir dir;
    auto file = dir.write("report.ods", "x");
    // perm_options::replace sets exactly 0640, whatever umask the file was written under.
    std::filesystem::permissions(file, std::filesystem::perms(0640), std::filesystem::perm_options::replace);
    std::filesystem::create_symlink(file, dir / "link");

    // The expected owner and group are the effective user and group, which a newly created file
    // takes.
    passwd const* user = getpwuid(geteuid());
    group const* own_group = getgrgid(getegid());
    ASSERT_TRUE(user && own_group);
    auto access = read_item_access(file);
    ASSERT_TRUE(access);
    EXPECT_EQ(*access, (ItemAccess { 0640, user->pw_name, own_group->gr_name }));
    // A link is described, not what it points to.
    auto link = read_item_access(dir / "link");
    ASSERT_TRUE(link);
    // A symbolic link's own mode on Linux is 0777, unlike its 0640 target, so this shows the link
    // was not followed.
    EXPECT_EQ(link->mode, 0777u);
    // A path that does not exist yields no access at all.
    EXPECT_FALSE(read_item_access(dir / "missing"));
}

TEST(Properties, TypeNameMimeTypeAndAccessLines)
{
    auto file = entry("/home/u/Budget.ods", false);
    file.mime = "application/vnd.oasis.opendocument.spreadsheet";
    PropertyFacts facts;
    facts.type_description = "ODS spreadsheet";
    facts.access = ItemAccess { 0640, "alice", "staff" };
    // Seven lines: a description that differs from the MIME type adds a MIME line right after
    // Type, and access adds the permissions and owner lines at the end.
    auto lines = properties_sheet(file, facts).detail_lines;
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], translate_with("files-property-type", { { "type", "ODS spreadsheet" } }));
    EXPECT_EQ(lines[1], translate_with("files-property-mime", { { "mime", file.mime } }));
    EXPECT_EQ(lines[2], translate_with("files-property-location", { { "location", "/home/u" } }));
    EXPECT_EQ(
        lines[5], translate_with("files-property-permissions", { { "permissions", "rw-r-----" }, { "octal", "640" } }));
    EXPECT_EQ(lines[6], translate_with("files-property-owner", { { "owner", "alice" }, { "group", "staff" } }));

    // Without a name for the type, or one that only repeats it, the type
    // stays a single line; a folder is a folder whatever its type.
    for (std::optional<std::string> name : { std::optional<std::string> {}, std::optional<std::string>(file.mime) }) {
        facts.type_description = name;
        lines = properties_sheet(file, facts).detail_lines;
        EXPECT_EQ(lines[0], translate_with("files-property-type", { { "type", file.mime } }));
        EXPECT_EQ(lines[1], translate_with("files-property-location", { { "location", "/home/u" } }));
    }
    facts.type_description = "Folder of things";
    lines = properties_sheet(entry("/home/u/Projects", true), facts).detail_lines;
    EXPECT_EQ(lines[0], translate_with("files-property-type", { { "type", translate("files-a11y-folder") } }));
    EXPECT_EQ(lines[1], translate_with("files-property-location", { { "location", "/home/u" } }));
}

TEST(Properties, OpeningGathersTheTypeNameAndAccess)
{
    test_support::TempDir dir;
    auto path = dir.write("Budget.ods", "x");
    // 0604 gives group and others different bits, so rw----r-- checks that each bit is read from
    // the file on disk and placed correctly.
    std::filesystem::permissions(path, std::filesystem::perms(0604), std::filesystem::perm_options::replace);
    ExplorerState state;
    auto budget = entry(path.string(), false);
    budget.mime = "application/vnd.oasis.opendocument.spreadsheet";
    state.location.entries = { budget };
    state.selection.select_only(0);
    open_properties(state);
    ASSERT_TRUE(state.sheet);
    auto const& lines = state.sheet->detail_lines;
    // The expected description is looked up with the same locale and MIME functions, so the check
    // does not depend on one language.
    auto const languages = mime_comment_languages(files::i18n::current_locale());
    auto const name = mime_type_description(budget.mime, languages, shared_mime_folders());
    ASSERT_TRUE(name) << "the shared MIME database is not installed";
    EXPECT_EQ(lines[0], translate_with("files-property-type", { { "type", *name } }));
    EXPECT_EQ(lines[1], translate_with("files-property-mime", { { "mime", budget.mime } }));
    // The permissions line is searched for anywhere in the sheet rather than at a fixed index.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                  translate_with("files-property-permissions", { { "permissions", "rw----r--" }, { "octal", "604" } })),
        lines.end());
}
