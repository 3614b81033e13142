/*
 * Checks that a folder's digest changes with each change a listing would show, including hidden
 * files, modes, modification times, workspace attributes and link targets, and that reading twice
 * gives the same value. The digest must also match what a full directory read carries, with and
 * without workspace metadata. A stop requested before the call must end both reads with ECANCELED,
 * and a missing folder must give ENOENT.
 */
#include "model/folder_digest.h"
#include "model/listing.h"
#include "support/temp_dir.h"
#include "xattr_support.h"

#include <cerrno>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace files::model;

namespace {

FolderDigest digest_of(fs::path const& folder)
{
    // A failed read is reported and then stands in as an empty digest, so the test continues and
    // reports the comparison too.
    auto digest = folder_digest(folder);
    EXPECT_TRUE(digest.has_value());
    return digest.value_or(FolderDigest {});
}

// Holds a regular file, a hidden file, a folder and a link. The link's target lives in a separate
// temporary folder, so that target can be removed without touching the folder being digested.
struct Folder {
    test_support::TempDir dir;
    test_support::TempDir outside;
    Folder()
    {
        dir.write("report.txt", "twelve bytes");
        dir.write(".hidden", "h");
        dir.make_folder("photos");
        fs::create_symlink(outside.write("target.txt", ""), dir / "link");
    }
};

}

// Every change a listing would show moves the digest; nothing else does.
TEST(FolderDigest, MovesWithEveryChangeAListingShows)
{
    struct Case {
        char const* change;
        std::function<void(test_support::TempDir const&)> apply;
        // When true, the change is applied to the outside folder, so the digest must notice a link
        // that now leads nowhere although nothing inside the folder changed.
        bool outside { false };
    };
    Case const cases[] = {
        { "a new file", [](auto const& d) { d.write("new.txt", ""); } },
        { "a new hidden file", [](auto const& d) { d.write(".new", ""); } },
        { "a removed file", [](auto const& d) { fs::remove(d / "report.txt"); } },
        { "a renamed file", [](auto const& d) { fs::rename(d / "report.txt", d / "Report.txt"); } },
        { "same size, new content", [](auto const& d) { d.write("report.txt", "TWELVE BYTES"); } },
        { "a new size", [](auto const& d) { d.write("report.txt", "longer than twelve"); } },
        { "a new modification time",
            [](auto const& d) {
                // Moves the folder's time back by one hour, so the new time cannot equal the time
                // the folder already had.
                fs::last_write_time(d / "photos", fs::last_write_time(d / "photos") - std::chrono::hours(1));
            } },
        { "a new mode", [](auto const& d) { fs::permissions(d / "report.txt", fs::perms::owner_read); } },
        { "a workspace attribute",
            [](auto const& d) {
                files::model::testing::set_attribute((d / "report.txt").string(), "user.kesu.sync", "{}");
            } },
        { "a link whose target went", [](auto const& o) { fs::remove(o / "target.txt"); }, true },
        { "a file replaced by a folder",
            [](auto const& d) {
                fs::remove(d / "report.txt");
                // The name stays the same and only the kind of entry changes.
                fs::create_directory(d / "report.txt");
            } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case starts from a fresh folder, so changes do not pile up across cases.
        Folder f;
        auto const before = digest_of(f.dir.path());
        EXPECT_EQ(digest_of(f.dir.path()), before) << "reading twice must agree";
        c.apply(c.outside ? f.outside : f.dir);
        EXPECT_NE(digest_of(f.dir.path()), before);
    }
}

// The listing carries the same digest that the status-only read computes,
// with and without workspace attributes, so a re-read can compare the two.
TEST(FolderDigest, ListingAndStatusOnlyReadAgree)
{
    Folder f;
    // The 600 files are 0 to 6 bytes long (i % 7), which is enough to need a large directory read.
    for (int i = 0; i < 600; ++i)
        f.dir.write("item " + std::to_string(i), std::string(static_cast<std::size_t>(i % 7), 'x'));
    auto const digest = digest_of(f.dir.path());
    for (auto metadata : { WorkspaceMetadata::Skip, WorkspaceMetadata::Read }) {
        auto listing = read_directory(f.dir.path(), metadata);
        ASSERT_TRUE(listing.has_value());
        // 600 new files plus the fixture's report.txt, .hidden, photos and link give 604 entries;
        // hidden entries and links are counted.
        EXPECT_EQ(listing->entries.size(), 604u);
        EXPECT_EQ(listing->digest, digest);
    }
}

TEST(FolderDigest, StopsWhenAskedAndFailsOnAMissingFolder)
{
    Folder f;
    for (int i = 0; i < 1000; ++i)
        f.dir.write("item " + std::to_string(i), "");
    std::stop_source stop;
    // Stop is requested before any call, so cancellation is certain whatever the folder's size.
    stop.request_stop();
    auto digest = folder_digest(f.dir.path(), stop.get_token());
    ASSERT_FALSE(digest.has_value());
    EXPECT_EQ(digest.error().code(), ECANCELED);
    for (auto metadata : { WorkspaceMetadata::Skip, WorkspaceMetadata::Read }) {
        auto listing = read_directory(f.dir.path(), metadata, stop.get_token());
        ASSERT_FALSE(listing.has_value());
        EXPECT_EQ(listing.error().code(), ECANCELED);
    }

    auto missing = folder_digest(f.dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code(), ENOENT);
}
