// The availability commands in the explorer, over a workspace simulated
// through the real kernel: what each command writes, the destructive
// eviction sheet, and the entry commands from outside.

#include "app/availability.h"
#include "app/command.h"
#include "app/command_executor.h"
#include "app/explorer_actions.h"
#include "app/explorer_resources.h"
#include "app/navigation.h"
#include "availability/availability_fixture.h"
#include "command/resource_address.h"
#include "i18n/translate.h"
#include "support/fuse_program.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace files::app {

namespace {

    using availability::testing::MountedWorkspace;
    using Names = std::vector<std::string>;

    // Mounts the mixed simulated workspace, makes its root the only workspace root, and loads it
    // into a bare explorer state, so commands run in process without a window. Each test skips
    // when FUSE or the mount is unavailable.
    class ExplorerAvailability : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
            m_workspace = std::make_unique<MountedWorkspace>(m_dir, availability::testing::mixed_workspace());
            if (!m_workspace->failure().empty())
                GTEST_SKIP() << m_workspace->failure();
            m_state.environment.workspace_roots = { m_workspace->sim().root() };
            load(m_state, m_workspace->sim().root(), m_state.location.load_hooks);
        }

        // A missing name is recorded as a failure instead of stopping the test.
        std::size_t index_of(std::string const& name) const
        {
            auto found
                = std::ranges::find_if(m_state.location.entries, [&](auto const& entry) { return entry.name == name; });
            EXPECT_NE(found, m_state.location.entries.end()) << name;
            return static_cast<std::size_t>(found - m_state.location.entries.begin());
        }

        void select(Names const& names)
        {
            // Names are toggled in the given order, and the destructive-eviction sheet lists its
            // paths in that same order.
            m_state.selection.clear();
            for (auto const& name : names)
                m_state.selection.toggle(index_of(name));
        }

        // The writes that asked for an eviction without proof.
        Names destructive_writes()
        {
            Names found;
            for (auto const& write : m_workspace->writes()) {
                if (write.find("evict-destructive") != std::string::npos)
                    found.push_back(write);
            }
            return found;
        }

        ui::InvokeResult entry_command(std::string const& command, std::string const& name, int kind)
        {
            auto const& entry = m_state.location.entries[index_of(name)];
            // Entries with a workspace record are addressed by record id, and others by path, so
            // plain.txt is still reachable.
            auto address = entry.workspace().record_id ? command::record_address(*entry.workspace().record_id)
                                                       : command::entry_address(entry.path);
            nlohmann::json payload { command, address };
            return invoke_action(m_state, { "files.entry-command", kind, payload.dump(), {} });
        }

        test_support::TempDir m_dir;
        std::unique_ptr<MountedWorkspace> m_workspace;
        ExplorerState m_state;
    };

    // One name for each kind of item in the mixed workspace, eleven in all, selected together to
    // reach every branch at once.
    Names const everything { "plain.txt", "only-here.txt", "kept", "replicated.txt", "pinned.txt", "unverified.txt",
        "inherited.txt", "failed.txt", "folder", "partial.txt", "busy.txt" };

    TEST_F(ExplorerAvailability, OnlyTheConfirmationEverAsksForADestructiveEviction)
    {
        // Every availability command over a selection of every kind of item,
        // from the menu's commands and from outside.
        select(everything);
        // The command succeeds even though it stops to ask: the files it could not prove safe to
        // evict are offered on a sheet, and the others are handled at once.
        auto const freeing = apply(m_state, cmd::FreeLocalSpace {});
        EXPECT_TRUE(freeing.result);
        EXPECT_EQ(m_state.presentation.notice, i18n::translate("files-eviction-needs-confirmation"));
        ASSERT_TRUE(m_state.sheet && m_state.sheet->confirm);
        auto const* offered = std::get_if<ConfirmDestructiveEviction>(&*m_state.sheet->confirm);
        ASSERT_NE(offered, nullptr);
        // In selection order, and only what the file system could not prove.
        EXPECT_EQ(
            offered->paths, (std::vector { m_workspace->path("only-here.txt"), m_workspace->path("unverified.txt") }));
        EXPECT_EQ(
            m_state.sheet->summary, i18n::translate_with("files-destructive-eviction-summary", { { "count", 2 } }));
        EXPECT_EQ(confirm_kind(*m_state.sheet->confirm), ConfirmKind::DestructiveEviction);
        // Copied because resetting the sheet below destroys the list that the confirmation needs
        // later.
        auto const listed = offered->paths;
        // The folder was read again: the evicted file shows it.
        EXPECT_EQ(m_state.location.entries[index_of("replicated.txt")].workspace().availability->residency,
            model::ResidencyState::NotResident);

        // Dismissed, as Escape does.
        m_state.sheet.reset();
        // Each menu command runs over the full selection, and each sheet is dismissed, never
        // confirmed, so none of these may ask for a destructive eviction.
        for (Command const& command : { Command { cmd::RetryTransfers {} }, Command { cmd::UseAutomaticStorage {} },
                 Command { cmd::KeepOffline {} }, Command { cmd::ShowAvailability {} },
                 Command { cmd::FreeLocalSpace {} } }) {
            select(everything);
            (void)apply(m_state, command);
            m_state.sheet.reset();
        }
        for (auto const& name : everything) {
            // The availability command uses kind 2 and every other command uses kind 1, the kinds
            // these commands expect.
            for (auto const& [command, kind] : { std::pair { "free-local-space", 1 }, { "keep-offline", 1 },
                     { "automatic-storage", 1 }, { "retry-transfer", 1 }, { "availability", 2 } }) {
                (void)entry_command(command, name, kind);
                m_state.sheet.reset();
            }
        }
        EXPECT_EQ(destructive_writes(), Names {});
        EXPECT_EQ(m_workspace->settings("only-here.txt").value("residency", ""), "resident");

        // Confirmed: exactly the listed paths, once each.
        m_state.sheet = Sheet { "", "", {}, ConfirmDestructiveEviction { listed } };
        confirm_sheet(m_state);
        EXPECT_FALSE(m_state.sheet);
        EXPECT_EQ(destructive_writes(),
            (Names { "only-here.txt availability-control=evict-destructive 0",
                "unverified.txt availability-control=evict-destructive 0" }));
        EXPECT_EQ(m_state.presentation.notice,
            i18n::translate_with("files-destructive-eviction-started", { { "count", 2 } }));
    }

    TEST_F(ExplorerAvailability, AConfirmedEvictionIsReportedAndReadAgain)
    {
        // Of the three files, only only-here.txt needs confirmation. replicated.txt is evicted
        // without asking, and pinned.txt is left resident.
        select({ "replicated.txt", "only-here.txt", "pinned.txt" });
        (void)apply(m_state, cmd::FreeLocalSpace {});
        ASSERT_TRUE(m_state.sheet && m_state.sheet->confirm);
        confirm_sheet(m_state);
        EXPECT_EQ(m_state.presentation.notice,
            i18n::translate_with("files-destructive-eviction-started", { { "count", 1 } }));
        EXPECT_EQ(m_state.location.entries[index_of("only-here.txt")].workspace().availability->residency,
            model::ResidencyState::NotResident);
        EXPECT_EQ(m_workspace->settings("pinned.txt").value("residency", ""), "resident");
    }

    TEST_F(ExplorerAvailability, EachEntryPublishesTheAvailabilityActionsItsRecordAllows)
    {
        struct Case {
            char const* name;
            Names operations;
        };
        // Only availability operations are kept, in the order the resource publishes them, so the
        // comparison checks order as well as membership. plain.txt has no availability record and
        // publishes none.
        Case const cases[] = {
            { "plain.txt", {} },
            { "kept", { "availability" } },
            { "folder", { "availability", "keep-offline" } },
            { "replicated.txt", { "availability", "keep-offline", "free-local-space" } },
            { "pinned.txt", { "availability", "automatic-storage" } },
            { "failed.txt", { "availability", "keep-offline", "retry-download" } },
            { "partial.txt", { "availability", "keep-offline", "free-local-space", "retry-download" } },
            { "busy.txt", { "availability", "keep-offline" } },
        };
        Names const availability_operations { "availability", "keep-offline", "automatic-storage", "free-local-space",
            "retry-download" };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            auto const resource = entry_resource(m_state, index_of(row.name));
            Names operations;
            for (auto const& action : resource.actions()) {
                if (std::ranges::find(availability_operations, action.operation()) != availability_operations.end())
                    operations.push_back(action.operation());
            }
            EXPECT_EQ(operations, row.operations);
        }
    }

    TEST_F(ExplorerAvailability, EntryCommandsFromOutside)
    {
        // No availability record: no availability command applies.
        for (auto const& [command, kind] : { std::pair { "free-local-space", 1 }, { "availability", 2 } })
            EXPECT_EQ(entry_command(command, "plain.txt", kind).is_not_handled(), true) << command;
        // A known operation sent with the wrong kind fails with its own message.
        EXPECT_EQ(
            entry_command("keep-offline", "replicated.txt", 2).failure, "file command has an invalid operation kind");

        // Freeing space in the folder fails and shows a notice, and nothing is written to the file
        // system.
        auto const folder = entry_command("free-local-space", "folder", 1);
        EXPECT_EQ(folder.failure, "file operation could not be applied");
        EXPECT_EQ(m_state.presentation.notice, i18n::translate("files-no-local-space-releasable"));
        EXPECT_EQ(m_workspace->writes(), Names {});

        // Keeping the folder offline must change its policy in the freshly loaded entries.
        EXPECT_TRUE(entry_command("keep-offline", "folder", 1).is_handled());
        EXPECT_EQ(m_state.presentation.notice, i18n::translate_with("files-keeping-offline", { { "count", 1 } }));
        EXPECT_EQ(m_state.location.entries[index_of("folder")].workspace().availability->policy,
            model::AvailabilityPolicy::Pinned);

        // The availability command opens an information sheet with no confirmation. Its detail
        // lines are storage state, policy and replica counts, followed by the record's own error
        // text.
        EXPECT_TRUE(entry_command("availability", "failed.txt", 2).is_handled());
        ASSERT_TRUE(m_state.sheet);
        EXPECT_FALSE(m_state.sheet->confirm);
        EXPECT_EQ(m_state.sheet->title, i18n::translate_with("files-availability-title", { { "name", "failed.txt" } }));
        EXPECT_EQ(m_state.sheet->detail_lines,
            (Names { i18n::translate("files-not-stored"), i18n::translate("files-automatic-storage"),
                i18n::translate_with("files-replica-counts", { { "reachable", 1 }, { "durable", 1 } }),
                "server unreachable" }));
    }

}

}
