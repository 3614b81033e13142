// The real program's endpoint under a hostile client: values nested far
// deeper than any request needs, in every member, and lines of random bytes.
// Each is answered with an error and the program keeps answering. Ending the
// program with SIGTERM or SIGINT takes its socket file away.

#include "support/automation_client.h"
#include "support/running_explorer.h"
#include "support/temp_dir.h"

#include <csignal>
#include <random>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using test_support::RunningExplorer;

// 100,000 levels, far past the 64-level bound the refusal names.
constexpr std::size_t deep = 100'000;

// With deep at 3 this would be [[[]]].
std::string nested_arrays() { return std::string(deep, '[') + std::string(deep, ']'); }

// With deep at 2 this would be {"a":{"a":1}}.
std::string nested_objects()
{
    std::string text;
    for (std::size_t i = 0; i < deep; ++i)
        text += "{\"a\":";
    text += "1";
    text += std::string(deep, '}');
    return text;
}

// Builds 1 to 4096 random bytes ended by one newline; inner newlines become '[' so each call is
// exactly one request line.
std::string random_line(std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(1, 4096);
    std::string line(length(random), ' ');
    for (auto& c : line) {
        c = static_cast<char>(byte(random));
        if (c == '\n')
            c = '[';
    }
    // Something printable first, so that no line is blank and goes unanswered.
    line.front() = '[';
    return line + '\n';
}

// The answer must be ok and echo id 7, proving the connection is still in step after the previous
// line.
void expect_still_answering(test_support::AutomationClient& client, RunningExplorer& explorer)
{
    auto answer = client.request({ { "op", "title" }, { "id", 7 } });
    // The program's stderr is added to the message to show why it stopped answering.
    ASSERT_TRUE(answer) << answer.error().text() << "\n" << explorer.standard_error();
    EXPECT_EQ((*answer)["ok"], true);
    EXPECT_EQ((*answer)["id"], 7);
    EXPECT_TRUE(explorer.alive());
}

}

TEST(HostileClient, DeepNestingInAnyMemberIsRefusedAndTheProgramStaysUp)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    RunningExplorer explorer(dir, dir / "shown");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();

    auto const arrays = nested_arrays();
    auto const objects = nested_objects();
    // The nested arrays dumped as one JSON string: the deep value sits inside a string member and
    // only appears once that string is decoded.
    auto const payload_text = nlohmann::json(arrays).dump();
    struct Case {
        char const* name;
        std::string line;
    };
    // Each case places the deep value in a different member or in the line itself; unclosed never
    // closes its arrays.
    std::vector<Case> const cases {
        { "id", R"({"id":)" + arrays + R"(,"op":"snapshot"})" },
        { "id of objects", R"({"id":)" + objects + R"(,"op":"snapshot"})" },
        { "op", R"({"op":)" + arrays + "}" },
        { "payload value", R"({"op":"invoke","action_id":"files.folder-command","kind":2,"payload":)" + arrays + "}" },
        { "payload text",
            R"({"op":"invoke","action_id":"files.folder-command","kind":2,"payload":)" + payload_text + "}" },
        { "payload text of start_effect",
            R"({"op":"start_effect","action_id":"files.open","kind":1,)"
            R"("invocation_id":"000102030405060708090a0b0c0d0e0f","payload":)"
                + payload_text + "}" },
        { "args", R"({"op":"invoke","action_id":"x","kind":1,"args":{"value":)" + objects + "}}" },
        { "modifiers", R"({"op":"event","type":"key","text":"a","modifiers":)" + arrays + "}" },
        { "event position", R"({"op":"event","type":"pointer_moved","x":)" + arrays + "}" },
        { "unknown member", R"({"op":"title","extra":)" + objects + "}" },
        { "whole request", arrays },
        { "unclosed", std::string(deep, '[') },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client->send_raw(c.line + "\n"));
        auto answer = client->read_answer();
        ASSERT_TRUE(answer) << answer.error().text() << "\n" << explorer.standard_error();
        EXPECT_EQ((*answer)["ok"], false);
        // A refused line echoes no id, even though most cases carry one.
        EXPECT_FALSE(answer->contains("id"));
        auto error = (*answer)["error"].get<std::string>();
        EXPECT_NE(error.find("deeper than 64 levels"), std::string::npos) << error;
        // Every refusal must be followed by a working request on the same connection.
        expect_still_answering(*client, explorer);
    }

    // Nesting up to the bound, the request object counted, is an ordinary request.
    auto shallow = std::string(63, '[') + std::string(63, ']');
    ASSERT_TRUE(client->send_raw(R"({"op":"title","id":)" + shallow + "}\n"));
    auto answer = client->read_answer();
    ASSERT_TRUE(answer) << answer.error().text();
    EXPECT_EQ((*answer)["ok"], true);
    // The id is echoed back unchanged as the nested array.
    EXPECT_EQ((*answer)["id"].dump(), shallow);
}

TEST(HostileClient, RandomBytesAreAnsweredWithErrors)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    RunningExplorer explorer(dir, dir / "shown");
    auto client = test_support::AutomationClient::connect(explorer.socket());
    ASSERT_TRUE(client) << client.error().text();

    // A fixed seed gives the same 200 lines on every run, so a failing line number can be
    // reproduced.
    std::mt19937 random(20261213);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(client->send_raw(random_line(random)));
        auto answer = client->read_answer();
        ASSERT_TRUE(answer) << "line " << i << ": " << answer.error().text() << "\n" << explorer.standard_error();
        EXPECT_EQ((*answer)["ok"], false) << answer->dump();
    }
    expect_still_answering(*client, explorer);
}

TEST(HostileClient, TerminationBySignalRemovesTheSocketFile)
{
    // Each signal gets its own folder, program and socket.
    for (int number : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(strsignal(number));
        test_support::TempDir dir;
        dir.make_folder("shown");
        RunningExplorer explorer(dir, dir / "shown");
        auto client = test_support::AutomationClient::connect(explorer.socket());
        ASSERT_TRUE(client) << client.error().text();
        // An answered wait_idle shows the program is up and its socket file exists before the
        // signal.
        ASSERT_TRUE(client->request({ { "op", "wait_idle" } }));
        ASSERT_TRUE(std::filesystem::exists(explorer.socket()));

        ASSERT_EQ(kill(explorer.pid(), number), 0);
        auto status = explorer.wait();
        ASSERT_TRUE(status);
        // The program must still end by that very signal, not by a normal exit, and yet its socket
        // file must be gone.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == number) << *status;
        EXPECT_FALSE(std::filesystem::exists(explorer.socket()));
    }
}
