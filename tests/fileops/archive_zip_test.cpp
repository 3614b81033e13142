/*
 * Tests for create_zip, checked with read_zip_directory, our own extraction, and system tools when
 * they are installed. They cover which sources become entries, and the fixed date and modes. They
 * also cover non-UTF-8 names, cleanup and refusal on failure, and a working file that must not
 * follow a link. Other checks are ZIP64 for a file over 4 GiB and extraction of archives made by
 * zip, bsdtar and Python's tarfile.
 */
#include "fileops/archive.h"
#include "fileops/archive_fixtures.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace files::fileops;
using archive_test::TarCompression;
using archive_test::TarKind;

namespace {

// A tree with a nested folder, an empty folder, a link to a file, a link to
// a folder and a FIFO; only the files and folders belong in a ZIP.
std::filesystem::path make_docs(test_support::TempDir const& temp)
{
    // The 200'000 repeated bytes give deflate real work and compress well.
    temp.write("Docs/report.txt", "quarterly numbers");
    temp.write("Docs/nested/deep.bin", std::string(200'000, '\x7f'));
    temp.make_folder("Docs/empty");
    std::filesystem::create_symlink("report.txt", temp / "Docs/link-to-file");
    std::filesystem::create_symlink("nested", temp / "Docs/link-to-folder");
    // EXPECT rather than ASSERT, so a failed mkfifo still lets the rest of the test run.
    EXPECT_EQ(::mkfifo((temp / "Docs/pipe").c_str(), 0644), 0);
    return temp / "Docs";
}

std::vector<std::string> names_of(std::vector<archive_test::ZipDirectoryEntry> const& entries)
{
    std::vector<std::string> names;
    for (auto const& entry : entries)
        names.push_back(entry.name);
    // Sorted so comparisons do not depend on the order entries were written in.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CreateZip, WritesDeflateEntriesDatedNineteenEighty)
{
    test_support::TempDir temp;
    auto docs = make_docs(temp);
    auto single = temp.write("single.txt", "alone");
    std::filesystem::create_symlink("single.txt", temp / "link.txt");
    std::filesystem::permissions(
        temp / "Docs/report.txt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto target = temp / "out/Archive.zip";
    temp.make_folder("out");

    // link.txt is a link to a file given as a source, yet the expected names below leave it out.
    // The links and FIFO inside Docs are left out too.
    auto created = create_zip(target, { docs, single, temp / "link.txt" });
    ASSERT_TRUE(created) << created.error().text();

    auto entries = archive_test::read_zip_directory(target);
    EXPECT_EQ(names_of(entries),
        (std::vector<std::string> {
            "Docs/", "Docs/empty/", "Docs/nested/", "Docs/nested/deep.bin", "Docs/report.txt", "single.txt" }));
    // The folder's own entry is written before any of its contents.
    EXPECT_EQ(entries.front().name, "Docs/");
    for (auto const& entry : entries) {
        SCOPED_TRACE(entry.name);
        bool folder = entry.name.ends_with('/');
        if (!folder) {
            // Only files are checked for deflate; folder entries carry no data.
            EXPECT_EQ(entry.method, 8);
        }
        EXPECT_EQ(entry.dos_date, (0 << 9) | (1 << 5) | 1);
        EXPECT_EQ(entry.dos_time, 0);
        // Default modes, not the sources' own (report.txt is made 0600 below).
        EXPECT_EQ(entry.external_attributes >> 16, folder ? (S_IFDIR | 0755u) : (S_IFREG | 0644u));
    }
    // The output folder holds just the archive, so no working file is left behind on success.
    EXPECT_EQ(archive_test::tree_contents(temp / "out"),
        (std::vector<std::pair<std::string, std::string>> { { "Archive.zip", test_support::read_file(target) } }));

    // Back through our own reader, byte for byte.
    auto extracted = extract_archive(target, temp / "round");
    ASSERT_TRUE(extracted) << extracted.error().text();
    auto round = archive_test::tree_contents(temp / "round");
    EXPECT_EQ(round,
        (std::vector<std::pair<std::string, std::string>> { { "Docs", "/" }, { "Docs/empty", "/" },
            { "Docs/nested", "/" }, { "Docs/nested/deep.bin", std::string(200'000, '\x7f') },
            { "Docs/report.txt", "quarterly numbers" }, { "single.txt", "alone" } }));
}

TEST(CreateZip, FollowsALinkToAFolderGivenAsSource)
{
    test_support::TempDir temp;
    temp.write("real/inside.txt", "in");
    std::filesystem::create_symlink("real", temp / "alias");
    ASSERT_TRUE(create_zip(temp / "alias.zip", { temp / "alias" }));
    // Entries are named after the link, alias, not after the folder it points to.
    EXPECT_EQ(names_of(archive_test::read_zip_directory(temp / "alias.zip")),
        (std::vector<std::string> { "alias/", "alias/inside.txt" }));
}

TEST(CreateZip, NamesThatAreNotUtf8AreStoredWithReplacement)
{
    test_support::TempDir temp;
    // \xe9 is a single Latin-1 byte and not valid UTF-8. Each one should become U+FFFD in the
    // stored names.
    temp.write("Caf\xe9/r\xe9sum\xe9.txt", "cv");
    ASSERT_TRUE(create_zip(temp / "out.zip", { temp / "Caf\xe9" }));
    EXPECT_EQ(names_of(archive_test::read_zip_directory(temp / "out.zip")),
        (std::vector<std::string> { "Caf\uFFFD/", "Caf\uFFFD/r\uFFFDsum\uFFFD.txt" }));
}

TEST(CreateZip, FailureRemovesTheWorkingFile)
{
    test_support::TempDir temp;
    auto file = temp.write("file.txt", "x");
    auto missing = create_zip(temp / "Archive.zip", { file, temp / "missing" });
    ASSERT_FALSE(missing);
    // The error text combines the source path with the system's message for ENOENT.
    EXPECT_EQ(missing.error().text(), (temp / "missing").string() + ": No such file or directory");
    EXPECT_TRUE(missing.error().is_errno(ENOENT));

    auto nameless = create_zip(temp / "Archive.zip", { file, "/" });
    ASSERT_FALSE(nameless);
    EXPECT_EQ(nameless.error().text(), "path has no file name");

    // The target's parent folder does not exist, so creation fails with ENOENT.
    auto no_folder = create_zip(temp / "gone/Archive.zip", { file });
    ASSERT_FALSE(no_folder);
    EXPECT_TRUE(no_folder.error().is_errno(ENOENT));

    // The target appeared while the archive was written: it is not replaced.
    temp.write("Taken.zip", "precious");
    auto taken = create_zip(temp / "Taken.zip", { file });
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().text(), "the destination already exists");
    EXPECT_EQ(test_support::read_file(temp / "Taken.zip"), "precious");

    // The listing holds only the two files the test wrote, so no working file is left after any of
    // the failures. "Taken.zip" sorts first because uppercase letters come before lowercase.
    EXPECT_EQ(temp.listing(), (std::vector<std::string> { "Taken.zip", "file.txt" }));
}

TEST(CreateZip, WorkingFileIsNotFollowedThroughALink)
{
    test_support::TempDir temp;
    auto victim = temp.write("victim", "keep me");
    // Archive.zip.part is the working-file name this test expects. Opening it must fail with ELOOP
    // instead of writing through the link into victim.
    std::filesystem::create_symlink(victim, temp / "Archive.zip.part");
    auto created = create_zip(temp / "Archive.zip", { victim });
    ASSERT_FALSE(created);
    EXPECT_TRUE(created.error().is_errno(ELOOP)) << created.error().text();
    EXPECT_EQ(test_support::read_file(victim), "keep me");
}

TEST(CreateZip, ArchivesPassTheStandardTools)
{
    if (!archive_test::have_tool("unzip") || !archive_test::have_tool("bsdtar"))
        GTEST_SKIP() << "unzip or bsdtar is not installed";
    test_support::TempDir temp;
    auto docs = make_docs(temp);
    ASSERT_TRUE(create_zip(temp / "Docs.zip", { docs }));
    auto zip = temp / "Docs.zip";

    auto [unzip_status, unzip_output] = archive_test::run_command("unzip -t '" + zip.string() + "'");
    EXPECT_EQ(unzip_status, 0) << unzip_output;
    EXPECT_NE(unzip_output.find("No errors detected"), std::string::npos) << unzip_output;
    // Any unzip warning fails the test, not just a failing exit status.
    EXPECT_EQ(unzip_output.find("warning"), std::string::npos) << unzip_output;

    auto [extract_status, extract_output] = archive_test::run_command(
        "cd '" + temp.path().string() + "' && mkdir by-unzip && cd by-unzip && unzip -q ../Docs.zip");
    ASSERT_EQ(extract_status, 0) << extract_output;
    EXPECT_EQ(test_support::read_file(temp / "by-unzip/Docs/report.txt"), "quarterly numbers");

    auto [tar_status, tar_output] = archive_test::run_command("bsdtar -tf '" + zip.string() + "'");
    EXPECT_EQ(tar_status, 0) << tar_output;
    std::vector<std::string> listed;
    std::istringstream lines(tar_output);
    for (std::string line; std::getline(lines, line);)
        listed.push_back(line);
    std::sort(listed.begin(), listed.end());
    // bsdtar lists the same entries as read_zip_directory, without the links or the FIFO.
    EXPECT_EQ(listed,
        (std::vector<std::string> {
            "Docs/", "Docs/empty/", "Docs/nested/", "Docs/nested/deep.bin", "Docs/report.txt" }));
}

// A file beyond the 4 GiB of plain ZIP fields is written with ZIP64 fields,
// and the standard tool accepts the archive. The file is sparse, so only the
// compression costs time.
TEST(CreateZip, FilesOverFourGibibytesUseZip64)
{
    // Compressing and testing 4 GiB takes a minute or two of processor time.
    if (!std::getenv("KESU_LONG_TESTS"))
        GTEST_SKIP() << "set KESU_LONG_TESTS=1 to compress a file of over 4 GiB";
    if (!archive_test::have_tool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    test_support::TempDir temp;
    // 4 GiB plus 4097 is 4294971393 bytes, past the 32-bit size fields.
    std::uintmax_t const size = (std::uintmax_t { 4 } << 30) + 4097;
    {
        std::ofstream big(temp / "big.img", std::ios::binary);
        big << "start";
        // Writing "end" three bytes before size makes the file end exactly at size. The untouched
        // range between is a hole that reads as zeros.
        big.seekp(static_cast<std::streamoff>(size - 3));
        big << "end";
    }
    ASSERT_EQ(std::filesystem::file_size(temp / "big.img"), size);
    auto created = create_zip(temp / "big.zip", { temp / "big.img" });
    ASSERT_TRUE(created) << created.error().text();
    // The zeros compress so well that the archive stays under 64 MiB.
    EXPECT_LT(std::filesystem::file_size(temp / "big.zip"), std::uintmax_t { 64 } << 20);

    auto [status, output] = archive_test::run_command(
        "unzip -v '" + (temp / "big.zip").string() + "' && unzip -t '" + (temp / "big.zip").string() + "'");
    EXPECT_EQ(status, 0) << output;
    // unzip -v prints the full uncompressed size beside the method. That shows the size above 32
    // bits was recorded.
    EXPECT_NE(output.find(std::to_string(size) + "  Defl:N"), std::string::npos) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
}

TEST(CreateZip, ArchivesOfOtherToolsExtractIdentically)
{
    if (!archive_test::have_tool("zip") || !archive_test::have_tool("bsdtar"))
        GTEST_SKIP() << "zip or bsdtar is not installed";
    test_support::TempDir temp;
    temp.write("src/Tree/a.txt", "alpha");
    temp.write("src/Tree/sub/b.bin", std::string(100'000, 'b') + "end");
    temp.make_folder("src/Tree/empty");
    std::string source = (temp / "src").string();
    struct Tool {
        char const* archive;
        std::string command;
    } const tools[] = {
        { "by-zip.zip", "cd '" + source + "' && zip -qr -6 ../by-zip.zip Tree" },
        { "by-bsdtar.tar.gz", "cd '" + source + "' && bsdtar -czf ../by-bsdtar.tar.gz Tree" },
        { "by-bsdtar.zip", "cd '" + source + "' && bsdtar --format zip -cf ../by-bsdtar.zip Tree" },
        { "by-python.tar",
            "cd '" + source
                + "' && python3 -c \"import tarfile; t = tarfile.open('../by-python.tar', 'w'); t.add('Tree'); "
                  "t.close()\"" },
    };
    // The source tree holds only Tree, so each extraction must reproduce the same relative paths
    // and contents.
    auto expected = archive_test::tree_contents(temp / "src");
    for (auto const& tool : tools) {
        SCOPED_TRACE(tool.archive);
        auto [status, output] = archive_test::run_command(tool.command);
        ASSERT_EQ(status, 0) << output;
        auto destination = temp / (std::string(tool.archive) + ".out");
        // Each archive comes from a different tool and format, and all must extract to an
        // identical tree.
        auto files = extract_archive(temp / tool.archive, destination);
        ASSERT_TRUE(files) << files.error().text();
        EXPECT_EQ(archive_test::tree_contents(destination), expected);
    }
}

}
