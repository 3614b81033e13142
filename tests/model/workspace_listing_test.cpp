/*
 * Checks how directory listing fills each entry's workspace fields from extended attributes, and
 * then checks the attribute read and write helpers on their own. The listing tests write
 * attributes with set_attribute and then call list_location with a list of roots, or
 * list_directory with WorkspaceMetadata::Read or Skip. They look entries up by name through
 * entry_named. Together they cover root scoping, the subset of fields a folder gets, rejection of
 * bad values while the entry is kept, re-reads after a value changes, large folders whose order
 * must match a plain listing, and symbolic links not being followed.
 */
#include "model/attribute_names.h"
#include "model/attributes.h"
#include "model/listing.h"
#include "model/workspace_metadata.h"
#include "workspace_fixtures.h"
#include "xattr_support.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace files::model {
namespace {

    using namespace testing;
    using test_support::TempDir;

    // Sixteen raw bytes written as a record id. The explicit length keeps every byte whatever its
    // value; FillsTheWorkspaceFieldsOnlyInsideARoot expects the decoded id's text form to equal
    // record_text.
    std::string const raw_record_id("\x8d\x1e\x7a\x52\x3c\x4b\x4e\x0f\x9a\x61\x2b\x7c\x5d\x8e\x9f\x10", 16);

    // Writes all seven workspace attributes on one path. The sync value keeps a trailing newline
    // and is still expected to decode as Projected, whereas "Projected" with a capital letter is
    // rejected in BadAttributesLeaveFieldsAbsentAndKeepTheEntry.
    void set_all_seven(std::string const& path)
    {
        set_attribute(path, attribute::sync, "projected\n");
        // Thirty-two bytes of 0x05, which the first test compares against a ContentHash filled
        // with 5.
        set_attribute(path, attribute::content_hash, std::string(32, '\x05'));
        set_attribute(path, attribute::record_id, raw_record_id);
        set_attribute(path, attribute::availability, availability_document().dump());
        set_attribute(path, attribute::share, share_document(1).dump());
        set_attribute(path, attribute::history, history_document().dump());
        set_attribute(path, attribute::metadata, metadata_document().dump());
    }

    // Returns the first entry whose name matches. Throwing when there is none turns a missing
    // entry into a test failure instead of a dereference of end().
    Entry const& entry_named(std::vector<Entry> const& entries, std::string const& name)
    {
        auto it = std::find_if(entries.begin(), entries.end(), [&](Entry const& e) { return e.name == name; });
        if (it == entries.end())
            throw std::runtime_error("no entry " + name);
        return *it;
    }

    // ext4 keeps only about 4 KiB of attributes per file, so the share and
    // history fixtures go to separate files.
    TEST(WorkspaceListing, FillsTheWorkspaceFieldsOnlyInsideARoot)
    {
        auto dir = temp_dir_for_large_attributes();
        auto const file = dir->write("clip.mp4", "data");
        set_all_seven(file);
        std::vector<std::filesystem::path> const roots = { dir->path() };

        // The listed directory is itself one of the roots, so every workspace field should be
        // decoded.
        auto inside = list_location(dir->path(), roots);
        ASSERT_TRUE(inside.has_value());
        Entry const& clip = entry_named(*inside, "clip.mp4");
        EXPECT_EQ(clip.workspace().sync, SyncState::Projected);
        // Built to match the bytes written by set_all_seven: every element is 5.
        ContentHash expected_hash {};
        expected_hash.fill(5);
        EXPECT_EQ(clip.workspace().content_hash, expected_hash);
        ASSERT_TRUE(clip.workspace().record_id.has_value());
        EXPECT_EQ(clip.workspace().record_id->to_text(), record_text);
        EXPECT_TRUE(clip.workspace().availability.has_value());
        EXPECT_TRUE(clip.workspace().share.has_value());
        EXPECT_TRUE(clip.workspace().history.has_value());
        ASSERT_TRUE(clip.workspace().metadata.has_value());
        EXPECT_EQ(clip.workspace().metadata->properties.codec, "h264");

        // With no roots, the same file and the same attributes must yield no workspace field at
        // all.
        auto outside = list_location(dir->path(), {});
        ASSERT_TRUE(outside.has_value());
        Entry const& plain = entry_named(*outside, "clip.mp4");
        // Each optional converts to whether it holds a value, so the whole expression is false
        // only when all seven fields are absent.
        EXPECT_FALSE(plain.workspace().sync || plain.workspace().content_hash || plain.workspace().record_id
            || plain.workspace().availability || plain.workspace().share || plain.workspace().history
            || plain.workspace().metadata);
    }

    TEST(WorkspaceListing, FoldersSkipTheFileOnlyFields)
    {
        auto dir = temp_dir_for_large_attributes();
        auto const folder = dir->make_folder("album");
        // A folder gets all seven attributes, so any field missing afterwards was left out on
        // purpose, not for lack of a value.
        set_all_seven(folder);

        // WorkspaceMetadata::Read asks for the workspace fields without passing any roots.
        auto entries = list_directory(dir->path(), WorkspaceMetadata::Read);
        ASSERT_TRUE(entries.has_value());
        Entry const& album = entry_named(*entries, "album");
        EXPECT_TRUE(album.is_dir);
        // sync, content_hash and metadata stay empty for a folder; record_id, availability, share
        // and history are still read.
        EXPECT_FALSE(album.workspace().sync.has_value());
        EXPECT_FALSE(album.workspace().content_hash.has_value());
        EXPECT_FALSE(album.workspace().metadata.has_value());
        EXPECT_TRUE(album.workspace().record_id.has_value());
        EXPECT_TRUE(album.workspace().availability.has_value());
        EXPECT_TRUE(album.workspace().share.has_value());
        EXPECT_TRUE(album.workspace().history.has_value());
    }

    TEST(WorkspaceListing, BadAttributesLeaveFieldsAbsentAndKeepTheEntry)
    {
        auto dir = temp_dir_for_large_attributes();
        auto const file = dir->write("broken.txt", "x");
        // Wrong letter case, so this sync value does not decode.
        set_attribute(file, attribute::sync, "Projected");
        // Seventeen bytes, one more than a record id holds, so it is rejected.
        set_attribute(file, attribute::record_id, std::string(17, '\x01'));
        // JSON with no closing brace, so it does not parse.
        set_attribute(file, attribute::availability, "{\"schema_version\":1");
        // 64 KiB, the most an attribute can hold: rejected by its size alone.
        std::string huge = share_document(1).dump();
        // Padding with spaces keeps the text valid JSON. Rejection can then rest only on the
        // 65536-byte length.
        huge.resize(65536, ' ');
        set_attribute(file, attribute::share, huge);
        // An empty history value counts as absent.
        set_attribute(file, attribute::history, "");

        auto entries = list_directory(dir->path(), WorkspaceMetadata::Read);
        ASSERT_TRUE(entries.has_value());
        // A file with five bad attributes is still listed, once, with its ordinary size of one
        // byte from "x".
        ASSERT_EQ(entries->size(), 1U);
        Entry const& broken = entries->front();
        EXPECT_EQ(broken.size, 1U);
        EXPECT_FALSE(broken.workspace().sync || broken.workspace().record_id || broken.workspace().availability
            || broken.workspace().share || broken.workspace().history);
    }

    // Decoded records are remembered between re-reads; a changed value must
    // still be decoded afresh, and a value once rejected must not stay rejected
    // after the file system fixes it.
    TEST(WorkspaceListing, ReReadSeesChangedAttributeValues)
    {
        // A plain TempDir is enough here because only one small attribute is written.
        TempDir dir;
        auto const file = dir.write("doc.txt", "x");
        auto const pinned = availability_document();
        // A copy of the pinned document whose policy alone is changed to automatic.
        auto unpinned = pinned;
        unpinned["policy"] = "automatic";
        // Rewrites the attribute, lists again and reports the decoded policy. It returns nullopt
        // when the listing fails, is empty, or has no availability.
        auto policy_after = [&](std::string const& value) -> std::optional<AvailabilityPolicy> {
            set_attribute(file, attribute::availability, value);
            auto entries = list_directory(dir.path(), WorkspaceMetadata::Read);
            if (!entries || entries->empty() || !entries->front().workspace().availability)
                return std::nullopt;
            return entries->front().workspace().availability->policy;
        };
        // The sequence pinned, automatic, pinned shows that a changed value is decoded again
        // rather than served from the remembered record.
        EXPECT_EQ(policy_after(pinned.dump()), AvailabilityPolicy::Pinned);
        EXPECT_EQ(policy_after(unpinned.dump()), AvailabilityPolicy::Automatic);
        EXPECT_EQ(policy_after(pinned.dump()), AvailabilityPolicy::Pinned);
        // The broken value gives no availability. The next write of a valid value must be decoded,
        // not left rejected.
        EXPECT_EQ(policy_after("{broken"), std::nullopt);
        EXPECT_EQ(policy_after(unpinned.dump()), AvailabilityPolicy::Automatic);
    }

    // A large folder is read by several threads; every entry must still get
    // its own status and attributes, in enumeration order.
    TEST(WorkspaceListing, LargeFolderGivesEveryEntryItsOwnFields)
    {
        auto dir = temp_dir_for_large_attributes();
        // With folders at every fiftieth index, 1500 entries give 30 folders and 1470 files.
        constexpr int count = 1500;
        // Makes a distinct id per index by writing i into the last twelve digits. For example, 7
        // becomes 00000000-0000-4000-8000-000000000007. The buffer holds the 36 characters plus
        // the terminating NUL.
        auto record_of = [](int i) {
            char text[37];
            std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", i);
            return *collab::Uuid::parse(text);
        };
        for (int i = 0; i < count; ++i) {
            std::string const name = "f" + std::to_string(i);
            // Indices 0, 50, 100 and so on become folders. Every other index is a file of i bytes,
            // so sizes differ between entries.
            std::string const path = i % 50 == 0
                ? dir->make_folder(name).native()
                : dir->write(name, std::string(static_cast<std::size_t>(i), 'x')).native();
            auto const id = record_of(i);
            // The record id attribute holds the id's raw bytes, not its text.
            set_attribute(path, attribute::record_id, std::string(id.bytes.begin(), id.bytes.end()));
            auto availability = availability_document();
            availability["record_id"] = id.to_text();
            // Every third file shares its value with others, so shared
            // records are handed out too.
            if (i % 3 == 0)
                availability["record_id"] = record_text;
            set_attribute(path, attribute::availability, availability.dump());
            // Sync is set only on files: odd indices get local and even ones projected. For
            // example f51 is local, f52 is projected, and f50 is a folder with no sync.
            if (i % 50 != 0)
                set_attribute(path, attribute::sync, i % 2 ? "local" : "projected");
        }

        // The Skip listing is the reference for order, size and modification time that the Read
        // listing must match entry by entry.
        auto plain = list_directory(dir->path(), WorkspaceMetadata::Skip);
        auto read = list_directory(dir->path(), WorkspaceMetadata::Read);
        ASSERT_TRUE(plain && read);
        ASSERT_EQ(read->size(), static_cast<std::size_t>(count));
        ASSERT_EQ(plain->size(), read->size());
        for (std::size_t i = 0; i < read->size(); ++i) {
            Entry const& entry = (*read)[i];
            SCOPED_TRACE(entry.name);
            // Equal paths at each index show that reading attributes with several threads did not
            // reorder the entries.
            ASSERT_EQ(entry.path, (*plain)[i].path) << "enumeration order is kept";
            // Recovers the index from the name: "f123" gives 123.
            int const n = std::stoi(entry.name.substr(1));
            EXPECT_EQ(entry.is_dir, n % 50 == 0);
            EXPECT_EQ(entry.size, (*plain)[i].size);
            EXPECT_EQ(entry.modified, (*plain)[i].modified);
            ASSERT_TRUE(entry.workspace().record_id.has_value());
            EXPECT_EQ(*entry.workspace().record_id, record_of(n));
            ASSERT_TRUE(entry.workspace().availability.has_value());
            // Indices divisible by three were written with the shared record_text, so f0 and f3
            // expect it, while f1 expects its own id.
            EXPECT_EQ(
                entry.workspace().availability->record_id.to_text(), n % 3 == 0 ? record_text : record_of(n).to_text());
            // Folders were never given a sync attribute. Files expect the state matching their
            // index parity.
            if (entry.is_dir) {
                EXPECT_FALSE(entry.workspace().sync.has_value());
            } else {
                EXPECT_EQ(entry.workspace().sync, n % 2 ? SyncState::Local : SyncState::Projected);
            }
        }
    }

    TEST(WorkspaceListing, SymbolicLinkReportsItsOwnAttributesNotItsTargets)
    {
        TempDir dir;
        auto const target = dir.write("target.txt", "x");
        set_attribute(target, attribute::record_id, raw_record_id);
        set_attribute(target, attribute::sync, "local");
        // The link's target is relative to the directory; zero means symlink succeeded.
        ASSERT_EQ(symlink("target.txt", (dir / "link").c_str()), 0);

        auto entries = list_directory(dir.path(), WorkspaceMetadata::Read);
        ASSERT_TRUE(entries.has_value());
        // The target's own attributes are still read, so the link's empty fields come from not
        // following it.
        EXPECT_TRUE(entry_named(*entries, "target.txt").workspace().record_id.has_value());
        Entry const& link = entry_named(*entries, "link");
        EXPECT_FALSE(link.workspace().record_id.has_value());
        EXPECT_FALSE(link.workspace().sync.has_value());
        // Reading the attribute directly through the link's path also finds nothing, so
        // read_attribute does not follow the link either.
        EXPECT_FALSE(read_attribute(link.path, attribute::record_id).has_value());
    }

    TEST(Attributes, ReadWriteAndBoundsOnPathsAndDescriptors)
    {
        TempDir dir;
        auto const file = dir.write("f", "");
        ASSERT_TRUE(write_attribute(file, attribute::pin, "pinned").has_value());
        EXPECT_EQ(read_attribute(file, attribute::pin), "pinned");
        EXPECT_TRUE(has_attribute(file, attribute::pin));
        EXPECT_FALSE(has_attribute(file, attribute::share));
        // The bound includes the value's length: "pinned" has six bytes, so a bound of 5 returns
        // nothing and 6 returns the value.
        EXPECT_FALSE(read_attribute(file, attribute::pin, 5).has_value()) << "a value over the bound is not returned";
        EXPECT_EQ(read_attribute(file, attribute::pin, 6), "pinned");

        // A value written through a descriptor must be visible through the path once the
        // descriptor is closed.
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(write_attribute(fd, attribute::availability_control, "{}").has_value());
        EXPECT_EQ(read_attribute(fd, attribute::availability_control), "{}");
        close(fd);
        EXPECT_EQ(read_attribute(file, attribute::availability_control), "{}");

        // Writing to a path that does not exist fails and reports errno ENOENT together with its
        // system message.
        auto failed = write_attribute(dir / "missing", attribute::pin, "pinned");
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().code(), ENOENT);
        EXPECT_EQ(failed.error().text(), "No such file or directory");
    }

    // A thumbnail is returned only when the attribute exists and is not empty. An empty value and
    // a missing attribute both give nullopt.
    TEST(Attributes, ThumbnailIsAnyNonEmptyValue)
    {
        TempDir dir;
        auto const with_thumb = dir.write("a.jpg", "");
        auto const empty_thumb = dir.write("b.jpg", "");
        // The explicit length of 6 keeps every byte of the literal in the stored value.
        set_attribute(with_thumb, attribute::thumbnail, std::string("\x89PNG\r\n", 6));
        set_attribute(empty_thumb, attribute::thumbnail, "");
        EXPECT_EQ(read_thumbnail(with_thumb), std::string("\x89PNG\r\n", 6));
        EXPECT_FALSE(read_thumbnail(empty_thumb).has_value());
        EXPECT_FALSE(read_thumbnail(dir.write("c.jpg", "")).has_value());
    }

}
}
