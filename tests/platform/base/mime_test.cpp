/*
 * Checks that mime_for_name takes the type from the last extension alone, whatever its case, and
 * falls back to application/octet-stream for names with no extension, only a leading dot, a
 * trailing dot, or an extension it does not know.
 */
#include "base/mime.h"

#include <gtest/gtest.h>

namespace {

TEST(MimeForName, GuessesFromTheExtensionAlone)
{
    struct Case {
        char const* name;
        std::string_view mime;
    };
    Case const cases[] = {
        { "paper.pdf", "application/pdf" },
        { "SHOT.PNG", "image/png" },
        { "archive.tar.gz", "application/gzip" },
        { "notes.txt", "text/plain" },
        { "index.htm", "text/html" },
        { "Talk.ppt", "application/vnd.ms-powerpoint" },
        { "Budget.xls", "application/vnd.ms-excel" },
        { "Main.kt", "text/x-kotlin" },
        { "disk.qcow2", "application/x-qemu-disk" },
        { "README", "application/octet-stream" },
        { ".profile", "application/octet-stream" },
        { "profile.", "application/octet-stream" },
        { "data.unknownext", "application/octet-stream" },
        { "long.extension9", "application/octet-stream" },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        EXPECT_EQ(base::mime_for_name(test_case.name), test_case.mime);
    }
}

}
