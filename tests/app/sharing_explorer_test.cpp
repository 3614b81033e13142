// Sharing in an explorer built in the test's process over the workspace
// simulator: what the commands refuse before they connect, and how the
// share projection listed with a file decides the menu.

#include "app/command.h"
#include "app/menus.h"
#include "app/sharing.h"
#include "i18n/translate.h"
#include "model/attribute_names.h"
#include "support/explorer_environment.h"
#include "support/fuse_program.h"
#include "support/workspace_sim.h"

#include <algorithm>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace files::app {
namespace {

    using Json = nlohmann::json;
    // The same record id the simulator is given for /report.txt.
    std::string const record_text = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";

    // Unlike the endpoint tests, no program is launched here. The widget is built in this process
    // and driven by calling run() and poll_share_job directly.
    class SharingExplorer : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
            // Only /report.txt has a record id in the simulator's state.
            Json const state { { "files", { { "/report.txt", { { "record_id", record_text } } } } } };
            m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace", state);
            if (!m_sim->failure().empty())
                GTEST_SKIP() << m_sim->failure();
            std::ofstream(m_sim->backing() / "report.txt") << "hello\n";
        }

        // A fresh explorer showing the workspace with the report selected.
        std::unique_ptr<FileExplorerWidget> explorer()
        {
            // The helper's environment is used, but its workspace roots are replaced by the
            // simulator's mount.
            auto env = test_support::explorer_environment(m_dir, m_sim->root());
            env.workspace_roots = { m_sim->root() };
            auto widget = std::make_unique<FileExplorerWidget>(env);
            // The report is selected by its index in the listing. If it is missing, the EXPECT
            // records a failure and nothing is selected.
            auto& state = widget->mutable_state();
            auto found = std::ranges::find_if(
                state.location.entries, [](model::Entry const& entry) { return entry.name == "report.txt"; });
            EXPECT_NE(found, state.location.entries.end());
            if (found != state.location.entries.end())
                state.selection.select_only(static_cast<std::size_t>(found - state.location.entries.begin()));
            return widget;
        }

        std::vector<std::string> menu_labels(FileExplorerWidget const& widget) const
        {
            std::vector<std::string> labels;
            // The labels are collected from the same function that builds the context menu, given
            // the widget's state and an empty second argument.
            for (auto const& entry : context_menu_entries(widget.state(), {}))
                labels.push_back(entry.label);
            return labels;
        }

        static bool has(std::vector<std::string> const& labels, std::string const& label)
        {
            return std::ranges::find(labels, label) != labels.end();
        }

        // m_sim is destroyed before m_dir, which holds its workspace.
        test_support::TempDir m_dir;
        std::unique_ptr<test_support::WorkspaceSim> m_sim;
    };

    TEST_F(SharingExplorer, ALinkThatNeverExpiresIsRefusedBeforeAnyConnection)
    {
        auto widget = explorer();
        // A link option with no first field, view permission, no expiry and a single use.
        sharing::ShareWithOptions const never { { std::nullopt, sharing::Permission::View, sharing::Expiry::Never,
            sharing::OneUse {} } };
        // The command returns no result, sets the needs-expiry notice, starts no job, and opens no
        // connection to the share service.
        auto outcome = widget->run(cmd::Share { never });
        EXPECT_FALSE(outcome.result.has_value());
        EXPECT_EQ(widget->state().presentation.notice, i18n::translate("files-share-link-needs-expiry"));
        EXPECT_FALSE(widget->state().features.sharing.job.has_value());
        EXPECT_EQ(m_sim->command("connections share"), "0");

        // The same link for a day does connect: the count above could tell.
        auto day = never;
        // Only the expiry changes, so any difference in outcome is due to it alone.
        day.options.expiry = sharing::Expiry::Day;
        EXPECT_TRUE(widget->run(cmd::Share { day }).result.has_value());
        // The job is polled every 5 ms until it ends, for at most 2000 rounds.
        for (int i = 0; i < 2000 && widget->state().features.sharing.job; ++i) {
            (void)poll_share_job(widget->mutable_state());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(m_sim->command("connections share"), "1");
        EXPECT_EQ(widget->state().presentation.notice, i18n::translate("files-link-copied"));
    }

    TEST_F(SharingExplorer, AProjectionLongerThanItsBoundIsIgnored)
    {
        auto const sharing_access = i18n::translate("files-sharing-access");
        // A valid projection padded with spaces to exactly the bound is used…
        std::string projection = Json {
            { "schema_version", 1 }, { "record_id", record_text }, { "observed_at_ms", 1 }, { "grants", Json::array() }
        }.dump();
        // The dump is padded with spaces to exactly 16384 bytes. Trailing spaces leave the JSON
        // unchanged.
        projection.resize(16384, ' ');
        std::string hex;
        // Each byte becomes two lowercase hex digits, the form in which the value is handed to the
        // simulator's attribute command.
        for (unsigned char byte : projection) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            hex += pair;
        }
        std::string const attribute = model::attribute::share;
        ASSERT_EQ(m_sim->command("attribute /report.txt " + attribute + " " + hex), "ok");
        // A fresh explorer is built so that it reads the newly set attribute.
        EXPECT_TRUE(has(menu_labels(*explorer()), sharing_access));

        // …one byte more is not, and the file counts as not shared.
        ASSERT_EQ(m_sim->command("attribute /report.txt " + attribute + " " + hex + "20"), "ok");
        auto widget = explorer();
        EXPECT_FALSE(has(menu_labels(*widget), sharing_access));
        widget->run(cmd::OpenSharingSheet {});
        ASSERT_TRUE(widget->state().sheet.has_value());
        // With the projection ignored, the sheet still opens and reports the file as not shared.
        EXPECT_EQ(widget->state().sheet->summary, i18n::translate("files-not-shared"));
    }

    TEST_F(SharingExplorer, NoShareServiceOffersNoSharing)
    {
        std::string const attribute = model::attribute::share_control;
        // Hiding the share-control attribute on the workspace root takes the share service away.
        ASSERT_EQ(m_sim->command("hide-attribute / " + attribute), "ok");
        auto widget = explorer();
        auto const labels = menu_labels(*widget);
        EXPECT_FALSE(has(labels, i18n::translate("files-copy-one-time-link")));
        // Without the service, a one-time link is neither offered in the menu nor run as a
        // command, and the command sets the unavailable notice.
        EXPECT_FALSE(widget->run(cmd::Share { sharing::OneTimeLink {} }).result.has_value());
        EXPECT_EQ(widget->state().presentation.notice, i18n::translate("files-sharing-unavailable"));
    }

}
}
