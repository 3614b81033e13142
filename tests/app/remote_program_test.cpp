// The running program against the test servers, driven over its automation
// endpoint as the desktop would: an account added with kesu-files-accounts,
// browsed, downloaded from, renamed and deleted on the server, and a failed
// sign-in seen in the account's status.

#include "remote/remote_fixture.h"
#include "services/accounts/secret_vault.h"
#include "support/automation_client.h"
#include "support/running_explorer.h"
#include "support/scoped_env.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace remote_test;
using test_support::read_file;

namespace {

// Records a failure when there is no answer or "ok" is not true; without an answer it returns an
// empty object, so later lookups give nulls.
nlohmann::json ask(test_support::AutomationClient& client, nlohmann::json const& request)
{
    auto answer = client.request(request);
    EXPECT_TRUE(answer) << request.dump();
    if (!answer)
        return nlohmann::json::object();
    EXPECT_EQ((*answer)["ok"], true) << answer->dump();
    return *answer;
}

// Every text of the accessibility tree, one per line.
void collect_texts(nlohmann::json const& node, std::string& out)
{
    // Depth first, each non-empty label, value and description string of a node on its own line,
    // before the node's children.
    for (auto const* field : { "label", "value", "description" }) {
        if (node.contains(field) && node[field].is_string() && !node[field].get<std::string>().empty())
            out += node[field].get<std::string>() + "\n";
    }
    if (node.contains("children")) {
        for (auto const& child : node["children"])
            collect_texts(child, out);
    }
}

std::string tree_texts(test_support::AutomationClient& client)
{
    std::string texts;
    collect_texts(ask(client, { { "op", "accessibility" } })["tree"], texts);
    return texts;
}

// Fetches the resources afresh on each call, so the result reflects the program's current state;
// gives JSON null when no resource has both the kind and the label.
nlohmann::json find_resource(test_support::AutomationClient& client, std::string const& kind, std::string const& label)
{
    auto const answer = ask(client, { { "op", "resources" } });
    for (auto const& resource : answer["resources"]) {
        if (resource["kind"] == kind && resource["label"] == label)
            return resource;
    }
    return nullptr;
}

// The first action with the given operation, or JSON null.
nlohmann::json action_of(nlohmann::json const& resource, std::string const& operation)
{
    for (auto const& action : resource["actions"]) {
        if (action["operation"] == operation)
            return action;
    }
    return nullptr;
}

// Starts the action as an effect and waits for its result.
nlohmann::json run_effect(test_support::AutomationClient& client, nlohmann::json const& action, std::uint8_t serial,
    nlohmann::json args = nlohmann::json::object())
{
    // The invocation id is 32 hex digits: 30 zeros, then serial as two digits. Serial 5 gives "0"
    // and "5", and serial 26 gives "1a"; the three-char buffer holds both digits of any uint8_t
    // and the terminator.
    auto const id = std::string(30, '0') + (serial < 16 ? "0" : "") + [&] {
        char text[3];
        std::snprintf(text, sizeof text, "%x", serial);
        return std::string(text);
    }();
    auto started = ask(client,
        { { "op", "start_effect" }, { "action_id", action["action_id"] }, { "kind", 1 },
            { "payload", action["payload"] }, { "args", args }, { "invocation_id", id } });
    EXPECT_EQ(started["outcome"], "started") << started.dump();
    // Polls every 20 ms for up to 40 seconds; a null result means the effect has not finished yet.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline) {
        auto result = ask(client, { { "op", "take_effect_result" }, { "invocation_id", id } })["result"];
        if (!result.is_null())
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "no result for " << action.dump();
    return nullptr;
}

// Runs the accounts program through the shell with XDG_CONFIG_HOME set to config_home and writes
// the password on its standard input. Returns -1 when FILES_BINARY_DIR is unset or popen fails,
// and pclose's status otherwise, which is 0 on success.
int add_with_command(std::filesystem::path const& config_home, std::string const& url, std::string const& password)
{
    char const* build = std::getenv("FILES_BINARY_DIR");
    if (!build)
        return -1;
    auto const program = std::filesystem::path(build) / "kesu-files-accounts";
    auto const command = "XDG_CONFIG_HOME='" + config_home.string() + "' '" + program.string()
        + "' add --kind webdav --url '" + url
        + "' --user alice --name 'Team drive' --id team --password-stdin >/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe)
        return -1;
    std::fputs((password + "\n").c_str(), pipe);
    return ::pclose(pipe);
}

}

TEST_F(RemoteServerTest, TheRunningProgramWorksARemoteAccount)
{
    test_support::ScopedEnv ca("KESU_REMOTE_CA_FILE", servers().authority->ca_file().string());
    test_support::TempDir dir;
    auto const folder = dir.make_folder("work");
    auto const served = servers().dav->dav_folder();
    std::ofstream(served / "notes.txt") << "meeting notes";
    servers().dav->hand_over();
    // The account has to exist before the program starts; the test then expects to find it by its
    // name, Team drive.
    ASSERT_EQ(add_with_command(dir / "config", servers().dav->origin() + "/dav/", test_support::dav_password), 0);

    test_support::RunningExplorer program(dir, folder);
    auto client = test_support::AutomationClient::connect(program.socket());
    ASSERT_TRUE(client) << program.standard_error();

    auto account = find_resource(*client, "files.remote-account", "Team drive");
    ASSERT_FALSE(account.is_null()) << program.standard_error();
    // Each effect gets its own serial so its invocation id differs from the others.
    auto browsed = run_effect(*client, action_of(account, "browse"), 1);
    ASSERT_EQ(browsed["success"], true) << browsed.dump();
    EXPECT_NE(tree_texts(*client).find("File \u00B7 notes.txt"), std::string::npos) << tree_texts(*client);

    auto entry = find_resource(*client, "files.remote-entry", "notes.txt");
    ASSERT_FALSE(entry.is_null());
    EXPECT_EQ(run_effect(*client, action_of(entry, "download"), 2)["success"], true);
    EXPECT_EQ(read_file(folder / "notes.txt"), "meeting notes");

    // The new name goes in the effect's args, not in the action's payload.
    auto renamed = run_effect(*client, action_of(entry, "rename"), 3, { { "value", "minutes.txt" } });
    EXPECT_EQ(renamed["success"], true) << renamed.dump();
    EXPECT_EQ(read_file(served / "minutes.txt"), "meeting notes");
    // The renamed entry is no longer published, so a new browse is needed before minutes.txt can
    // be found.
    EXPECT_TRUE(find_resource(*client, "files.remote-entry", "notes.txt").is_null());

    ASSERT_EQ(run_effect(*client, action_of(account, "browse"), 4)["success"], true);
    auto minutes = find_resource(*client, "files.remote-entry", "minutes.txt");
    ASSERT_FALSE(minutes.is_null());
    EXPECT_EQ(run_effect(*client, action_of(minutes, "delete"), 5)["success"], true);
    EXPECT_FALSE(std::filesystem::exists(served / "minutes.txt"));

    // The password changes behind the program's back: the server answers
    // 401 and the account needs signing in, in the next summaries.
    auto vault = services::accounts::SecretVault::open();
    ASSERT_TRUE(vault);
    ASSERT_TRUE(vault->store(*services::accounts::AccountId::from_text("team"),
        services::accounts::Secret("an old password"), "Remote files: team"));
    auto refused = run_effect(*client, action_of(account, "browse"), 6);
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["problem_code"], "files.remote_dav_failed");
    EXPECT_EQ(refused["message"], "Sign in again in Settings before opening remote files");
    EXPECT_EQ(refused["retryable"], false);
    // The account resource is fetched again so that its action reflects the changed status;
    // invoking it with kind 2 shows the sheet whose status is then read from the tree.
    auto details = action_of(find_resource(*client, "files.remote-account", "Team drive"), "open-remote-account");
    auto shown = ask(*client,
        { { "op", "invoke" }, { "action_id", details["action_id"] }, { "kind", 2 },
            { "payload", details["payload"] } });
    EXPECT_EQ(shown["outcome"], "handled") << shown.dump();
    EXPECT_NE(tree_texts(*client).find("Status: Sign-in required"), std::string::npos) << tree_texts(*client);

    // Quitting and waiting lets the program finish writing its files before they are searched.
    ask(*client, { { "op", "quit" } });
    EXPECT_TRUE(program.wait());
    // The password went to the vault, never to a file of the program's.
    for (auto const& file : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (file.is_regular_file()) {
            EXPECT_EQ(read_file(file.path()).find(test_support::dav_password), std::string::npos) << file.path();
        }
    }
}
