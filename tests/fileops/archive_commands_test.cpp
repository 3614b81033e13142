/*
 * Tests the archive commands behind user actions: choosing base names, numbering free
 * destinations, and extracting or compressing a selection. Each command returns a notice, made of
 * a message id with named arguments, and whether anything was written, so results are compared
 * with what expected() builds. The naming helpers are checked on plain paths, and the rest run in
 * a temporary tree with ZIP files built by ZipBuilder.
 */
#include "fileops/archive_commands.h"
#include "fileops/archive_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace files::fileops;
using archive_test::ZipBuilder;

namespace {

// Builds the notice a command is expected to return.
Message expected(std::string id, std::vector<MessageArgument> arguments = {})
{
    return { std::move(id), std::move(arguments) };
}

TEST(ArchiveCommands, ExtractionBaseNames)
{
    // Only ".zip", ".tar" and ".tar.gz" endings count, matched by case, and they are taken off
    // repeatedly ("a.zip.tar.gz" gives "a"), though "a.tar.zip" keeps ".tar". ".tgz" and ".ZIP"
    // stay, and ".zip.zip" and a name that is not valid UTF-8 both give "Archive".
    struct Case {
        char const* archive;
        char const* base;
    } const cases[] = {
        { "/x/photos.zip", "photos" },
        { "/x/archive.tar.gz", "archive" },
        { "/x/archive.tgz", "archive.tgz" },
        { "/x/archive.tar", "archive" },
        { "/x/PHOTOS.ZIP", "PHOTOS.ZIP" },
        { "/x/a.tar.gz.gz", "a" },
        { "/x/a.zip.tar.gz", "a" },
        { "/x/a.tar.zip", "a.tar" },
        { "/x/.zip.zip", "Archive" },
        { "/x/\xff.zip", "Archive" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.archive);
        EXPECT_EQ(extraction_base_name(c.archive), c.base);
    }
}

TEST(ArchiveCommands, DestinationsAreNumberedPastAnythingPresent)
{
    test_support::TempDir temp;
    EXPECT_EQ(extraction_destination(temp.path(), "photos"), temp / "photos");
    temp.make_folder("photos");
    // The plain name is taken, so " 2" is appended.
    EXPECT_EQ(extraction_destination(temp.path(), "photos"), temp / "photos 2");
    temp.write("photos 2", "a file counts too");
    std::filesystem::create_symlink("nowhere", temp / "photos 3");
    // A file and a dangling link hold names just as a folder does, so numbering goes on to 4.
    EXPECT_EQ(extraction_destination(temp.path(), "photos"), temp / "photos 4");

    EXPECT_EQ(compression_target(temp.path(), "Docs"), temp / "Docs.zip");
    temp.write("Docs.zip", "");
    temp.write("Docs 2.zip", "");
    // For ZIP targets, the number goes before the extension.
    EXPECT_EQ(compression_target(temp.path(), "Docs"), temp / "Docs 3.zip");
}

TEST(ArchiveCommands, CompressionBaseNames)
{
    // For one item, a folder keeps its name, a file loses only its last extension, and a leading
    // dot is not an extension. A name that is not valid UTF-8, or more than one item, gives
    // "Archive".
    EXPECT_EQ(compression_base_name({ "/x/Docs" }), "Docs");
    EXPECT_EQ(compression_base_name({ "/x/report.txt" }), "report");
    EXPECT_EQ(compression_base_name({ "/x/archive.tar.gz" }), "archive.tar");
    EXPECT_EQ(compression_base_name({ "/x/.profile" }), ".profile");
    EXPECT_EQ(compression_base_name({ "/x/\xff.txt" }), "Archive");
    EXPECT_EQ(compression_base_name({ "/x/a", "/x/b" }), "Archive");
}

TEST(ArchiveCommands, ExtractSelectedArchives)
{
    test_support::TempDir temp;
    ZipBuilder().add_file("one.jpg", "1").add_file("two/two.jpg", "2").write(temp / "photos.zip");
    temp.make_folder("photos");
    auto corrupt = temp.write("broken.tar", std::string(1024, 'x'));
    auto notes = temp.write("notes.txt", "not an archive");

    // Only non-archives are selected, so the command asks for a selection and writes nothing.
    auto nothing = extract_selected_archives({ notes }, temp.path());
    EXPECT_EQ(nothing.notice, expected("files-archive-select"));
    EXPECT_FALSE(nothing.wrote);

    // photos.zip succeeds, notes.txt is skipped and broken.tar fails; wrote is true because
    // something was extracted.
    auto partly = extract_selected_archives({ temp / "photos.zip", notes, corrupt }, temp.path());
    EXPECT_TRUE(partly.wrote);
    auto const& both = partly.notice;
    ASSERT_EQ(both.id, "files-archive-extracted-partial");
    ASSERT_EQ(both.arguments.size(), 2u);
    // count is the number of files extracted, here the two entries of photos.zip, not the number
    // of archives.
    EXPECT_EQ(both.arguments[0], (MessageArgument { "count", std::int64_t { 2 } }));
    EXPECT_EQ(both.arguments[1].name, "failures");
    auto failures = std::get<std::string>(both.arguments[1].value);
    // Named by its file name, so that the reason still fits the status line.
    EXPECT_TRUE(failures.starts_with("broken.tar: ")) << failures;
    // A single failure leaves no "; " separator in the failure list.
    EXPECT_EQ(failures.find("; "), std::string::npos) << failures;
    // The existing photos folder pushed this extraction to "photos 2".
    EXPECT_EQ(test_support::read_file(temp / "photos 2/two/two.jpg"), "2");
    // The failed archive leaves no folder of its own.
    EXPECT_FALSE(std::filesystem::exists(temp / "broken"));

    EXPECT_FALSE(extract_selected_archives({ corrupt }, temp.path()).wrote);
    // The same archive given twice is extracted twice into fresh folders, and the counts add up to
    // 4.
    EXPECT_EQ(extract_selected_archives({ temp / "photos.zip", temp / "photos.zip" }, temp.path()).notice,
        expected("files-archive-extracted", { { "count", std::int64_t { 4 } } }));
    EXPECT_TRUE(std::filesystem::exists(temp / "photos 3"));
    EXPECT_TRUE(std::filesystem::exists(temp / "photos 4"));
}

TEST(ArchiveCommands, ExtractBrowsedArchive)
{
    test_support::TempDir temp;
    ZipBuilder().add_file("a/b", "b").write(temp / "a.zip");
    // A browsed archive is extracted beside itself into a folder named by its base name.
    EXPECT_TRUE(extract_browsed_archive(temp / "a.zip").wrote);
    EXPECT_EQ(test_support::read_file(temp / "a/a/b"), "b");
    EXPECT_EQ(extract_browsed_archive(temp / "a.zip").notice,
        expected("files-archive-extracted", { { "count", std::int64_t { 1 } } }));
    // The second extraction finds "a" taken and goes to "a 2".
    EXPECT_EQ(test_support::read_file(temp / "a 2/a/b"), "b");

    ZipBuilder().add_file("../x", "b").write(temp / "evil.zip");
    // An entry that climbs out of the destination fails the whole archive, and no evil folder is
    // made.
    auto evil = extract_browsed_archive(temp / "evil.zip");
    EXPECT_FALSE(evil.wrote);
    EXPECT_EQ(evil.notice,
        expected(
            "files-archive-extract-failed", { { "error", std::string("archive entry escapes its destination") } }));
    EXPECT_FALSE(std::filesystem::exists(temp / "evil"));
}

TEST(ArchiveCommands, CompressSelection)
{
    test_support::TempDir temp;
    auto docs = temp.write("Docs/a.txt", "a").parent_path();
    auto other = temp.write("other.txt", "o");

    // An empty selection writes nothing.
    auto none = compress_selection({}, temp.path());
    EXPECT_EQ(none.notice, expected("files-archive-select-compress"));
    EXPECT_FALSE(none.wrote);
    auto first = compress_selection({ docs }, temp.path());
    EXPECT_EQ(first.notice, expected("files-archive-created", { { "name", std::string("Docs.zip") } }));
    EXPECT_TRUE(first.wrote);
    // Repeating the compression numbers the new archive.
    EXPECT_EQ(compress_selection({ docs }, temp.path()).notice,
        expected("files-archive-created", { { "name", std::string("Docs 2.zip") } }));
    // Two items are packed as Archive.zip.
    EXPECT_EQ(compress_selection({ docs, other }, temp.path()).notice,
        expected("files-archive-created", { { "name", std::string("Archive.zip") } }));

    // A missing item fails the whole archive, and the error names its full path and the system
    // message.
    auto failed = compress_selection({ other, temp / "vanished" }, temp.path());
    EXPECT_FALSE(failed.wrote);
    EXPECT_EQ(failed.notice,
        expected("files-archive-create-failed",
            { { "error", (temp / "vanished").string() + ": No such file or directory" } }));
    // No partial archive from the failed run remains.
    EXPECT_EQ(temp.listing(),
        (std::vector<std::string> { "Archive.zip", "Docs", "Docs 2.zip", "Docs.zip", "Docs/a.txt", "other.txt" }));
}

}
