// Opening a received share link as the desktop does: the program started
// with --open-share-stdin, the link on its standard input and the
// received-file service's connection handed over as a portal descriptor.

#include "collab/service_call.h"
#include "i18n/translate.h"
#include "support/automation_client.h"
#include "support/fuse_program.h"
#include "support/running_explorer.h"
#include "support/workspace_sim.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;
using namespace files::collaboration;
using files::i18n::translate;

// The record id that SetUp gives /docs/report.txt in the simulated workspace and that issued_link
// asks the share service to link to; the two must agree or the link would name a record the
// workspace does not hold.
std::string const record_text = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";

class ReceivedShareLaunch : public ::testing::Test {
protected:
    // The whole fixture is skipped when FUSE is unavailable or the simulator reports a failure, so
    // every test here runs against a mounted workspace.
    void SetUp() override
    {
        if (auto why = test_support::fuse_unavailable())
            GTEST_SKIP() << *why;
        // Only /docs/report.txt carries a record id in the simulator's state; other.txt written
        // below sits beside it without one.
        Json const state { { "files", { { "/docs/report.txt", { { "record_id", record_text } } } } } };
        m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace", state);
        if (!m_sim->failure().empty())
            GTEST_SKIP() << m_sim->failure();
        // The simulator's state names the record, but the explorer lists what is in the backing
        // folder, so the files are also written there.
        std::filesystem::create_directories(m_sim->backing() / "docs");
        std::ofstream(m_sim->backing() / "docs" / "report.txt") << "hello\n";
        std::ofstream(m_sim->backing() / "docs" / "other.txt") << "other\n";
        // The folder that launch passes as the path to open, which share mode is expected to
        // ignore.
        m_dir.make_folder("elsewhere");
    }

    // Asks the simulator's share endpoint to create a link for record_text. When the call fails or
    // answers with anything but LinkCreated, it records a non-fatal failure and returns an empty
    // string, so the test goes on and fails on its own expectations.
    std::string issued_link()
    {
        ShareRequest request { share_schema_version, CreateLink { *Uuid::parse(record_text), 0, 1ull << 50, 5 } };
        auto response = service_call(ShareEndpoint { m_sim->share_socket() }, request);
        // The response may be empty when the call itself failed, and get_if gives nullptr when the
        // body holds another answer; both end as nullptr.
        auto const* created = response ? std::get_if<LinkCreated>(&response->body) : nullptr;
        EXPECT_NE(created, nullptr);
        return created ? created->link : std::string();
    }

    // Starts the program in share mode with `input` on standard input, and
    // a path to open that share mode ignores; answers its snapshot and
    // status line once it is idle.
    std::pair<Json, std::string> launch(std::string const& input)
    {
        // The received-file connection is opened before the program starts and handed to it as an
        // inherited descriptor; KESU_PORTAL_FDS tells the program which descriptor number carries
        // it.
        auto connection = m_sim->connect_received();
        test_support::ExplorerLaunch launch;
        // Only the simulator's root is given as a workspace root, so the ordinary start that the
        // failure test expects is that root.
        launch.environment = { "KESU_WORKSPACE_ROOTS=" + m_sim->root().string(), "KESU_PORTAL_FDS=kesu-fs:3" };
        launch.arguments = { "--open-share-stdin" };
        launch.standard_input = input;
        launch.descriptors = { connection.get() };
        // The start path is the elsewhere folder, so a snapshot showing either /docs or the root
        // shows that share mode chose it.
        test_support::RunningExplorer explorer(m_dir, m_dir / "elsewhere", launch);
        auto client = test_support::AutomationClient::connect(explorer.socket());
        // On a failed connection, the message carries both the client's error and the program's
        // standard error; launch then returns an empty snapshot and status.
        EXPECT_TRUE(client) << (client ? "" : client.error().text()) << explorer.standard_error();
        if (!client)
            return {};
        (void)client->request({ { "op", "wait_idle" } });
        auto snapshot = (*client->request({ { "op", "snapshot" } }))["snapshot"];
        // The status line is read as the "value" of the accessibility tree's root, or empty when
        // the root has none.
        auto status = (*client->request({ { "op", "accessibility" } }))["tree"].value("value", "");
        (void)client->request({ { "op", "quit" } });
        (void)explorer.wait();
        return { snapshot, status };
    }

    // Owns the temporary folder that holds the workspace and the elsewhere folder.
    test_support::TempDir m_dir;
    std::unique_ptr<test_support::WorkspaceSim> m_sim;
};

// The link is sent with a trailing CR LF; the program shows the folder of the admitted file with
// only that file selected.
TEST_F(ReceivedShareLaunch, TheAdmittedFileIsShownSelectedInItsFolder)
{
    auto const link = issued_link();
    auto const [snapshot, status] = launch(link + "\r\n");
    EXPECT_EQ(snapshot["directory"], (m_sim->root() / "docs").string()) << snapshot.dump();
    EXPECT_EQ(snapshot["selected_names"], Json::array({ "report.txt" })) << snapshot.dump();
    EXPECT_TRUE(status.starts_with(translate("files-received-file"))) << status;
    // The link went without its line end.
    EXPECT_EQ(Json::parse(m_sim->command("last-request received"))["link"], link);
}

// Input that can never be a link ends in the ordinary start with a notice and without a request to
// the service; a link that the service refuses ends there too, with the refused notice.
TEST_F(ReceivedShareLaunch, FailuresOpenTheOrdinaryStartWithTheNotice)
{
    struct Row {
        char const* name;
        std::string input;
        std::string notice;
    };
    // One row per rejected input: only line ends, which leave nothing once they are removed; 16385
    // bytes, which is over the size the program takes; and a 0xff byte, which is never valid
    // UTF-8.
    Row const rows[] = {
        { "only line ends", "\r\n\n\r", translate("files-received-link-empty") },
        { "16385 bytes", std::string(16385, 'k'), translate("files-received-link-too-large") },
        { "not text", "kesu://share/\xff", translate("files-received-link-invalid-text") },
    };
    for (auto const& row : rows) {
        // All rows run the same assertions, so the trace labels each failure with its row.
        SCOPED_TRACE(row.name);
        auto const [snapshot, status] = launch(row.input);
        // The ordinary start: the workspace root, not the path to open.
        EXPECT_EQ(snapshot["directory"], m_sim->root().string()) << snapshot.dump();
        EXPECT_TRUE(status.starts_with(row.notice)) << status;
    }
    // None of them reached the service.
    EXPECT_EQ(m_sim->command("requests received"), "0");

    // The simulator is told to refuse, so this well-formed link reaches the service and comes back
    // refused.
    ASSERT_EQ(m_sim->command("received refuse 2"), "ok");
    auto const [snapshot, status] = launch("kesu://share/unknown\n");
    EXPECT_EQ(snapshot["directory"], m_sim->root().string());
    EXPECT_TRUE(
        status.starts_with(files::i18n::translate_with("files-received-refused", { { "code", "InvalidLink" } })))
        << status;
}

}
