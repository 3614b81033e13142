// Reading catalogue files: unreadable files, the size bound and UTF-8.

#include "ftl_tool/source_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace files::ftl_tool {
namespace {

    // Six bytes of "a = b\n" plus max_resource_bytes - 6 padding bytes make a file of exactly the
    // bound, so a file at the bound is still read.
    TEST(SourceFile, ReadsAFileUpToTheBound)
    {
        test_support::TempDir const temp;
        std::string const text = "a = b\n" + std::string(max_resource_bytes - 6, '#');
        auto const path = temp.write("full.ftl", text);
        auto const read = read_resource_file(path.string());
        ASSERT_TRUE(read.has_value()) << read.error().text();
        EXPECT_EQ(*read, text);
    }

    // Size and encoding refusals carry code 0. Operating-system failures carry the errno together
    // with its strerror text after the path.
    TEST(SourceFile, BadInputIsRefusedWithItsReason)
    {
        test_support::TempDir const temp;
        // One byte over the bound is enough to be refused.
        std::string const large = temp.write("large.ftl", std::string(max_resource_bytes + 1, '#')).string();
        // "a = caf" is 7 bytes long, so the lone 0xE9 byte sits at zero-based offset 7.
        std::string const invalid = temp.write("latin1.ftl", "a = caf\xE9\n").string();
        std::string const folder = temp.make_folder("folder.ftl").string();
        std::string const missing = (temp / "missing.ftl").string();
        struct Case {
            std::string path;
            std::string text;
            int code;
        };
        Case const cases[] = {
            { large, large + ": larger than 1 MiB, not read", 0 },
            { invalid, invalid + ": invalid UTF-8 at byte 7", 0 },
            { folder, "cannot read " + folder + ": Is a directory", EISDIR },
            { missing, "cannot read " + missing + ": No such file or directory", ENOENT },
        };
        for (auto const& test : cases) {
            // Labels any failure with the path of the case being run.
            SCOPED_TRACE(test.path);
            auto const read = read_resource_file(test.path);
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().text(), test.text);
            EXPECT_EQ(read.error().code(), test.code);
        }
    }

    TEST(SourceFile, AStreamIsCutOffAtTheBound)
    {
        // /dev/zero has no size to check up front; reading must still stop.
        auto const read = read_resource_file("/dev/zero");
        ASSERT_FALSE(read.has_value());
        // The stream is refused with the same text as an oversized regular file.
        EXPECT_EQ(read.error().text(), "/dev/zero: larger than 1 MiB, not read");
    }

}
}
