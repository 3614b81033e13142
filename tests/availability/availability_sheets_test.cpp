// The availability sheet of an item as the file system projects it, and
// projections the explorer must not believe.

#include "availability/availability_sheets.h"
#include "availability/eligibility.h"
#include "availability_fixture.h"
#include "base/hex.h"
#include "support/fuse_program.h"

#include <gtest/gtest.h>

namespace files::availability {

namespace {

    using testing::Json;
    using testing::MountedWorkspace;
    using testing::render;
    using Lines = std::vector<std::string>;

    // Skips when FUSE cannot be used; m_dir holds each test's mount.
    class AvailabilitySheets : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
        }
        test_support::TempDir m_dir;
    };

    // Each item sets a different mix of residency, policy, replicas and transfer, and the sheet is
    // built from the record the listing returned.
    TEST_F(AvailabilitySheets, TheSheetSaysWhatTheFileSystemProjects)
    {
        Json state { { "files",
            { { "/report.txt",
                  testing::item(1,
                      { { "residency", "partial" }, { "bytes", 4096 }, { "reachable", 3 }, { "durable", 2 },
                          { "last_error", "server unreachable \u202Etxt.exe" } }) },
                { "/draft.txt",
                    testing::item(2,
                        { { "residency", "not_resident" }, { "phase", "downloading" }, { "replicas", "unknown" },
                            { "policy", "pinned" }, { "policy_inherited", true },
                            { "progress", { { "completed_bytes", 1 }, { "total_bytes", 10 } } } }) },
                { "/notes.txt",
                    testing::item(3, { { "residency", "resident" }, { "bytes", 1 }, { "policy", "pinned" } }) } } } };
        MountedWorkspace workspace(m_dir, state);
        ASSERT_EQ(workspace.failure(), "");
        workspace.read();
        struct Case {
            char const* name;
            std::string title;
            Lines lines;
        };
        // report.txt shows its error in place of the transfer line. draft.txt's inherited pin
        // reads as kept offline through the parent, and its unknown replicas as unverified.
        // notes.txt sets no replica counts, yet its sheet reports reachable=1 durable=1 as the
        // simulator projects them.
        Case const cases[] = {
            { "report.txt", "files-availability-title name=report.txt",
                { "files-partly-stored bytes=4096", "files-automatic-storage",
                    "files-replica-counts reachable=3 durable=2",
                    // The error itself, instead of the phase, with its
                    // reordering character shown rather than obeyed.
                    "server unreachable [U+202E]txt.exe" } },
            { "draft.txt", "files-availability-title name=draft.txt",
                { "files-not-stored", "files-kept-offline-parent", "files-replica-unverified",
                    "files-transfer-state state=files-transfer-downloading" } },
            { "notes.txt", "files-availability-title name=notes.txt",
                { "files-stored bytes=1", "files-kept-offline", "files-replica-counts reachable=1 durable=1",
                    "files-transfer-state state=files-transfer-idle" } },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            // A missing record means the listing did not accept the projection, so the row stops
            // there.
            auto const& record = workspace.entry(row.name).workspace().availability;
            ASSERT_TRUE(record);
            // render is passed as the formatter, so the title and lines come out as comparable "id
            // name=value" strings.
            auto const sheet = availability_sheet(row.name, *record, render);
            EXPECT_EQ(sheet.title, row.title);
            EXPECT_EQ(sheet.lines, row.lines);
        }
    }

    TEST(DestructiveEvictionSheet, NamesTheCountAndWhatMayBeLost)
    {
        // The count appears only in the summary; the title and the three lines carry none.
        auto const sheet = destructive_eviction_sheet(2, render);
        EXPECT_EQ(sheet.title, "files-destructive-eviction-title");
        EXPECT_EQ(sheet.summary, "files-destructive-eviction-summary count=2");
        EXPECT_EQ(sheet.lines,
            (Lines { "files-destructive-eviction-no-replica", "files-destructive-eviction-loss",
                "files-destructive-eviction-protected" }));
    }

    // A projection as the file system would publish it, with one part
    // replaced.
    std::string projection(Json transfer)
    {
        // A complete, otherwise valid document with partial residency and unknown replicas; only
        // the transfer object changes between rows, so a rejection points at it.
        Json doc { { "schema_version", 1 }, { "record_id", "00000000-0000-4000-8000-000000000001" },
            { "current_version", "00000000-0000-4000-8000-000000000001" },
            { "residency", { { "state", "partial" }, { "bytes", 3 } } }, { "transfer", std::move(transfer) },
            { "policy", "automatic" }, { "policy_inherited", false }, { "replicas", { { "state", "unknown" } } },
            { "freshness",
                { { "metadata_observed_at_ms", 1 }, { "local_verified_at_ms", nullptr },
                    { "replicas_observed_at_ms", 1 } } } };
        return doc.dump();
    }

    // Writes raw projections over a.txt's availability attribute and checks which ones the listing
    // believes. A projection that is not believed leaves the entry without availability and makes
    // it ineligible for both commands checked.
    TEST_F(AvailabilitySheets, AnInconsistentProjectionLeavesTheItemWithoutAvailability)
    {
        MountedWorkspace workspace(m_dir, { { "files", { { "/a.txt", testing::item(1, Json::object()) } } } });
        ASSERT_EQ(workspace.failure(), "");
        struct Case {
            char const* what;
            Json transfer;
            bool believed;
        };
        // Progress is checked only when a total is present, and an error and its time must come
        // together; a finished transfer with a truncated error is still believed.
        Case const cases[] = {
            { "more completed than the total",
                { { "phase", "idle" }, { "progress", { { "completed_bytes", 11 }, { "total_bytes", 10 } } },
                    { "error_truncated", false } },
                false },
            { "an error without its time",
                { { "phase", "idle" }, { "last_error", "lost" }, { "error_truncated", false } }, false },
            { "a time without its error",
                { { "phase", "idle" }, { "last_error_at_ms", 5 }, { "error_truncated", false } }, false },
            { "progress without a total, whatever it says",
                { { "phase", "idle" }, { "progress", { { "completed_bytes", 18446744073709551615ULL } } },
                    { "error_truncated", false } },
                true },
            { "a complete transfer",
                { { "phase", "idle" }, { "progress", { { "completed_bytes", 10 }, { "total_bytes", 10 } } },
                    { "last_error", "lost" }, { "last_error_at_ms", 5 }, { "error_truncated", true } },
                true },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.what);
            auto const value = projection(row.transfer);
            // The document reaches the simulator's text command as hex of its bytes and replaces
            // the attribute the file system publishes for a.txt.
            ASSERT_EQ(
                workspace.sim().command("attribute /a.txt user.kesu.availability "
                    + base::hex_text(std::span(reinterpret_cast<std::uint8_t const*>(value.data()), value.size()))),
                "ok");
            // Relisting after each write makes the entry reflect the new projection; without it,
            // the previous row's record would be checked.
            workspace.read();
            auto const& entry = workspace.entry("a.txt");
            EXPECT_EQ(entry.workspace().availability.has_value(), row.believed);
            // What is not believed is not acted on.
            EXPECT_EQ(eligible(BatchCommand::FreeLocalSpace, entry), row.believed);
            EXPECT_EQ(eligible(BatchCommand::KeepOffline, entry), row.believed);
        }
    }

}

}
