/*
 * Checks the directory listing: that each entry's kind, size, time and type come from that entry's
 * own status, how links are sorted by what they point to, and that failures carry the system's
 * error text and code. It also covers hiding names that start with a full stop, root containment
 * compared by path component, and replacement of ill-formed UTF-8 in display names.
 */
#include "model/display_name.h"
#include "model/listing.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::model {
namespace {

    using test_support::TempDir;

    // Returns the first entry with that name, or nullptr, so callers can ASSERT_NE before they
    // dereference it.
    Entry const* find(std::vector<Entry> const& entries, std::string const& name)
    {
        auto it = std::find_if(entries.begin(), entries.end(), [&](Entry const& e) { return e.name == name; });
        return it == entries.end() ? nullptr : &*it;
    }

    TEST(ListDirectory, DescribesEveryItemFromItsOwnStatus)
    {
        TempDir dir;
        dir.write("notes.txt", "hello");
        dir.make_folder("docs");
        // The first element sets the access time and the second the modification time; the entry
        // must report only the second.
        struct timespec const times[2] = { { 1000, 0 }, { 1700000000, 123456789 } };
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / "notes.txt").c_str(), times, 0), 0);

        auto entries = list_directory(dir.path(), WorkspaceMetadata::Skip);
        ASSERT_TRUE(entries.has_value()) << entries.error().text();
        ASSERT_EQ(entries->size(), 2U); // no "." or ".."

        Entry const* notes = find(*entries, "notes.txt");
        ASSERT_NE(notes, nullptr);
        EXPECT_FALSE(notes->is_dir);
        EXPECT_EQ(notes->size, 5U);
        EXPECT_EQ(notes->path, dir / "notes.txt");
        // text/plain follows from the .txt name; the folder below gets application/octet-stream.
        EXPECT_EQ(notes->mime, "text/plain");
        ASSERT_TRUE(notes->modified.has_value());
        EXPECT_EQ(notes->modified->unix_seconds, 1700000000);
        EXPECT_EQ(notes->modified->nanoseconds, 123456789U);
        // With WorkspaceMetadata::Skip no workspace attributes are read, so these stay empty.
        EXPECT_FALSE(notes->workspace().record_id.has_value());
        EXPECT_FALSE(notes->workspace().availability.has_value());

        Entry const* docs = find(*entries, "docs");
        ASSERT_NE(docs, nullptr);
        EXPECT_TRUE(docs->is_dir);
        EXPECT_EQ(docs->mime, "application/octet-stream");
    }

    TEST(ListDirectory, SymbolicLinkToAFolderIsAFileOfTheLinksOwnSize)
    {
        TempDir dir;
        dir.make_folder("target-folder");
        ASSERT_EQ(symlink("target-folder", (dir / "link").c_str()), 0);

        auto entries = list_directory(dir.path(), WorkspaceMetadata::Skip);
        ASSERT_TRUE(entries.has_value());
        Entry const* link = find(*entries, "link");
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->is_dir);
        // The size is that of the link itself, which is the length of its target text:
        // "target-folder" is 13 bytes.
        EXPECT_EQ(link->size, std::string("target-folder").size());
    }

    TEST(ListDirectory, LinksKnowTheirTargetsKindAndStayFiles)
    {
        TempDir dir;
        dir.make_folder("folder");
        dir.write("file.txt", "x");
        ASSERT_EQ(symlink("folder", (dir / "to-folder").c_str()), 0);
        ASSERT_EQ(symlink("file.txt", (dir / "to-file").c_str()), 0);
        ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
        ASSERT_EQ(symlink("loop-b", (dir / "loop-a").c_str()), 0);
        ASSERT_EQ(symlink("loop-a", (dir / "loop-b").c_str()), 0);
        // chain points to to-folder, which points to folder, so resolving it takes two steps.
        ASSERT_EQ(symlink("to-folder", (dir / "chain").c_str()), 0);

        struct Case {
            char const* name;
            LinkKind link;
            bool opens_as_folder;
        };
        Case const cases[] = {
            { "folder", LinkKind::None, true },
            { "file.txt", LinkKind::None, false },
            { "to-folder", LinkKind::ToFolder, true },
            { "to-file", LinkKind::ToOther, false },
            { "dangling", LinkKind::Broken, false },
            { "loop-a", LinkKind::Broken, false },
            { "chain", LinkKind::ToFolder, true },
        };
        // Both ways of reading a folder describe links alike.
        for (auto metadata : { WorkspaceMetadata::Skip, WorkspaceMetadata::Read }) {
            auto entries = list_directory(dir.path(), metadata);
            ASSERT_TRUE(entries.has_value());
            for (auto const& c : cases) {
                SCOPED_TRACE(c.name);
                Entry const* entry = find(*entries, c.name);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->link, c.link);
                EXPECT_EQ(entry->opens_as_folder(), c.opens_as_folder);
                // Only the real folder has is_dir set; a link that opens as a folder still stays a
                // file.
                EXPECT_EQ(entry->is_dir, std::string(c.name) == "folder");
            }
        }
    }

    TEST(ListDirectory, NonUtf8NameIsReplacedForDisplayButThePathKeepsTheBytes)
    {
        TempDir dir;
        std::string const raw = "caf\xE9.txt"; // Latin-1 e-acute
        dir.write(raw, "x");

        auto entries = list_directory(dir.path(), WorkspaceMetadata::Skip);
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 1U);
        Entry const& entry = entries->front();
        // The invalid byte shows as a replacement character, while the path below keeps the
        // original bytes.
        EXPECT_EQ(entry.name, "caf\xEF\xBF\xBD.txt");
        EXPECT_EQ(std::filesystem::path(entry.path).filename().native(), raw);
        EXPECT_EQ(entry.mime, "text/plain");
        struct stat status { };
        EXPECT_EQ(stat(entry.path.c_str(), &status), 0) << "the exact path must still reach the file";
    }

    TEST(ListDirectory, FailureCarriesTheOperatingSystemText)
    {
        TempDir dir;
        auto const plain_file = dir.write("plain", "");
        struct Case {
            char const* label;
            std::filesystem::path path;
            char const* text;
            int code;
        };
        Case const cases[] = {
            { "missing folder", dir / "missing", "No such file or directory", ENOENT },
            { "file used as a folder", plain_file, "Not a directory", ENOTDIR },
        };
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.label);
            auto entries = list_directory(test_case.path, WorkspaceMetadata::Skip);
            ASSERT_FALSE(entries.has_value());
            // The text is the system's own error message for that code.
            EXPECT_EQ(entries.error().text(), test_case.text);
            EXPECT_EQ(entries.error().code(), test_case.code);
        }
    }

    TEST(HideDotEntries, RemovesOnlyNamesStartingWithAFullStop)
    {
        TempDir dir;
        for (auto name : { ".profile", "profile.", "a.b", ".config" })
            dir.write(name, "");
        auto entries = list_directory(dir.path(), WorkspaceMetadata::Skip);
        ASSERT_TRUE(entries.has_value());
        hide_dot_entries(*entries);
        std::vector<std::string> names;
        for (auto const& entry : *entries)
            names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        // A dot anywhere after the first character keeps the name.
        EXPECT_EQ(names, (std::vector<std::string> { "a.b", "profile." }));
    }

    TEST(IsInsideRoots, ComparesComponentByComponent)
    {
        std::vector<std::filesystem::path> const roots = { "/srv/a", "/var/workspace/" };
        struct Case {
            char const* path;
            bool inside;
        };
        // Paths are compared by components, so /srv/ab is outside /srv/a. A doubled separator and
        // the root's trailing slash do not change the result.
        Case const cases[] = {
            { "/srv/a", true },
            { "/srv/a/", true },
            { "/srv/a/b/c", true },
            { "/srv//a/b", true },
            { "/srv/ab", false },
            { "/srv", false },
            { "/var/workspace", true },
            { "/var/workspace2/x", false },
            { "/", false },
        };
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.path);
            EXPECT_EQ(is_inside_roots(test_case.path, roots), test_case.inside);
        }
        // With no roots, no path is inside.
        EXPECT_FALSE(is_inside_roots("/srv/a", {}));
    }

    TEST(DisplayName, ReplacesEachMaximalIllFormedSubsequence)
    {
        struct Case {
            char const* label;
            std::string bytes;
            std::string shown;
        };
        std::string const fffd = "\xEF\xBF\xBD";
        // A valid but unfinished prefix becomes one replacement. Each byte that cannot start or
        // continue a sequence at its position becomes its own replacement, as the last three cases
        // show with two, three and four.
        Case const cases[] = {
            { "ascii", "plain.txt", "plain.txt" },
            { "valid multibyte", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5" },
            { "stray continuation", "a\x80z", "a" + fffd + "z" },
            { "truncated sequence is one replacement", "a\xE2\x82z", "a" + fffd + "z" },
            { "truncated at the end", "a\xF0\x9F\x98", "a" + fffd },
            { "overlong encoding", "\xC0\xAF", fffd + fffd },
            { "surrogate", "\xED\xA0\x80", fffd + fffd + fffd },
            { "above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd },
        };
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.label);
            EXPECT_EQ(display_name(test_case.bytes), test_case.shown);
        }
    }

}
}
