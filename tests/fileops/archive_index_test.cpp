/*
 * Tests for recognising archive names, locating the archive part of a path, building an archive
 * index, and listing a folder inside an archive. Each test builds its archives in a fresh
 * temporary folder with ZipBuilder or write_tar. Some tests also use the system tar. The tests
 * cover how entry paths are normalised and refused, and that links are dropped. They also check
 * the declared-size and entry-count limits, and folders implied by deeper entries.
 */
#include "fileops/archive.h"
#include "fileops/archive_fixtures.h"
#include "support/temp_dir.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace files::fileops;
using archive_test::TarCompression;
using archive_test::TarKind;
using archive_test::ZipBuilder;

namespace {

// Adds "/" to folder entries so the expected vectors show each entry's kind as well as its path.
std::vector<std::string> index_paths(std::vector<ArchiveIndexEntry> const& index)
{
    std::vector<std::string> paths;
    for (auto const& entry : index)
        paths.push_back(entry.relative_path + (entry.is_folder ? "/" : ""));
    return paths;
}

// The cases show that matching ignores case and that a bare extension with no stem is refused. A
// name whose bytes are not valid UTF-8 and the empty name are refused too.
TEST(ArchiveNames, SupportedArchiveNames)
{
    struct Case {
        char const* name;
        bool supported;
    } const cases[] = {
        { "a.zip", true },
        { "A.ZIP", true },
        { "a.tar", true },
        { "a.tgz", true },
        { "a.tar.gz", true },
        { "a.TaR.Gz", true },
        { "dir/a.tar.gz", true },
        { "a.gz", false },
        { "a.tar.bz2", false },
        { "a.txt", false },
        { ".zip", false },
        { ".tar.gz", false },
        { "\xff.zip", false },
        { "", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_supported_archive(c.name), c.supported);
    }
}

TEST(ArchiveNames, LocationFindsTheNearestArchiveFile)
{
    test_support::TempDir temp;
    ZipBuilder().add_file("x/y.txt", "y").write(temp / "a.zip");
    temp.make_folder("folder.zip");

    // The archive path itself resolves with an empty inner path.
    auto self = archive_location(temp / "a.zip");
    ASSERT_TRUE(self);
    EXPECT_EQ(self->archive_path, temp / "a.zip");
    EXPECT_TRUE(self->inner_path.empty());

    // x/inner.tar is not a member of the archive. The location is found from the path alone, not
    // from what the archive holds.
    auto inside = archive_location(temp / "a.zip" / "x" / "inner.tar");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->archive_path, temp / "a.zip");
    EXPECT_EQ(inside->inner_path, std::filesystem::path("x/inner.tar"));

    // A folder with an archive name, and a path with no archive above it.
    EXPECT_FALSE(archive_location(temp / "folder.zip" / "x"));
    EXPECT_FALSE(archive_location(temp.path()));
}

// "./a/./b" should come out as "a/b" and "dir//c" as "dir/c". The symlink entry should vanish from
// the index.
TEST(ArchiveIndex, SanitisesPathsAndSkipsLinks)
{
    test_support::TempDir temp;
    ZipBuilder()
        .add_file("./a/./b", "b")
        .add_symlink("link", "/etc/passwd")
        .add_folder("dir/")
        .add_file("dir//c", "cc")
        .write(temp / "a.zip");
    auto zip = read_archive_index(temp / "a.zip");
    ASSERT_TRUE(zip) << zip.error().text();
    EXPECT_EQ(index_paths(*zip), (std::vector<std::string> { "a/b", "dir/", "dir/c" }));
    // Entry 2 is dir/c, whose two bytes "cc" give the declared size.
    EXPECT_EQ(zip->at(2).declared_size, 2u);

    archive_test::write_tar(temp / "a.tar.gz",
        { { "f", TarKind::File, "data" }, { "soft", TarKind::Symlink, "/etc" }, { "hard", TarKind::Hardlink, "f" },
            { "pipe", TarKind::Fifo, "" } },
        TarCompression::Gzip);
    auto tar = read_archive_index(temp / "a.tar.gz");
    ASSERT_TRUE(tar) << tar.error().text();
    // Symbolic and hard links are dropped, but the FIFO stays as a non-folder entry.
    EXPECT_EQ(index_paths(*tar), (std::vector<std::string> { "f", "pipe" }));
}

TEST(ArchiveIndex, RefusesHostilePaths)
{
    struct Case {
        char const* name;
        char const* error;
    } const cases[] = {
        { "../evil", "archive entry escapes its destination" },
        { "/etc/x", "archive entry escapes its destination" },
        { "a/../../x", "archive entry escapes its destination" },
        { "a/..", "archive entry escapes its destination" },
        { "", "empty archive entry" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir temp;
        // A valid entry comes first so the test shows that one bad name fails the whole index
        // rather than being skipped.
        ZipBuilder().add_file("fine", "x").add_file(c.name, "x").write(temp / "a.zip");
        auto index = read_archive_index(temp / "a.zip");
        ASSERT_FALSE(index);
        EXPECT_EQ(index.error().text(), c.error);
    }
}

// `tar -C dir .` begins with "./", the folder the archive was made from: it is
// the extraction folder itself, neither refused nor counted.
TEST(ArchiveIndex, TheArchiveRootIsSkipped)
{
    // Each spelling normalises to the archive root itself.
    for (char const* root : { "./", ".", "././/" }) {
        SCOPED_TRACE(root);
        test_support::TempDir temp;
        archive_test::write_tar(temp / "a.tgz",
            { { root, TarKind::Folder, "" }, { "./sub", TarKind::Folder, "" }, { "./sub/f", TarKind::File, "f" } },
            TarCompression::Gzip);
        ZipBuilder().add_folder(root).add_file("./sub/f", "f").write(temp / "a.zip");
        auto tar = read_archive_index(temp / "a.tgz");
        ASSERT_TRUE(tar) << tar.error().text();
        // The TAR holds an explicit "./sub" folder entry, so "sub/" is indexed. The ZIP has no
        // such entry, so only "sub/f" appears, and implied folders are not added to the index.
        EXPECT_EQ(index_paths(*tar), (std::vector<std::string> { "sub/", "sub/f" }));
        auto zip = read_archive_index(temp / "a.zip");
        ASSERT_TRUE(zip) << zip.error().text();
        EXPECT_EQ(index_paths(*zip), (std::vector<std::string> { "sub/f" }));
    }
}

TEST(ArchiveIndex, ArchivesOfTheTarToolAreReadAndExtracted)
{
    if (!archive_test::have_tool("tar"))
        GTEST_SKIP() << "tar is not installed";
    test_support::TempDir temp;
    temp.write("made/top.txt", "top");
    temp.write("made/sub/deep.txt", "deep");
    // Single quotes guard the temporary paths from the shell. The listing after && shows the order
    // the tar tool wrote the entries in.
    auto [status, output] = archive_test::run_command("tar -czf '" + (temp / "made.tgz").string() + "' -C '"
        + (temp / "made").string() + "' . 2>&1 && tar -tzf '" + (temp / "made.tgz").string() + "'");
    ASSERT_EQ(status, 0) << output;
    // Confirms the tool really wrote the "./" root entry that the index has to skip.
    ASSERT_TRUE(output.starts_with("./\n")) << output;
    auto listing = list_archive_folder(temp / "made.tgz", {});
    ASSERT_TRUE(listing) << listing.error().text();
    ASSERT_EQ(listing->size(), 2u);
    EXPECT_EQ(listing->at(0).name, "sub");
    EXPECT_EQ(listing->at(1).name, "top.txt");
    auto files = extract_archive(temp / "made.tgz", temp / "out");
    ASSERT_TRUE(files) << files.error().text();
    // The returned paths name extracted files only, not folders. They are sorted because no order
    // is asserted.
    std::sort(files->begin(), files->end());
    EXPECT_EQ(*files, (std::vector<std::string> { "sub/deep.txt", "top.txt" }));
    EXPECT_EQ(test_support::read_file(temp / "out/sub/deep.txt"), "deep");
}

TEST(ArchiveIndex, BackslashesAreSeparatorsBeforeTheRulesApply)
{
    test_support::TempDir temp;
    // "..\\evil" must be read as "../evil", so it is refused for escaping.
    ZipBuilder().add_file("..\\evil", "x").write(temp / "a.zip");
    auto index = read_archive_index(temp / "a.zip");
    ASSERT_FALSE(index);
    EXPECT_EQ(index.error().text(), "archive entry escapes its destination");
}

TEST(ArchiveIndex, DeclaredSizeLimit)
{
    // Four entries of 0xFFFFFFFE declared bytes plus a last one reach exactly
    // 16 GiB with 8 bytes, and pass it with 9; nothing is ever inflated.
    for (std::uint32_t last : { 8u, 9u }) {
        SCOPED_TRACE(last);
        test_support::TempDir temp;
        ZipBuilder zip;
        for (int i = 0; i < 4; ++i)
            zip.add_sized("big" + std::to_string(i), "tiny", 0xFFFFFFFEu);
        zip.add_sized("last", "tiny", last);
        zip.write(temp / "big.zip");
        auto index = read_archive_index(temp / "big.zip");
        if (last == 8) {
            ASSERT_TRUE(index) << index.error().text();
            EXPECT_EQ(index->size(), 5u);
        } else {
            ASSERT_FALSE(index);
            EXPECT_EQ(index.error().text(), "archive expands beyond the safety limit");
        }
    }
}

TEST(ArchiveIndex, EntryCountLimitIgnoresLinks)
{
    for (std::size_t count : { max_archive_entries, max_archive_entries + 1 }) {
        SCOPED_TRACE(count);
        test_support::TempDir temp;
        // All folder entries share the name "d/". The accepted case expects the index to keep all
        // of them, so duplicates count toward the limit.
        std::vector<archive_test::TarMember> members(count, { "d/", TarKind::Folder, "" });
        // Both links are extra members beyond count. The accepted case shows they are left out of
        // the count and the index.
        members.insert(members.begin() + 10, { "link", TarKind::Symlink, "d" });
        members.insert(members.begin() + 20, { "hard", TarKind::Hardlink, "d" });
        archive_test::write_tar(temp / "many.tgz", members, TarCompression::Gzip);
        auto index = read_archive_index(temp / "many.tgz");
        if (count == max_archive_entries) {
            ASSERT_TRUE(index) << index.error().text();
            EXPECT_EQ(index->size(), count);
        } else {
            ASSERT_FALSE(index);
            EXPECT_EQ(index.error().text(), "archive has too many entries");
        }
    }
}

// "docs" exists only through deeper entries. "x" is both a file entry and the parent of "x/y", and
// it is listed as a folder.
TEST(ArchiveListing, ImpliesFoldersFromDeeperEntries)
{
    test_support::TempDir temp;
    ZipBuilder()
        .add_file("docs/a/b.txt", "bbb")
        .add_file("docs/readme", "r")
        .add_file("top.txt", "12345")
        .add_folder("empty/")
        .add_file("x", "file first")
        .add_file("x/y", "then a child")
        .write(temp / "a.zip");
    auto archive = temp / "a.zip";

    auto root = list_archive_folder(archive, "");
    ASSERT_TRUE(root) << root.error().text();
    std::vector<std::tuple<std::string, bool, std::uint64_t>> seen;
    for (auto const& child : *root)
        seen.emplace_back(child.name, child.is_folder, child.size);
    // Children come sorted by name. Folders report size 0, and files report their declared size.
    EXPECT_EQ(seen,
        (std::vector<std::tuple<std::string, bool, std::uint64_t>> {
            { "docs", true, 0 }, { "empty", true, 0 }, { "top.txt", false, 5 }, { "x", true, 0 } }));
    EXPECT_EQ(root->front().path, archive / "docs");

    auto docs = list_archive_folder(archive, "docs");
    ASSERT_TRUE(docs) << docs.error().text();
    ASSERT_EQ(docs->size(), 2u);
    EXPECT_EQ(docs->at(0).name, "a");
    EXPECT_TRUE(docs->at(0).is_folder);
    EXPECT_EQ(docs->at(1).name, "readme");
    EXPECT_EQ(docs->at(1).path, archive / "docs" / "readme");

    auto empty = list_archive_folder(archive, "empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    auto file = list_archive_folder(archive, "top.txt");
    ASSERT_FALSE(file);
    EXPECT_TRUE(file.error().is_errno(ENOTDIR));
    // "doc" is only a prefix of "docs". It should not match, so it gives ENOENT.
    auto missing = list_archive_folder(archive, "doc");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_errno(ENOENT));
    auto escape = list_archive_folder(archive, "../x");
    ASSERT_FALSE(escape);
    EXPECT_EQ(escape.error().text(), "archive entry escapes its destination");
}

TEST(ArchiveListing, UnreadableArchiveIsAnError)
{
    test_support::TempDir temp;
    auto path = temp.write("broken.zip", "this is not a zip file at all");
    auto listing = list_archive_folder(path, "");
    ASSERT_FALSE(listing);
    // The text is libarchive's own message for data it cannot identify.
    EXPECT_EQ(listing.error().text(), "Unrecognized archive format");
}

}
