// Sharing through the whole program, driven the way the desktop drives it:
// headless, over the automation endpoint, with the workspace simulator
// mounted as its workspace and a trusted identity directory of one person.

#include "command/resource_address.h"
#include "i18n/translate.h"
#include "support/automation_client.h"
#include "support/fuse_program.h"
#include "support/identity_fixtures.h"
#include "support/running_explorer.h"
#include "support/workspace_sim.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;
namespace fixtures = files::collaboration::testing;
using files::i18n::translate;
using files::i18n::translate_with;

std::string const record_text = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";

Json find_node(Json const& node, std::function<bool(Json const&)> const& wanted)
{
    if (wanted(node))
        return node;
    for (auto const& child : node.value("children", Json::array())) {
        if (auto found = find_node(child, wanted); !found.is_null())
            return found;
    }
    return Json {};
}

class SharingEndpoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = test_support::fuse_unavailable())
            GTEST_SKIP() << *why;
        Json const state { { "files", { { "/report.txt", { { "record_id", record_text } } } } } };
        m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace", state);
        if (!m_sim->failure().empty())
            GTEST_SKIP() << m_sim->failure();
        std::ofstream(m_sim->backing() / "report.txt") << "hello\n";
        std::ofstream(m_sim->backing() / "plain.txt") << "plain\n";

        auto const ada = fixtures::key_pair(1);
        auto const now_ns = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        auto const laptop = fixtures::certificate(ada, 11, "Laptop", now_ns - 1'000'000'000, std::nullopt);
        std::ofstream(m_dir / "identities.json")
            << fixtures::directory(2, Json::array({ fixtures::person_v2(ada, "Ada", { laptop }) })).dump();

        test_support::ExplorerLaunch launch;
        launch.environment = { "KESU_WORKSPACE_ROOTS=" + m_sim->root().string(),
            "KESU_TRUSTED_IDENTITIES=" + (m_dir / "identities.json").string() };
        m_explorer = std::make_unique<test_support::RunningExplorer>(m_dir, m_sim->root(), launch);
        auto client = test_support::AutomationClient::connect(m_explorer->socket());
        ASSERT_TRUE(client) << client.error().text();
        m_client.emplace(std::move(*client));
        ask({ { "op", "wait_idle" } });
    }

    void TearDown() override
    {
        if (m_client)
            (void)m_client->request({ { "op", "quit" } });
        if (m_explorer)
            (void)m_explorer->wait();
    }

    Json ask(Json const& request)
    {
        auto answer = m_client->request(request);
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().text());
        EXPECT_TRUE(answer && (*answer)["ok"] == true) << request.dump() << " → " << (answer ? answer->dump() : "");
        return answer ? *answer : Json {};
    }

    Json tree() { return ask({ { "op", "accessibility" } })["tree"]; }
    std::string status() { return tree().value("value", ""); }

    // Waits until the status line starts with `text`.
    bool status_becomes(std::string const& text)
    {
        for (int i = 0; i < 400; ++i) {
            ask({ { "op", "wait_idle" } });
            if (status().starts_with(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ADD_FAILURE() << "the status line stayed " << status() << ", not " << text;
        return false;
    }

    std::string const report_address = files::command::record_address(*::collab::Uuid::parse(record_text));

    Json invoke(std::string const& action, int kind, Json const& payload)
    {
        return ask({ { "op", "invoke" }, { "action_id", action }, { "kind", kind }, { "payload", payload.dump() } });
    }

    // Selects the report and opens the context menu; the labels of its items.
    std::vector<std::string> open_menu()
    {
        invoke("files.entry-command", 1, Json::array({ "copy", report_address }));
        ask({ { "op", "event" }, { "type", "key" }, { "key", "Menu" } });
        ask({ { "op", "wait_idle" } });
        std::vector<std::string> labels;
        std::function<void(Json const&)> collect = [&](Json const& node) {
            if (node.value("role", "") == "menu-item")
                labels.push_back(node.value("label", ""));
            for (auto const& child : node.value("children", Json::array()))
                collect(child);
        };
        collect(tree());
        return labels;
    }

    // Chooses the open menu's item `label`.
    void choose(std::string const& label)
    {
        auto item = find_node(tree(), [&](Json const& node) {
            return node.value("role", "") == "menu-item" && node.value("label", "") == label;
        });
        ASSERT_FALSE(item.is_null()) << label;
        auto chosen = invoke("kesu.ui.control.invoke", 2, item["control_id"]);
        EXPECT_EQ(chosen["outcome"], "handled") << chosen.dump();
    }

    Json start_share_link(std::string const& invocation)
    {
        return ask({ { "op", "start_effect" }, { "action_id", "files.share-link" }, { "kind", 1 },
            { "payload", Json(report_address).dump() }, { "invocation_id", invocation } });
    }

    Json wait_for_result(std::string const& invocation)
    {
        for (int i = 0; i < 400; ++i) {
            auto result = ask({ { "op", "take_effect_result" }, { "invocation_id", invocation } })["result"];
            if (!result.is_null())
                return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ADD_FAILURE() << "no effect result";
        return Json {};
    }

    Json grants() { return Json::parse(m_sim->command("file /report.txt")).value("grants", Json::array()); }

    test_support::TempDir m_dir;
    std::unique_ptr<test_support::WorkspaceSim> m_sim;
    std::unique_ptr<test_support::RunningExplorer> m_explorer;
    std::optional<test_support::AutomationClient> m_client;
};

std::string const first_invocation = "0102030405060708090a0b0c0d0e0f10";
std::string const second_invocation = "1112131415161718191a1b1c1d1e1f20";

TEST_F(SharingEndpoint, AShareLinkEffectPutsTheIssuedLinkOnTheClipboard)
{
    auto started = start_share_link(first_invocation);
    EXPECT_EQ(started["outcome"], "started") << started.dump();
    auto result = wait_for_result(first_invocation);
    EXPECT_EQ(result["success"], true) << result.dump();
    // Taken once: the machine is idle again.
    EXPECT_TRUE(ask({ { "op", "take_effect_result" }, { "invocation_id", first_invocation } })["result"].is_null());

    ASSERT_EQ(grants().size(), 1u);
    EXPECT_EQ(ask({ { "op", "clipboard" } })["text"], "kesu://share/" + grants()[0]["grant_id"].get<std::string>());
    EXPECT_TRUE(status().starts_with(translate("files-link-copied"))) << status();

    // The menu shows the new grant at once, without waiting for a re-read.
    auto const labels = open_menu();
    EXPECT_NE(std::ranges::find(
                  labels, translate_with("files-revoke-subject", { { "subject", translate("files-shared-link") } })),
        labels.end());

    // A file outside the workspace's records cannot be shared.
    auto plain = ask({ { "op", "start_effect" }, { "action_id", "files.share-link" }, { "kind", 1 },
        { "payload", Json(files::command::entry_address((m_sim->root() / "plain.txt").string())).dump() },
        { "invocation_id", second_invocation } });
    EXPECT_EQ(plain["outcome"], "immediate") << plain.dump();
    EXPECT_EQ(plain["result"]["failure"], "sharing is unavailable for this file") << plain.dump();
}

TEST_F(SharingEndpoint, ShareWithAPersonThenRevoke)
{
    auto labels = open_menu();
    auto const share_with_ada = translate_with("files-share-with", { { "person", "Ada" } });
    ASSERT_NE(std::ranges::find(labels, share_with_ada), labels.end());
    choose(share_with_ada);
    EXPECT_TRUE(status_becomes(translate_with("files-share-created-delivered", { { "person", "Ada" } })));
    auto const seen = Json::parse(m_sim->command("last-request share"));
    EXPECT_EQ(seen["command"], "ShareWithPerson");
    EXPECT_EQ(seen["devices"].size(), 1u);

    auto const revoke_ada = translate_with("files-revoke-subject", { { "subject", "Ada" } });
    labels = open_menu();
    ASSERT_NE(std::ranges::find(labels, revoke_ada), labels.end());
    choose(revoke_ada);
    EXPECT_TRUE(status_becomes(translate("files-access-revoked")));

    labels = open_menu();
    EXPECT_EQ(std::ranges::find(labels, revoke_ada), labels.end());
    EXPECT_NE(std::ranges::find(labels, translate("files-sharing-access")), labels.end());
    ask({ { "op", "event" }, { "type", "key" }, { "key", "Escape" } });

    // The sheet lists the grant as revoked and counts no active one.
    auto sheet = invoke("files.entry-command", 2, Json::array({ "sharing", report_address }));
    EXPECT_EQ(sheet["outcome"], "handled") << sheet.dump();
    ask({ { "op", "wait_idle" } });
    auto const text = tree().dump();
    EXPECT_NE(text.find(translate_with("files-sharing-summary", { { "count", 0 } })), std::string::npos) << text;
    EXPECT_NE(text.find(translate("files-grant-revoked")), std::string::npos) << text;
    // Ada is known: her certified laptop is named.
    EXPECT_NE(text.find("Laptop"), std::string::npos) << text;
}

TEST_F(SharingEndpoint, AServiceThatNeverAnswersKeepsTheWindowResponsiveAndRefusesASecondShare)
{
    ASSERT_EQ(m_sim->command("share hang"), "ok");
    EXPECT_EQ(start_share_link(first_invocation)["outcome"], "started");
    EXPECT_TRUE(status_becomes(translate("files-creating-one-use-link")));

    // The window answers while the job waits, and refuses a second share.
    auto second = invoke("files.share-link", 1, Json(report_address));
    EXPECT_EQ(second["outcome"], "failed");
    EXPECT_EQ(second["failure"], translate("files-share-link-pending"));
    auto const labels = open_menu();
    auto const composer = translate_with("files-share-composer-link",
        { { "permission", translate("files-share-choice-view") }, { "expiry", translate("files-share-choice-day") },
            { "uses", translate("files-share-choice-one-use") } });
    ASSERT_NE(std::ranges::find(labels, composer), labels.end());
    choose(composer);
    EXPECT_TRUE(status_becomes(translate("files-share-change-pending")));
    EXPECT_EQ(start_share_link(second_invocation)["failure"], "another file operation is still running");
    EXPECT_TRUE(ask({ { "op", "take_effect_result" }, { "invocation_id", first_invocation } })["result"].is_null());
    EXPECT_EQ(m_sim->command("connections share"), "1");

    // The service gives up without a word: the effect fails with the share
    // problem code.
    ASSERT_EQ(m_sim->command("share normal"), "ok");
    auto result = wait_for_result(first_invocation);
    EXPECT_EQ(result["success"], false) << result.dump();
    EXPECT_EQ(result["problem_code"], "files.share_failed");
    EXPECT_EQ(result["retryable"], false);
    EXPECT_TRUE(result["message"].get<std::string>().starts_with(
        translate_with("files-share-no-response", { { "error", "" } })))
        << result.dump();
    EXPECT_TRUE(grants().empty());
}

}
