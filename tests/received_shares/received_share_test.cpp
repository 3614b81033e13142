// Opening a received share link through the received-file service of the
// workspace simulator, handed over as the runtime portal's descriptor.

#include "collab/share_endpoint.h"
#include "i18n/translate.h"
#include "received_shares/received_share.h"
#include "support/fuse_program.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <fstream>

#include <gtest/gtest.h>

namespace files::received_shares {
namespace {

    using Json = nlohmann::json;
    using namespace collaboration;
    // The record id that every simulator state carries and that issued_link parses back into a
    // Uuid.
    std::string const record_text = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";

    class ReceivedShare : public ::testing::Test {
    protected:
        // Skips rather than fails when FUSE cannot be used or the simulator did not start. It then
        // writes docs/report.txt in the simulator's backing folder, which every test opens.
        void SetUp() override
        {
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
            m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace", state(true, true));
            if (!m_sim->failure().empty())
                GTEST_SKIP() << m_sim->failure();
            std::filesystem::create_directories(m_sim->backing() / "docs");
            std::ofstream(m_sim->backing() / "docs" / "report.txt") << "hello\n";
        }

        // Simulator state for a file. ready chooses between a ready mount and one still starting,
        // and with_path chooses whether the admission reports a path.
        static Json state(bool ready, bool with_path)
        {
            return { { "record_id", record_text }, { "mount_ready", ready }, { "admit_with_path", with_path } };
        }

        // A link the simulator's share service issued for the file.
        std::string issued_link()
        {
            // The parsed Uuid is dereferenced, so record_text must parse.
            ShareRequest request { share_schema_version, CreateLink { *Uuid::parse(record_text), 0, 1ull << 50, 5 } };
            auto response = service_call(ShareEndpoint { m_sim->share_socket() }, request);
            EXPECT_TRUE(response.has_value());
            // Yields an empty link when the call failed or the body is not LinkCreated.
            auto const* created = response ? std::get_if<LinkCreated>(&response->body) : nullptr;
            return created ? created->link : std::string();
        }

        // Admits `link` through a fresh connection named kesu-fs.
        std::expected<Admission, std::string> admit(std::string const& link)
        {
            // The connection is a local variable, so it stays open until open_received_link
            // returns. Its number goes into a portal entry named kesu-fs.
            auto connection = m_sim->connect_received();
            auto const portal = portal::RuntimePortal::parse("kesu-fs:" + std::to_string(connection.get()));
            return open_received_link(link, portal, "/home/u");
        }

        test_support::TempDir m_dir;
        std::unique_ptr<test_support::WorkspaceSim> m_sim;
    };

    TEST_F(ReceivedShare, AnAdmittedFileOpensInItsFolderSelected)
    {
        ASSERT_EQ(m_sim->command("set-file /docs/report.txt " + state(true, true).dump()), "ok");
        auto const link = issued_link();
        // The link goes as it is given: trailing spaces are kept (and make
        // it one the simulator does not know).
        auto admitted = admit(link + "  ");
        ASSERT_FALSE(admitted.has_value());
        // The simulator's log shows the link was sent with its trailing spaces.
        EXPECT_EQ(Json::parse(m_sim->command("last-request received"))["link"], link + "  ");

        admitted = admit(link);
        ASSERT_TRUE(admitted.has_value()) << admitted.error();
        auto const file = m_sim->root() / "docs" / "report.txt";
        EXPECT_EQ(admitted->path, file);
        EXPECT_TRUE(admitted->ready);
        // For an admitted file, the start opens the parent folder with the file selected.
        auto const start = received_share_start(admitted);
        EXPECT_EQ(start.notice, i18n::translate("files-received-file"));
        EXPECT_EQ(start.folder, m_sim->root() / "docs");
        EXPECT_EQ(start.select, file);
    }

    TEST_F(ReceivedShare, AMountStillStartingAndAnAdmissionWithoutAPath)
    {
        ASSERT_EQ(m_sim->command("set-file /docs/report.txt " + state(false, true).dump()), "ok");
        // With the mount not ready, the notice changes but the folder is still known from the
        // path.
        auto const starting = received_share_start(admit(issued_link()));
        EXPECT_EQ(starting.notice, i18n::translate("files-received-mount-starting"));
        EXPECT_EQ(starting.folder, m_sim->root() / "docs");

        ASSERT_EQ(m_sim->command("set-file /docs/report.txt " + state(true, false).dump()), "ok");
        auto admitted = admit(issued_link());
        ASSERT_TRUE(admitted.has_value()) << admitted.error();
        // With no path in the admission, the start has neither a folder to open nor a file to
        // select.
        EXPECT_EQ(admitted->path, std::nullopt);
        auto const start = received_share_start(admitted);
        EXPECT_EQ(start.notice, i18n::translate("files-received-admitted"));
        EXPECT_EQ(start.folder, std::nullopt);
        EXPECT_EQ(start.select, std::nullopt);
    }

    TEST_F(ReceivedShare, RefusalsAndAMissingDescriptor)
    {
        ASSERT_EQ(m_sim->command("received refuse 2"), "ok");
        auto refused = admit("kesu://share/whatever");
        ASSERT_FALSE(refused.has_value());
        // The simulator's refusal code is reported by name inside the translated message, and that
        // message becomes the start's notice.
        EXPECT_EQ(refused.error(), i18n::translate_with("files-received-refused", { { "code", "InvalidLink" } }));
        auto const start = received_share_start(refused);
        EXPECT_EQ(start.notice, refused.error());
        EXPECT_EQ(start.folder, std::nullopt);

        ASSERT_EQ(m_sim->command("received wrong-variant"), "ok");
        EXPECT_EQ(admit("kesu://share/x").error(), i18n::translate("files-received-wrong-response"));

        auto const before = m_sim->command("connections received");
        // The portal has no kesu-fs entry. This fails with "not available", and the unchanged
        // connection count shows no connection was opened.
        auto none = open_received_link("kesu://share/x", portal::RuntimePortal::parse("audio:0"), "/");
        EXPECT_EQ(none.error(), i18n::translate("files-received-not-available"));
        EXPECT_EQ(m_sim->command("connections received"), before);
    }

    // Needs no simulator: an Admission for a folder opens that folder and selects nothing.
    TEST(ReceivedShareStart, AnAdmittedFolderIsOpenedItself)
    {
        test_support::TempDir dir;
        dir.make_folder("shared");
        auto const folder = received_share_start(Admission { dir / "shared", true });
        EXPECT_EQ(folder.folder, dir / "shared");
        EXPECT_EQ(folder.select, std::nullopt);
    }

}
}
