/*
 * Tests extract_archive and read_archive_index on ZIP, TAR and gzip-compressed TAR files built by
 * the archive fixtures. Extraction writes into a fresh destination and returns the relative paths
 * of the regular files it created. On failure it returns an error text, and the tests check that
 * no partial output is left. The cases cover matching trees across formats, hostile, damaged,
 * oversized and link-bearing archives, names under changing locales, and how the destination and
 * its temporary folder are chosen.
 */
#include "fileops/archive.h"
#include "fileops/archive_fixtures.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <clocale>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace files::fileops;
using archive_test::TarCompression;
using archive_test::TarKind;
using archive_test::TarMember;
using archive_test::ZipBuilder;
using archive_test::ZipMember;
using Tree = std::vector<std::pair<std::string, std::string>>;

namespace {

// Returns a sorted copy, because the order in which files are returned is not checked here.
std::vector<std::string> sorted(std::vector<std::string> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// Gives the permission bits of the path itself, without following links; a failed lstat is
// reported as a test failure.
mode_t mode_of(std::filesystem::path const& path)
{
    struct stat status { };
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once, changing
// process-wide state for a moment.
mode_t current_umask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(ArchiveExtract, ZipAndTarGiveTheSameTree)
{
    // tree_contents lists folders with "/" and files with their content, sorted by path. a, x and
    // x/y exist only as parents of files.
    Tree const expected { { "a", "/" }, { "a/b", "bee" }, { "empty", "/" }, { "top", "" }, { "x", "/" }, { "x/y", "/" },
        { "x/y/z.txt", std::string(300'000, 'z') } };
    test_support::TempDir temp;
    // The ZIP has no entries for the parent folders a, x and x/y, and "./a/./b" must come out as
    // a/b.
    ZipBuilder()
        .add_file("./a/./b", "bee")
        .add_folder("empty/")
        .add_file("top", "")
        .add_file("x/y/z.txt", std::string(300'000, 'z'))
        .write(temp / "t.zip");
    // The TAR names the empty folder without a trailing slash and likewise has no parent entries.
    std::vector<TarMember> members { { "./a/./b", TarKind::File, "bee" }, { "empty", TarKind::Folder, "" },
        { "top", TarKind::File, "" }, { "x/y/z.txt", TarKind::File, std::string(300'000, 'z') } };
    archive_test::write_tar(temp / "t.tar", members, TarCompression::None);
    archive_test::write_tar(temp / "t.tgz", members, TarCompression::Gzip);

    for (char const* name : { "t.zip", "t.tar", "t.tgz" }) {
        SCOPED_TRACE(name);
        auto destination = temp / (std::string(name) + ".out");
        auto files = extract_archive(temp / name, destination);
        ASSERT_TRUE(files) << files.error().text();
        // Only regular files are returned; folders, even empty ones, are not.
        EXPECT_EQ(sorted(*files), (std::vector<std::string> { "a/b", "top", "x/y/z.txt" }));
        EXPECT_EQ(archive_test::tree_contents(destination), expected);
        // Stored modes are not applied.
        EXPECT_EQ(mode_of(destination / "a/b"), 0666 & ~current_umask());
        // With a umask of 022, for example, a file gets 0644 and a folder 0755.
        EXPECT_EQ(mode_of(destination / "x/y"), 0777 & ~current_umask());
    }
}

ZipMember damaged(std::string name, bool deflate)
{
    // 5000 bytes of data flagged with a wrong CRC, either stored or deflated.
    auto entry = archive_test::member(std::move(name), std::string(5000, 'd'));
    entry.deflate = deflate;
    entry.wrong_crc = true;
    return entry;
}

struct HostileCase {
    char const* label;
    ZipBuilder zip;
    char const* error;
};

TEST(ArchiveExtract, HostileZipLeavesNothingBehind)
{
    // 4 << 20 is 4,194,304 zero bytes, declared as only 1024 below.
    std::string bomb(4 << 20, '\0');
    // Each case pairs an archive with the exact error text. Cases that start with a valid "ok"
    // entry show that files already written are removed when a later entry fails. In the honest
    // bomb, four folder entries declaring 0xFFFFFFFE bytes each add up to nearly 16 GiB.
    std::vector<HostileCase> const cases {
        { "dot-dot", ZipBuilder().add_file("ok", "1").add_file("../evil", "x"),
            "archive entry escapes its destination" },
        { "absolute", ZipBuilder().add_file("ok", "1").add_file("/etc/x", "x"),
            "archive entry escapes its destination" },
        { "nested escape", ZipBuilder().add_file("a/b/../../../x", "x"), "archive entry escapes its destination" },
        { "short entry", ZipBuilder().add_sized("short", "only five", 100u), "truncated ZIP entry" },
        { "short stored entry", ZipBuilder().add_sized("short", "only five", 100u, false), "truncated ZIP entry" },
        // Damaged data never passes for the entry, whatever comes before it.
        { "wrong CRC deflated", ZipBuilder().add_file("ok", "1").add(damaged("docs/bad.txt", true)),
            "corrupt ZIP entry: docs/bad.txt" },
        { "wrong CRC stored", ZipBuilder().add_file("ok", "1").add(damaged("docs/bad.txt", false)),
            "corrupt ZIP entry: docs/bad.txt" },
        // A bomb whose header admits to a few bytes: never more than those are written.
        { "lying bomb", ZipBuilder().add_sized("bomb", bomb, 1024u), "ZIP entry is larger than its declared size" },
        { "duplicate", ZipBuilder().add_file("d/f", "1").add_file("d/f", "2"), "d/f: File exists" },
        { "file then folder", ZipBuilder().add_file("f", "1").add_folder("f/"), "f: Not a directory" },
        // Declared sizes count even on folder entries, so the limit is
        // reached before any data would be inflated.
        { "honest bomb",
            ZipBuilder()
                .add_sized("b1/", "", 0xFFFFFFFEu, false)
                .add_sized("b2/", "", 0xFFFFFFFEu, false)
                .add_sized("b3/", "", 0xFFFFFFFEu, false)
                .add_sized("b4/", "", 0xFFFFFFFEu, false)
                .add_sized("b5", "x", 9u),
            "archive expands beyond the safety limit" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // Uses a fresh tree for each case, so the listing shows only what this case left.
        test_support::TempDir temp;
        c.zip.write(temp / "evil.zip");
        auto files = extract_archive(temp / "evil.zip", temp / "out");
        ASSERT_FALSE(files);
        EXPECT_EQ(files.error().text(), c.error);
        // Only the archive remains: no destination and no temporary folder.
        EXPECT_EQ(temp.listing(), (std::vector<std::string> { "evil.zip" }));
    }
}

// Toggles one bit (XOR 0x20) of the byte from_end bytes before the end of the file, in place.
void flip_byte(std::filesystem::path const& path, std::uintmax_t from_end)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // from_end must not exceed the file size, or the unsigned subtraction wraps.
    auto at = static_cast<std::streamoff>(std::filesystem::file_size(path) - from_end);
    file.seekg(at);
    char byte = 0;
    file.get(byte);
    file.seekp(at);
    file.put(static_cast<char>(byte ^ 0x20));
    ASSERT_TRUE(file.good()) << path;
}

// A TAR stream that ends early or a gzip stream whose trailer does not match
// its data fails the extraction, and nothing is left behind.
TEST(ArchiveExtract, DamagedTarLeavesNothingBehind)
{
    // Several blocks of varied data, so that the gzip stream is longer than
    // one read and its trailer is read after the TAR end.
    std::string varied;
    // Concatenates 40,000 numbers, so the data is long and not uniform.
    for (int i = 0; i < 40'000; ++i)
        varied += std::to_string(i * 7919 % 10007);
    std::vector<TarMember> const members { { "first", TarKind::File, "complete" },
        { "second", TarKind::File, varied } };
    // 512 * 3 + 5000 keeps the first header, the single data block of "complete", the second
    // header and 5000 bytes of the second entry. A gzip file ends with a 4-byte CRC and a 4-byte
    // length, so flipping the byte 8 from the end damages the CRC, flipping the byte 2 from the
    // end damages the length, and cutting 4 bytes removes the length.
    struct Case {
        char const* label;
        TarCompression compression;
        std::function<void(std::filesystem::path const&)> damage;
        char const* error;
    } const cases[] = {
        // Keep the first entry, the second header and a part of its data.
        { "cut TAR", TarCompression::None, [](auto const& path) { std::filesystem::resize_file(path, 512 * 3 + 5000); },
            "truncated TAR entry" },
        { "cut gzip", TarCompression::Gzip,
            [](auto const& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); },
            "truncated TAR entry" },
        { "gzip trailer cut off", TarCompression::Gzip,
            [](auto const& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4); },
            "truncated TAR entry" },
        { "gzip CRC", TarCompression::Gzip, [](auto const& path) { flip_byte(path, 8); },
            "corrupt gzip data: the checksum does not match" },
        { "gzip length", TarCompression::Gzip, [](auto const& path) { flip_byte(path, 2); },
            "corrupt gzip data: the checksum does not match" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        test_support::TempDir temp;
        auto name = c.compression == TarCompression::Gzip ? "damaged.tgz" : "damaged.tar";
        archive_test::write_tar(temp / name, members, c.compression);
        c.damage(temp / name);
        auto files = extract_archive(temp / name, temp / "out");
        ASSERT_FALSE(files);
        EXPECT_EQ(files.error().text(), c.error);
        // Only the damaged archive itself remains.
        EXPECT_EQ(temp.listing(), (std::vector<std::string> { name }));
    }
}

// An archive holding only links and devices extracts nothing: no empty
// folder is left to suggest otherwise.
TEST(ArchiveExtract, NothingExtractableLeavesNoFolder)
{
    test_support::TempDir temp;
    // The "./" entry names the destination itself, and the link and the pipe are skipped, so
    // nothing is extractable.
    archive_test::write_tar(temp / "links.tar",
        { { "./", TarKind::Folder, "" }, { "soft", TarKind::Symlink, "/etc" }, { "pipe", TarKind::Fifo, "" } },
        TarCompression::None);
    ZipBuilder().add_symlink("soft", "/etc").write(temp / "links.zip");
    for (char const* name : { "links.tar", "links.zip" }) {
        SCOPED_TRACE(name);
        auto files = extract_archive(temp / name, temp / "out");
        ASSERT_FALSE(files);
        EXPECT_EQ(files.error().text(), "nothing in the archive could be extracted");
        // symlink_status makes even a dangling link at out count as existing.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp / "out")));
    }
    // A folder is something.
    archive_test::write_tar(temp / "folder.tar", { { "empty", TarKind::Folder, "" } }, TarCompression::None);
    auto folder = extract_archive(temp / "folder.tar", temp / "folder");
    ASSERT_TRUE(folder) << folder.error().text();
    // The call succeeds with no files returned, because an empty folder was created.
    EXPECT_TRUE(folder->empty());
    EXPECT_TRUE(std::filesystem::is_directory(temp / "folder/empty"));
}

// Names stored as UTF-8 (the ZIP flag, a pax header) come out byte for byte
// whatever locale the process runs in.
TEST(ArchiveExtract, Utf8NamesInEveryLocale)
{
    std::string const path = "\xC3\x84pfel/Gr\xC3\xBC\xC3\x9F"
                             "e.txt";
    test_support::TempDir temp;
    auto entry = archive_test::member(path, "apples");
    entry.utf8_name = true;
    ZipBuilder().add(entry).write(temp / "names.zip");
    // The tgz is written while a UTF-8 locale is in effect.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    archive_test::write_tar(temp / "names.tgz", { { path, TarKind::File, "apples" } }, TarCompression::Gzip);
    for (char const* locale : { "C", "C.UTF-8" }) {
        SCOPED_TRACE(locale);
        // setlocale changes process-wide state, so the locale is set back to C after the loop.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        for (char const* name : { "names.zip", "names.tgz" }) {
            SCOPED_TRACE(name);
            auto index = read_archive_index(temp / name);
            ASSERT_TRUE(index) << index.error().text();
            ASSERT_EQ(index->size(), 1u);
            // The index reports the stored name bytes unchanged.
            EXPECT_EQ(index->front().relative_path, path);
            auto destination = temp / (std::string(locale) + "-" + name);
            auto files = extract_archive(temp / name, destination);
            ASSERT_TRUE(files) << files.error().text();
            EXPECT_EQ(*files, (std::vector<std::string> { path }));
            EXPECT_EQ(test_support::read_file(destination / path), "apples");
        }
    }
    std::setlocale(LC_ALL, "C");
}

TEST(ArchiveExtract, SparseTarEndingInAHoleKeepsItsSize)
{
    // The sparse archive is made with bsdtar, so the test is skipped without it.
    if (!archive_test::have_tool("bsdtar"))
        GTEST_SKIP() << "bsdtar is not installed";
    test_support::TempDir temp;
    {
        // Writes 5 bytes at 4096 and 3 at 32768; the resize then extends the file to 1 MiB,
        // leaving the rest as a hole.
        std::ofstream out(temp / "sparse.bin", std::ios::binary);
        out.seekp(4096);
        out << "hello";
        out.seekp(32768);
        out << "abc";
    }
    std::filesystem::resize_file(temp / "sparse.bin", 1 << 20);
    auto [status, output] = archive_test::run_command(
        "cd '" + temp.path().string() + "' && bsdtar --format pax -cf sparse.tar sparse.bin && bsdtar -tvf sparse.tar");
    ASSERT_EQ(status, 0) << output;
    // Only a file system with holes gives a sparse archive; its data map
    // then ends well before the declared size.
    if (std::filesystem::file_size(temp / "sparse.tar") > (1 << 19))
        GTEST_SKIP() << "the temporary file system does not keep holes";

    auto files = extract_archive(temp / "sparse.tar", temp / "out");
    ASSERT_TRUE(files) << files.error().text();
    auto original = test_support::read_file(temp / "sparse.bin");
    auto written = test_support::read_file(temp / "out/sparse.bin");
    // The size covers the trailing hole, not just the last written data.
    EXPECT_EQ(written.size(), std::size_t { 1 << 20 });
    EXPECT_TRUE(written == original);
}

TEST(ArchiveExtract, CorruptArchivesFailCleanly)
{
    test_support::TempDir temp;
    // Starts with a ZIP local header signature, followed by garbage.
    temp.write("junk.zip", "PK\x03\x04 and then nothing sensible");
    // A gzip header followed by text that is not deflate data.
    temp.write("junk.tgz", std::string("\x1f\x8b\x08\x00", 4) + "broken gzip stream");
    auto zip = extract_archive(temp / "junk.zip", temp / "zip-out");
    ASSERT_FALSE(zip);
    auto tar = extract_archive(temp / "junk.tgz", temp / "tar-out");
    ASSERT_FALSE(tar);
    EXPECT_EQ(zip.error().text(), "Unrecognized archive format");
    EXPECT_EQ(tar.error().text(), "gzip decompression failed");
    auto missing = extract_archive(temp / "missing.zip", temp / "missing-out");
    ASSERT_FALSE(missing);
    // A missing archive reports the system error.
    EXPECT_TRUE(missing.error().is_errno(ENOENT)) << missing.error().text();
    // No output folder was made for any of the three.
    EXPECT_EQ(temp.listing(), (std::vector<std::string> { "junk.tgz", "junk.zip" }));
}

TEST(ArchiveExtract, LinksAreNeverCreatedNorFollowed)
{
    test_support::TempDir temp;
    auto outside = temp.make_folder("outside");
    // In both archives, a file is placed under a name that is first a link pointing outside.
    // Because the link is not made, "link" becomes an ordinary folder inside the destination.
    ZipBuilder().add_symlink("link", outside.string()).add_file("link/evil", "zip").write(temp / "links.zip");
    archive_test::write_tar(temp / "links.tar",
        { { "link", TarKind::Symlink, outside.string() }, { "hard", TarKind::Hardlink, "/etc/passwd" },
            { "link/evil", TarKind::File, "tar" }, { "pipe", TarKind::Fifo, "" } },
        TarCompression::None);

    for (char const* name : { "links.zip", "links.tar" }) {
        SCOPED_TRACE(name);
        auto destination = temp / (std::string(name) + ".out");
        auto files = extract_archive(temp / name, destination);
        ASSERT_TRUE(files) << files.error().text();
        EXPECT_EQ(*files, (std::vector<std::string> { "link/evil" }));
        auto tree = archive_test::tree_contents(destination);
        // Only the folder "link" and its file appear; the hard link and the pipe are skipped.
        ASSERT_EQ(tree.size(), 2u);
        EXPECT_EQ(tree[0], (std::pair<std::string, std::string>("link", "/")));
        EXPECT_EQ(tree[1].first, "link/evil");
    }
    // Nothing was written through the link.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST(ArchiveExtract, EntryCountLimitDuringExtraction)
{
    // Checks both sides of max_archive_entries.
    for (std::size_t count : { max_archive_entries, max_archive_entries + 1 }) {
        SCOPED_TRACE(count);
        test_support::TempDir temp;
        // Starts with count folder entries, appends one file and removes the first folder, so the
        // archive holds exactly count entries, with the same folder repeated.
        std::vector<TarMember> members(count, { "d/", TarKind::Folder, "" });
        members.push_back({ "d/last", TarKind::File, "last" });
        members.erase(members.begin());
        archive_test::write_tar(temp / "many.tgz", members, TarCompression::Gzip);
        auto files = extract_archive(temp / "many.tgz", temp / "out");
        // Repeated folder entries are accepted, and at the limit extraction succeeds.
        if (count == max_archive_entries) {
            ASSERT_TRUE(files) << files.error().text();
            EXPECT_EQ(temp.listing(), (std::vector<std::string> { "many.tgz", "out", "out/d", "out/d/last" }));
        } else {
            ASSERT_FALSE(files);
            // One entry over the limit fails and leaves nothing.
            EXPECT_EQ(files.error().text(), "archive has too many entries");
            EXPECT_EQ(temp.listing(), (std::vector<std::string> { "many.tgz" }));
        }
    }
}

TEST(ArchiveExtract, DestinationRules)
{
    test_support::TempDir temp;
    ZipBuilder().add_file("f", "1").write(temp / "a.zip");
    temp.make_folder("taken");
    auto taken = extract_archive(temp / "a.zip", temp / "taken");
    ASSERT_FALSE(taken);
    // An existing folder is never extracted into.
    EXPECT_EQ(taken.error().text(), "the destination already exists");

    std::filesystem::create_symlink("nowhere", temp / "dangling");
    auto dangling = extract_archive(temp / "a.zip", temp / "dangling");
    ASSERT_FALSE(dangling);
    // A dangling link counts as existing too.
    EXPECT_EQ(dangling.error().text(), "the destination already exists");

    auto no_parent = extract_archive(temp / "a.zip", "");
    ASSERT_FALSE(no_parent);
    // An empty destination has no parent.
    EXPECT_EQ(no_parent.error().text(), "destination has no parent");

    // Missing ancestors of the destination are created.
    auto deep = extract_archive(temp / "a.zip", temp / "new/deeper/out");
    ASSERT_TRUE(deep) << deep.error().text();
    EXPECT_EQ(test_support::read_file(temp / "new/deeper/out/f"), "1");
}

TEST(ArchiveExtract, TemporaryFolderSkipsNamesInUse)
{
    test_support::TempDir temp;
    ZipBuilder().add_file("f", "new").write(temp / "a.zip");
    // The temporary folder is named "." + destination name + ".extracting-" + process id + "-" + a
    // counter starting at 0, and the first candidate is taken here.
    std::string in_use = ".out.extracting-" + std::to_string(::getpid()) + "-0";
    temp.write(in_use + "/keep", "someone else's");
    auto files = extract_archive(temp / "a.zip", temp / "out");
    ASSERT_TRUE(files) << files.error().text();
    // The taken folder and its content are left alone, and the extraction used another name,
    // leaving only out behind.
    EXPECT_EQ(temp.listing(), (std::vector<std::string> { in_use, in_use + "/keep", "a.zip", "out", "out/f" }));

    // Every one of the thousand names taken.
    for (int i = 1; i < 1000; ++i)
        temp.make_folder(".again.extracting-" + std::to_string(::getpid()) + "-" + std::to_string(i - 1));
    // Together with the loop, this takes counters 0 to 999, every candidate, so reservation fails.
    temp.make_folder(".again.extracting-" + std::to_string(::getpid()) + "-999");
    auto exhausted = extract_archive(temp / "a.zip", temp / "again");
    ASSERT_FALSE(exhausted);
    EXPECT_EQ(exhausted.error().text(), "could not reserve a temporary extraction folder");
}

}
