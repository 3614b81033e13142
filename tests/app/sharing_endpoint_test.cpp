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
using test_support::find_node;

std::string const record_text = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";

// Fixture for the tests that drive the program over its socket. SetUp mounts the simulator, each
// test calls start() to launch the program, and TearDown stops it. The helpers dereference
// m_client, so every request has to come after start().
class SharingEndpoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without FUSE the simulator cannot be mounted, so the test is skipped rather than failed.
        if (auto why = test_support::fuse_unavailable())
            GTEST_SKIP() << *why;
        // Only /report.txt is given a record id. The plain.txt written below has none, which the
        // share-link test relies on to get a refusal.
        Json const state { { "files", { { "/report.txt", { { "record_id", record_text } } } } } };
        m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace", state);
        if (!m_sim->failure().empty())
            GTEST_SKIP() << m_sim->failure();
        // The file contents are written into the simulator's backing directory, so the program
        // sees them through the mount.
        std::ofstream(m_sim->backing() / "report.txt") << "hello\n";
        std::ofstream(m_sim->backing() / "plain.txt") << "plain\n";
    }

    // Starts the program with `people` trusted people, each with one
    // certified device; Ada is the first.
    void start(int people = 1)
    {
        // The current time in nanoseconds. Each device certificate takes this time minus one
        // second, so it is already valid when the program starts.
        auto const now_ns = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        // There are twenty names, so `people` must be at most 20 or names[i] reads past the end.
        static char const* const names[] = { "Ada", "Bo", "Cy", "Dee", "Eve", "Finn", "Gus", "Hal", "Ida", "Jo", "Kai",
            "Lu", "Max", "Ned", "Ola", "Pia", "Quin", "Rae", "Sol", "Tess" };
        Json humans = Json::array();
        for (int i = 0; i < people; ++i) {
            // Person i gets key seed i + 1 and device seed i + 101.
            // SharingPictures::person_subject uses the same key seeds, so seed 1 is Ada, 2 is Bo
            // and 3 is Cy.
            auto const person = fixtures::key_pair(static_cast<std::uint8_t>(i + 1));
            auto const device = fixtures::certificate(
                person, static_cast<std::uint8_t>(i + 101), "Laptop", now_ns - 1'000'000'000, std::nullopt);
            humans.push_back(fixtures::person_v2(person, names[i], { device }));
        }
        // The identity directory is written to a file, and the program is given that file's path
        // through the environment below.
        std::ofstream(m_dir / "identities.json") << fixtures::directory(2, humans).dump();

        test_support::ExplorerLaunch launch;
        // These two variables point the program at the mounted workspace and at the identity file
        // written above.
        launch.environment = { "KESU_WORKSPACE_ROOTS=" + m_sim->root().string(),
            "KESU_TRUSTED_IDENTITIES=" + (m_dir / "identities.json").string() };
        m_explorer = std::make_unique<test_support::RunningExplorer>(m_dir, m_sim->root(), launch);
        auto client = test_support::AutomationClient::connect(m_explorer->socket());
        ASSERT_TRUE(client) << client.error().text();
        m_client.emplace(std::move(*client));
        // Waiting for idle before returning means each test starts from a settled window.
        ask({ { "op", "wait_idle" } });
    }

    void TearDown() override
    {
        // The quit request is sent only if a client was connected, and its answer is ignored. The
        // process is then waited for so it does not outlive the temporary directory.
        if (m_client)
            (void)m_client->request({ { "op", "quit" } });
        if (m_explorer)
            (void)m_explorer->wait();
    }

    // A transport failure and an answer without "ok": true are both recorded as test failures, but
    // the answer is still returned. On a transport failure an empty Json is returned, so a caller
    // that indexes it gets null instead of crashing.
    Json ask(Json const& request)
    {
        auto answer = m_client->request(request);
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().text());
        EXPECT_TRUE(answer && (*answer)["ok"] == true) << request.dump() << " → " << (answer ? answer->dump() : "");
        return answer ? *answer : Json {};
    }

    Json tree() { return ask({ { "op", "accessibility" } })["tree"]; }
    // The status line is read as the "value" of the accessibility tree's root node, and is empty
    // if the root has none.
    std::string status() { return tree().value("value", ""); }

    // Waits until the status line starts with `text`.
    bool status_becomes(std::string const& text)
    {
        // There are up to 400 rounds, each a wait for idle plus a 25 ms sleep. That is at least
        // ten seconds before giving up.
        for (int i = 0; i < 400; ++i) {
            ask({ { "op", "wait_idle" } });
            if (status().starts_with(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ADD_FAILURE() << "the status line stayed " << status() << ", not " << text;
        return false;
    }

    // The report's resource address is built from the same record id the simulator was given. The
    // parse result is dereferenced without a check.
    std::string const report_address = files::command::record_address(*::collab::Uuid::parse(record_text));

    Json invoke(std::string const& action, int kind, Json const& payload)
    {
        // The payload travels as a JSON-encoded string, not as a nested object.
        return ask({ { "op", "invoke" }, { "action_id", action }, { "kind", kind }, { "payload", payload.dump() } });
    }

    // Selects the report and opens the context menu; the labels of its items.
    std::vector<std::string> open_menu()
    {
        // A click selects the report (a second one soon after would open it).
        auto const selected = ask({ { "op", "snapshot" } })["snapshot"]["selected_names"];
        // If the row is missing, bounds default to zeros and the click lands at (40, 0). x is 40
        // in from bounds[0], and y is halfway between bounds[1] and bounds[3].
        auto const row = find_node(tree(), [](Json const& node) { return node.value("label", "") == "report.txt"; });
        EXPECT_FALSE(row.is_null());
        auto const bounds = row.value("bounds", Json::array({ 0, 0, 0, 0 }));
        double const x = bounds[0].get<double>() + 40;
        double const y = (bounds[1].get<double>() + bounds[3].get<double>()) / 2;
        // The click is skipped when the report is already the only selection. This way, calling
        // open_menu repeatedly in one test never produces a double click.
        if (selected != Json::array({ "report.txt" })) {
            ask({ { "op", "event" }, { "type", "pointer_pressed" }, { "x", x }, { "y", y } });
            ask({ { "op", "event" }, { "type", "pointer_released" }, { "x", x }, { "y", y } });
            ask({ { "op", "wait_idle" } });
        }
        // The Menu key opens the context menu for the current selection.
        ask({ { "op", "event" }, { "type", "key" }, { "key", "Menu" } });
        ask({ { "op", "wait_idle" } });
        std::vector<std::string> labels;
        // This walks the whole tree recursively and collects every menu-item label in tree order,
        // at any depth.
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
        // The item is matched by both role and label, so a row with the same text is never chosen
        // by mistake.
        auto item = find_node(tree(), [&](Json const& node) {
            return node.value("role", "") == "menu-item" && node.value("label", "") == label;
        });
        ASSERT_FALSE(item.is_null()) << label;
        // Choosing goes through the generic control-invoke action with kind 2, addressed by the
        // item's control_id, and not through pointer events.
        auto chosen = invoke("kesu.ui.control.invoke", 2, item["control_id"]);
        EXPECT_EQ(chosen["outcome"], "handled") << chosen.dump();
    }

    Json start_share_link(std::string const& invocation)
    {
        // The invocation id is the key under which the effect's result is later collected by
        // wait_for_result.
        return ask({ { "op", "start_effect" }, { "action_id", "files.share-link" }, { "kind", 1 },
            { "payload", Json(report_address).dump() }, { "invocation_id", invocation } });
    }

    Json wait_for_result(std::string const& invocation)
    {
        for (int i = 0; i < 400; ++i) {
            // A result is handed out only once, as the first test checks, so this returns the
            // first non-null answer. It gives up after 400 polls of 25 ms each.
            auto result = ask({ { "op", "take_effect_result" }, { "invocation_id", invocation } })["result"];
            if (!result.is_null())
                return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ADD_FAILURE() << "no effect result";
        return Json {};
    }

    // The grants come from the simulator's own record of the file. The result is an empty array
    // when the record has no "grants" key.
    Json grants() { return Json::parse(m_sim->command("file /report.txt")).value("grants", Json::array()); }

    // Members are destroyed in reverse order: the client first, then the program, then the
    // simulator, and the temporary directory last.
    test_support::TempDir m_dir;
    std::unique_ptr<test_support::WorkspaceSim> m_sim;
    std::unique_ptr<test_support::RunningExplorer> m_explorer;
    std::optional<test_support::AutomationClient> m_client;
};

// Two distinct 32-hex-digit ids, so a second effect never collides with the first one's result.
std::string const first_invocation = "0102030405060708090a0b0c0d0e0f10";
std::string const second_invocation = "1112131415161718191a1b1c1d1e1f20";

TEST_F(SharingEndpoint, AShareLinkEffectPutsTheIssuedLinkOnTheClipboard)
{
    start();
    auto started = start_share_link(first_invocation);
    EXPECT_EQ(started["outcome"], "started") << started.dump();
    auto result = wait_for_result(first_invocation);
    EXPECT_EQ(result["success"], true) << result.dump();
    // Taken once: the machine is idle again.
    EXPECT_TRUE(ask({ { "op", "take_effect_result" }, { "invocation_id", first_invocation } })["result"].is_null());

    // Exactly one grant must exist. The clipboard text is then compared with the link built from
    // that grant's id.
    ASSERT_EQ(grants().size(), 1u);
    EXPECT_EQ(ask({ { "op", "clipboard" } })["text"], "kesu://share/" + grants()[0]["grant_id"].get<std::string>());
    EXPECT_TRUE(status().starts_with(translate("files-link-copied"))) << status();

    // The menu shows the new grant at once, without waiting for a re-read.
    auto const labels = open_menu();
    // The revoke item for the shared link has to appear as soon as the link is issued.
    EXPECT_NE(std::ranges::find(
                  labels, translate_with("files-revoke-subject", { { "subject", translate("files-shared-link") } })),
        labels.end());

    // A file outside the workspace's records cannot be shared.
    auto plain = ask({ { "op", "start_effect" }, { "action_id", "files.share-link" }, { "kind", 1 },
        { "payload", Json(files::command::entry_address((m_sim->root() / "plain.txt").string())).dump() },
        { "invocation_id", second_invocation } });
    // plain.txt has no record id, so the effect is refused at once and its failure comes in the
    // start answer itself, with no polling.
    EXPECT_EQ(plain["outcome"], "immediate") << plain.dump();
    EXPECT_EQ(plain["result"]["failure"], "sharing is unavailable for this file") << plain.dump();
}

TEST_F(SharingEndpoint, ShareWithAPersonThenRevoke)
{
    start();
    auto labels = open_menu();
    auto const share_with_ada = translate_with("files-share-with", { { "person", "Ada" } });
    ASSERT_NE(std::ranges::find(labels, share_with_ada), labels.end());
    choose(share_with_ada);
    // The status names Ada as the recipient once the share is delivered.
    EXPECT_TRUE(status_becomes(translate_with("files-share-created-delivered", { { "person", "Ada" } })));
    // The simulator's last share request must be ShareWithPerson, addressed to Ada's one certified
    // device.
    auto const seen = Json::parse(m_sim->command("last-request share"));
    EXPECT_EQ(seen["command"], "ShareWithPerson");
    EXPECT_EQ(seen["devices"].size(), 1u);

    auto const revoke_ada = translate_with("files-revoke-subject", { { "subject", "Ada" } });
    labels = open_menu();
    ASSERT_NE(std::ranges::find(labels, revoke_ada), labels.end());
    choose(revoke_ada);
    EXPECT_TRUE(status_becomes(translate("files-access-revoked")));

    // After revoking, the revoke item is gone, but the general sharing item stays.
    labels = open_menu();
    EXPECT_EQ(std::ranges::find(labels, revoke_ada), labels.end());
    EXPECT_NE(std::ranges::find(labels, translate("files-sharing-access")), labels.end());
    // Escape closes the menu before the sharing sheet is opened by command.
    ask({ { "op", "event" }, { "type", "key" }, { "key", "Escape" } });

    // The sheet lists the grant as revoked and counts no active one.
    auto sheet = invoke("files.entry-command", 2, Json::array({ "sharing", report_address }));
    EXPECT_EQ(sheet["outcome"], "handled") << sheet.dump();
    ask({ { "op", "wait_idle" } });
    auto const text = tree().dump();
    // The summary must be rendered with a count of 0.
    EXPECT_NE(text.find(translate_with("files-sharing-summary", { { "count", 0 } })), std::string::npos) << text;
    EXPECT_NE(text.find(translate("files-grant-revoked")), std::string::npos) << text;
    // Ada is known: her certified laptop is named.
    EXPECT_NE(text.find("Laptop"), std::string::npos) << text;
}

TEST_F(SharingEndpoint, AServiceThatNeverAnswersKeepsTheWindowResponsiveAndRefusesASecondShare)
{
    start();
    // The simulator is set to leave share requests unanswered, so the first link job stays
    // pending.
    ASSERT_EQ(m_sim->command("share hang"), "ok");
    EXPECT_EQ(start_share_link(first_invocation)["outcome"], "started");
    EXPECT_TRUE(status_becomes(translate("files-creating-one-use-link")));

    // The window answers while the job waits, and refuses a second share.
    auto second = invoke("files.share-link", 1, Json(report_address));
    // A direct invoke of the same action is refused with the pending-link text while the job
    // waits.
    EXPECT_EQ(second["outcome"], "failed");
    EXPECT_EQ(second["failure"], translate("files-share-link-pending"));
    auto const labels = open_menu();
    // The label of the link composer item for view access, one day and one use, built the way the
    // menu builds it.
    auto const composer = translate_with("files-share-composer-link",
        { { "permission", translate("files-share-choice-view") }, { "expiry", translate("files-share-choice-day") },
            { "uses", translate("files-share-choice-one-use") } });
    ASSERT_NE(std::ranges::find(labels, composer), labels.end());
    choose(composer);
    EXPECT_TRUE(status_becomes(translate("files-share-change-pending")));
    // A second start_effect is refused with a different message, and the first job's result is
    // still not available.
    EXPECT_EQ(start_share_link(second_invocation)["failure"], "another file operation is still running");
    EXPECT_TRUE(ask({ { "op", "take_effect_result" }, { "invocation_id", first_invocation } })["result"].is_null());
    // Only one connection to the share service was ever opened.
    EXPECT_EQ(m_sim->command("connections share"), "1");

    // The service gives up without a word: the effect fails with the share
    // problem code.
    ASSERT_EQ(m_sim->command("share normal"), "ok");
    auto result = wait_for_result(first_invocation);
    EXPECT_EQ(result["success"], false) << result.dump();
    EXPECT_EQ(result["problem_code"], "files.share_failed");
    // The failure is reported as not retryable.
    EXPECT_EQ(result["retryable"], false);
    // The prefix is taken with an empty error, so the check holds whatever error detail follows.
    EXPECT_TRUE(result["message"].get<std::string>().starts_with(
        translate_with("files-share-no-response", { { "error", "" } })))
        << result.dump();
    // No grant was created by the failed job.
    EXPECT_TRUE(grants().empty());
}

}

namespace {

// Pictures for people to look at, written beside the build.
class SharingPictures : public SharingEndpoint {
protected:
    // The picture is rendered under FILES_BINARY_DIR/pictures, or ./pictures when the variable is
    // unset. Only the file's existence is checked.
    void picture(std::string const& name)
    {
        char const* build = std::getenv("FILES_BINARY_DIR");
        auto const path = std::filesystem::path(build ? build : ".") / "pictures" / (name + ".png");
        auto rendered = ask({ { "op", "render" }, { "path", path.string() } });
        EXPECT_TRUE(std::filesystem::exists(path)) << rendered.dump();
    }

    void resize(int width, int height)
    {
        ask({ { "op", "size" }, { "width", width }, { "height", height } });
        ask({ { "op", "wait_idle" } });
    }

    // The person's public key comes from the same seed used by start(), so seeds 1 to 3 match Ada,
    // Bo and Cy.
    static Json person_subject(std::uint8_t seed)
    {
        return { { "kind", "person" }, { "person", fixtures::key_json(fixtures::key_pair(seed).public_key) } };
    }
};

TEST_F(SharingPictures, TheMenuAndTheSheetOfASharedFile)
{
    Json const link { { "kind", "bearer_link" } };
    // The number n is appended as one more character, so a grant id has the same length as the
    // other ids only for single-digit n. The redemption count is 1 only for exhausted grants.
    auto grant = [](int n, Json subject, char const* permission, char const* status, Json expires, Json uses) {
        return Json { { "grant_id", "5e000000-0000-4000-8000-00000000000" + std::to_string(n) },
            { "subject", std::move(subject) }, { "permission", permission }, { "status", status },
            { "expires_at_ms", std::move(expires) }, { "redemptions", status == std::string("exhausted") ? 1 : 0 },
            { "max_redemptions", std::move(uses) } };
    };
    // Five grants: an active link, Ada with edit access, Bo expired, Cy revoked, and an exhausted
    // link.
    Json const state { { "record_id", record_text },
        { "grants",
            { grant(1, link, "View", "active", 1893456000000, 1),
                grant(2, person_subject(1), "Edit", "active", nullptr, nullptr),
                grant(3, person_subject(2), "View", "expired", 1700000000000, nullptr),
                grant(4, person_subject(3), "View", "revoked", nullptr, nullptr),
                grant(5, link, "Edit", "exhausted", 1893456000000, 1) } } };
    // The file's state is replaced in the simulator before the program is launched with three
    // people.
    ASSERT_EQ(m_sim->command("set-file /report.txt " + state.dump()), "ok");
    start(3);

    // Each window size runs the same steps: open the menu and count its items, take a picture,
    // close it, then open the sheet, check it, take a picture and close it.
    for (auto [width, height] : { std::pair { 1280, 800 }, std::pair { 800, 600 } }) {
        auto const size = std::to_string(width) + "x" + std::to_string(height);
        resize(width, height);
        auto const labels = open_menu();
        // Ada's and the link's active grants can be revoked; nobody else's.
        auto const revokes = [&](std::string const& subject) {
            return std::ranges::count(labels, translate_with("files-revoke-subject", { { "subject", subject } }));
        };
        // There are two link grants but only one revoke item, because the exhausted link is not
        // active.
        EXPECT_EQ(revokes(translate("files-shared-link")), 1);
        EXPECT_EQ(revokes("Ada"), 1);
        // Bo's grant is expired and Cy's is revoked, so neither gets a revoke item.
        EXPECT_EQ(revokes("Bo") + revokes("Cy"), 0);
        picture("sharing-menu-three-people-" + size);
        ask({ { "op", "event" }, { "type", "key" }, { "key", "Escape" } });
        invoke("files.entry-command", 2, Json::array({ "sharing", report_address }));
        ask({ { "op", "wait_idle" } });
        auto const text = tree().dump();
        for (char const* status :
            { "files-grant-active", "files-grant-expired", "files-grant-revoked", "files-grant-exhausted" })
            EXPECT_NE(text.find(translate(status)), std::string::npos) << status;
        picture("sharing-sheet-five-grants-" + size);
        ask({ { "op", "event" }, { "type", "key" }, { "key", "Escape" } });
        ask({ { "op", "wait_idle" } });
    }
}

TEST_F(SharingPictures, OnlyTheFirstSixteenOfTwentyPeople)
{
    // All twenty names are used, so the menu has more people than it offers.
    start(20);
    auto const labels = open_menu();
    auto const offers = [&](char const* name) {
        return std::ranges::count(labels, translate_with("files-share-with", { { "person", name } })) == 1;
    };
    // People are offered in directory order, by name: Pia is the 16th.
    for (auto const* name : { "Ada", "Bo", "Ned", "Pia" })
        EXPECT_TRUE(offers(name)) << name;
    // The 17th to 20th people in directory order are not offered.
    for (auto const* name : { "Quin", "Rae", "Sol", "Tess" })
        EXPECT_FALSE(offers(name)) << name;
    // Scrolled to where the sixteenth person's entries end and the links
    // begin.
    ask({ { "op", "event" }, { "type", "scroll" }, { "x", 430 }, { "y", 400 }, { "dx", 0 }, { "dy", 4150 } });
    ask({ { "op", "wait_idle" } });
    // The picture is taken after the scroll settles.
    picture("sharing-menu-twenty-people-1280x800");
}

}
