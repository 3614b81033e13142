// Control and result attributes on real files, and the share service
// endpoint of a file under nested workspace roots. Values beyond what a
// local file system stores (4097 bytes, 1 MiB) are served by the workspace
// simulator's tests.

#include "collab/control_attributes.h"
#include "collab/share_endpoint.h"
#include "model/attribute_names.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files::collaboration {
namespace {

    using test_support::TempDir;
    namespace fs = std::filesystem;

    // lsetxattr acts on a symbolic link itself rather than on its target, and flags 0 either
    // creates the attribute or replaces it. ASSERT_EQ inside this void helper only returns from
    // the helper, so the calling test goes on after a failed set.
    void set_attribute(fs::path const& path, char const* name, std::string const& value)
    {
        ASSERT_EQ(::lsetxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << path;
    }

    // The 3000-byte value read with limits 3000 and 2999 shows that the limit is inclusive: the
    // exact size succeeds, and one byte less gives TooLarge with code 0. An absent name gives
    // Absent with ENODATA and a missing file gives OsError with ENOENT, so callers can tell the
    // three failures apart by kind and code.
    TEST(ResultAttribute, TellsAbsentOsErrorAndTooLargeApart)
    {
        TempDir dir;
        auto const file = dir.write("a.txt", "x").string();
        set_attribute(file, "user.kesu.answer", std::string(3000, 'v'));

        EXPECT_EQ(read_result_attribute(file, "user.kesu.answer", 3000).value(), std::string(3000, 'v'));
        EXPECT_EQ(read_result_attribute(file, "user.kesu.answer", 2999).error(),
            (AttributeReadError { AttributeReadFailure::TooLarge, 0 }));
        EXPECT_EQ(read_result_attribute(file, "user.kesu.none", 100).error(),
            (AttributeReadError { AttributeReadFailure::Absent, ENODATA }));
        EXPECT_EQ(read_result_attribute((dir / "missing").string(), "user.kesu.answer", 100).error(),
            (AttributeReadError { AttributeReadFailure::OsError, ENOENT }));

        // The descriptor overloads must agree with the path overloads. A limit of 65536, far above
        // the value, still returns exactly the 3000 stored bytes.
        int const fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(read_result_attribute(fd, "user.kesu.answer", 65536).value().size(), 3000U);
        EXPECT_EQ(read_result_attribute(fd, "user.kesu.answer", 10).error().failure, AttributeReadFailure::TooLarge);
        EXPECT_EQ(read_result_attribute(fd, "user.kesu.none", 10).error().failure, AttributeReadFailure::Absent);
        ::close(fd);
    }

    TEST(ControlAttribute, WritesReplaceAndNeverFollowALink)
    {
        TempDir dir;
        auto const file = dir.write("a.txt", "x");
        // Two writes in a row check that the second replaces the first instead of failing because
        // the attribute already exists; the read after them must see "automatic".
        ASSERT_TRUE(write_control_attribute(file.string(), model::attribute::pin, "pinned").has_value());
        ASSERT_TRUE(write_control_attribute(file.string(), model::attribute::pin, "automatic").has_value());
        EXPECT_EQ(read_result_attribute(file.string(), model::attribute::pin, 64).value(), "automatic");

        int const fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The descriptor form writes through an already open file. The read by path afterwards
        // shows that the value landed on that same file.
        ASSERT_TRUE(write_control_attribute_fd(fd, "user.xan.history-restore", "{}").has_value());
        ::close(fd);
        EXPECT_EQ(read_result_attribute(file.string(), "user.xan.history-restore", 64).value(), "{}");

        // The kernel refuses user attributes on a link itself; a write that
        // followed the link would have changed the file instead.
        fs::create_symlink(file, dir / "link");
        // Reading the pin from the target afterwards and still getting "automatic" shows that the
        // refused write left the file untouched.
        auto const on_link = write_control_attribute((dir / "link").string(), model::attribute::pin, "pinned");
        ASSERT_FALSE(on_link.has_value());
        EXPECT_EQ(on_link.error().code(), EPERM);
        EXPECT_EQ(read_result_attribute(file.string(), model::attribute::pin, 64).value(), "automatic");

        // A path that does not exist gives ENOENT through error().code(). This keeps a vanished
        // file distinct from the EPERM of a refused link.
        auto const missing = write_control_attribute((dir / "gone").string(), model::attribute::pin, "pinned");
        ASSERT_FALSE(missing.has_value());
        EXPECT_EQ(missing.error().code(), ENOENT);
    }

    // Both w and w/team carry a share endpoint. The sibling w/teamwork starts with the same
    // characters as w/team, so resolving a file in it to w's socket shows that roots match by
    // whole path components, not by text prefix.
    TEST(ShareServiceEndpoint, DeepestRootAndAWellFormedValue)
    {
        TempDir dir;
        auto const w = dir.make_folder("w");
        auto const team = dir.make_folder("w/team");
        dir.make_folder("w/teamwork");
        set_attribute(w, model::attribute::share_control, "/run/w.sock");
        set_attribute(team, model::attribute::share_control, "/run/team.sock");
        std::vector<fs::path> const roots { w, team };

        EXPECT_EQ(share_service_endpoint(team / "a.txt", roots), fs::path("/run/team.sock"));
        EXPECT_EQ(share_service_endpoint(w / "teamwork/a.txt", roots), fs::path("/run/w.sock"));
        // Reversing the order of the roots gives the same socket, so the deepest matching root
        // wins whatever the list order is.
        EXPECT_EQ(share_service_endpoint(team / "a.txt", { team, w }), fs::path("/run/team.sock"));
        // A file under no root gives nullopt, and so does an empty root list, even for a file that
        // does sit under a root carrying the attribute.
        EXPECT_EQ(share_service_endpoint(dir / "elsewhere.txt", roots), std::nullopt);
        EXPECT_EQ(share_service_endpoint(team / "a.txt", {}), std::nullopt);

        struct Case {
            char const* name;
            std::optional<std::string> value;
            std::optional<fs::path> expected;
        };
        // Only the absolute path is accepted. An empty value, a relative one, one that is not
        // UTF-8 and one with an embedded NUL all give nullopt, the same as when the attribute is
        // absent.
        Case const cases[] = {
            { "absent", std::nullopt, std::nullopt },
            { "empty", "", std::nullopt },
            { "relative", "run/share.sock", std::nullopt },
            { "absolute", "/run/team-2.sock", fs::path("/run/team-2.sock") },
            { "not UTF-8", "/run/\xFF.sock", std::nullopt },
            { "with a NUL byte", std::string("/run/a\0b", 8), std::nullopt },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            ::lremovexattr(team.c_str(), model::attribute::share_control);
            if (row.value)
                set_attribute(team, model::attribute::share_control, *row.value);
            EXPECT_EQ(share_service_endpoint(team / "a.txt", roots), row.expected);
        }
    }

}
}
