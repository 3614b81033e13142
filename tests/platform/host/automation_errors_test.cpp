// What the endpoint does with bad requests and strangers: a JSON error for
// every malformed line, the connection and the host still answering, and
// another user's connection closed before it is read.

#include "host/automation_json.h"
#include "host/automation_socket.h"
#include "running_host.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using host_test::RunningHost;
using nlohmann::json;

namespace {

// One malformed request: a name for the trace, the line to send without its newline, and the exact
// error text the host must answer with.
struct GarbageCase {
    char const* name;
    std::string line;
    std::string error;
};

std::vector<GarbageCase> garbage_cases()
{
    // Each case breaks one rule at a time, from unreadable JSON through wrong field types to
    // values out of range; the last pads a request to 2 MiB, twice the 1048576-byte limit its
    // error names.
    return {
        { "not json", "hello there", "request is not valid JSON" },
        { "truncated", "{\"op\":\"snap", "request is not valid JSON" },
        { "array", "[\"snapshot\"]", "request must be a JSON object" },
        { "number", "42", "request must be a JSON object" },
        { "no op", "{\"id\":3}", "request needs an \"op\" string" },
        { "op not a string", "{\"op\":5}", "request needs an \"op\" string" },
        { "unknown op", "{\"op\":\"format_disk\"}", "unknown op: format_disk" },
        { "event type", "{\"op\":\"event\",\"type\":\"teleport\"}", "unknown event type: teleport" },
        { "event x", "{\"op\":\"event\",\"type\":\"pointer_moved\",\"x\":\"left\"}", "\"x\" must be a number" },
        { "key name", "{\"op\":\"event\",\"type\":\"key\",\"key\":\"Hyper\"}", "unknown key: Hyper" },
        { "key and text", "{\"op\":\"event\",\"type\":\"key\",\"key\":\"Enter\",\"text\":\"a\"}",
            "a key event needs either \"key\" or \"text\"" },
        { "modifier", "{\"op\":\"event\",\"type\":\"key\",\"text\":\"a\",\"modifiers\":[\"hyper\"]}",
            "unknown modifier: hyper" },
        { "button", "{\"op\":\"event\",\"type\":\"pointer_pressed\",\"button\":7}",
            "\"button\" must be 0 (primary), 1 (secondary) or 2 (middle)" },
        { "invoke kind", "{\"op\":\"invoke\",\"action_id\":\"x\",\"kind\":\"effect\"}",
            "\"kind\" must be an integer (1 effect, 2 navigation)" },
        { "invoke args", "{\"op\":\"invoke\",\"action_id\":\"x\",\"kind\":1,\"args\":{\"value\":3}}",
            "\"args\" must be an object of strings" },
        { "invocation id", "{\"op\":\"take_effect_result\",\"invocation_id\":\"abc\"}",
            "\"invocation_id\" must be 32 hexadecimal digits" },
        { "perform_action", "{\"op\":\"perform_action\",\"node\":\"test.press\"}",
            "perform_action needs \"node\" and \"action\" strings" },
        { "render path", "{\"op\":\"render\"}", "render needs a \"path\"" },
        { "wait timeout", "{\"op\":\"wait_idle\",\"timeout\":-5}",
            "\"timeout\" must be a number of milliseconds from 0 to 600000" },
        { "over-long line", "{\"op\":\"snapshot\",\"pad\":\"" + std::string(2 * 1024 * 1024, 'x') + "\"}",
            "request line exceeds 1048576 bytes" },
    };
}

}

TEST(AutomationErrors, GarbageGetsJsonErrorsAndTheHostKeepsAnswering)
{
    RunningHost running;
    auto client = running.connect();
    for (auto const& garbage : garbage_cases()) {
        SCOPED_TRACE(garbage.name);
        // The newline is added here so the line framing stays right even though the content is
        // not.
        ASSERT_TRUE(client.send_raw(garbage.line + "\n"));
        auto answer = client.read_answer();
        // An answer must come back for every case; a missing one means the host dropped the
        // connection or stopped reading.
        ASSERT_TRUE(answer) << answer.error().text();
        EXPECT_EQ((*answer)["ok"], false);
        EXPECT_EQ((*answer)["error"], garbage.error);
        // The same connection still answers a good request right after.
        auto good = client.request({ { "op", "size" } });
        ASSERT_TRUE(good) << good.error().text();
        EXPECT_EQ((*good)["ok"], true);
    }
    // A second connection is unaffected too.
    auto other = running.connect();
    // Opened only after all the bad lines, so it shows the host itself still serves new clients.
    EXPECT_EQ((*other.request({ { "op", "snapshot" } }))["ok"], true);
}

TEST(AutomationErrors, ALineOfExactlyTheLimitIsAccepted)
{
    RunningHost running;
    auto client = running.connect();
    std::string head = "{\"op\":\"size\",\"pad\":\"";
    // Sizes the padding so the whole line is exactly 1024 * 1024 bytes: the head, then x
    // characters, then the closing quote and brace.
    std::string line = head + std::string(1024 * 1024 - head.size() - 2, 'x') + "\"}";
    ASSERT_EQ(line.size(), 1024u * 1024);
    // The CRLF ending is not counted against the limit, so a line of exactly the limit plus both
    // terminator bytes must still be accepted.
    ASSERT_TRUE(client.send_raw(line + "\r\n"));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["ok"], true) << answer->dump().substr(0, 200);
}

TEST(AutomationErrors, RenderFailureIsReported)
{
    RunningHost running;
    auto client = running.connect();
    // A plain file named file stands where render must create a folder, so making the parent of
    // shot.png fails with ENOTDIR, whose text the error carries.
    auto blocker = running.folder().write("file", "not a folder");
    auto answer = client.request({ { "op", "render" }, { "path", (blocker / "shot.png").string() } });
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["ok"], false);
    EXPECT_EQ((*answer)["error"], "cannot create folder " + blocker.string() + ": Not a directory");
}

TEST(AutomationErrors, AnotherUsersConnectionIsClosedUnanswered)
{
    // Switching to another user needs root; without it the test is skipped rather than failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    RunningHost running;
    auto client = running.connect();
    // Open every fence but the peer-credential check, so it alone refuses.
    ASSERT_EQ(chmod(running.folder().path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(running.socket().c_str(), 0777), 0);

    // The child only makes system calls: it was forked from a process with
    // running threads.
    sockaddr_un address {};
    // The address is filled in before fork, so the child does nothing but the system calls it
    // needs; strncpy leaves the last byte of the zeroed path as the terminator.
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, running.socket().c_str(), sizeof address.sun_path - 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Group is changed before user, because once root is dropped setgid would no longer be
        // permitted; a failure of either exits with 10.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0)
            _exit(11);
        static char const request[] = "{\"op\":\"snapshot\"}\n";
        // MSG_NOSIGNAL turns a send on an already closed connection into an error, instead of a
        // SIGPIPE that would kill the child by signal and fail WIFEXITED.
        if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0)
            _exit(0); // closed before the request could even be sent
        // A five-second receive limit bounds the wait: if the host neither closes nor answers,
        // read fails with a timeout error and the child exits with 12.
        timeval limit { 5, 0 };
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char answer[64];
        auto got = read(fd, answer, sizeof answer);
        // Zero bytes, an orderly close, or a reset count as refused; any bytes read mean the
        // stranger got an answer.
        _exit(got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Decodes the child's exit code with the table in the message.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setuid failed, 11: connect failed, 12: the stranger was answered";
    // We still get answers.
    EXPECT_EQ((*client.request({ { "op", "size" } }))["ok"], true);
}

// Clears both socket path variables before each test and restores their saved values after, so
// each test starts with neither set and sets only the ones it needs.
class SocketPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char const* name : { "KESU_AUTOMATION_SOCKET", "XDG_RUNTIME_DIR" }) {
            if (char const* value = getenv(name))
                m_saved.emplace_back(name, value);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        // Both are unset first, so a variable that a test set but that was not set beforehand ends
        // up removed again.
        unsetenv("KESU_AUTOMATION_SOCKET");
        unsetenv("XDG_RUNTIME_DIR");
        for (auto const& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Temporary folder used as the runtime folder or as the place for sockets.
    test_support::TempDir m_folder;
    // Variables that were set before the test, with their values.
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(SocketPath, ChosenPathWinsOverTheRuntimeFolder)
{
    setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1);
    setenv("KESU_AUTOMATION_SOCKET", "/somewhere/else.sock", 1);
    EXPECT_EQ(host::prepare_automation_socket_path(), std::filesystem::path("/somewhere/else.sock"));
    // Nothing is created in the runtime folder when the path is chosen explicitly.
    EXPECT_EQ(m_folder.listing(), std::vector<std::string> {});
}

TEST_F(SocketPath, RuntimeFolderGetsAPrivateSubfolder)
{
    setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1);
    auto path = host::prepare_automation_socket_path();
    ASSERT_TRUE(path) << path.error().text();
    // The socket sits in a kesu-files subfolder and its name carries the process id, so two hosts
    // sharing a runtime folder get different names.
    EXPECT_EQ(*path, m_folder / "kesu-files" / ("automation-" + std::to_string(getpid()) + ".sock"));
    struct stat info { };
    ASSERT_EQ(stat(path->parent_path().c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, which must let the owner alone read, write
    // and search.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder that others may enter is made private again.
    ASSERT_EQ(chmod(path->parent_path().c_str(), 0755), 0);
    // Preparing again reuses the existing folder and tightens its mode back to 0700.
    ASSERT_TRUE(host::prepare_automation_socket_path());
    ASSERT_EQ(stat(path->parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SocketPath, WithoutRuntimeFolderAPrivateFolderUnderTmpNamedAfterTheUser)
{
    auto path = host::prepare_automation_socket_path();
    ASSERT_TRUE(path) << path.error().text();
    // SetUp left both variables unset, so the fallback under /tmp is named after the effective
    // user id.
    EXPECT_EQ(path->parent_path(), std::filesystem::path("/tmp/kesu-files-" + std::to_string(geteuid())));
}

TEST_F(SocketPath, AFolderThatIsNotOursIsRefused)
{
    setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1);
    // A regular file occupies the name the folder should have.
    auto planted = m_folder.write("kesu-files", "a file where the folder should be");
    auto refused = host::prepare_automation_socket_path();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "automation folder is not a private folder of this user: " + planted.string());
}

// A client that waits for the path and connects the moment it appears must
// never be refused: the path appears (by a rename) only once the socket
// listens, and it is never created in place.
TEST_F(SocketPath, ThePathAppearsOnlyOnceItAcceptsConnections)
{
    // Non-blocking, so the read loop below ends once the queued events are drained instead of
    // waiting for more.
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    // Watches both ways a name can appear in the folder: created in place or renamed in.
    ASSERT_GE(inotify_add_watch(watch, m_folder.path().c_str(), IN_CREATE | IN_MOVED_TO), 0) << std::strerror(errno);
    auto socket_path = m_folder / "a.sock";
    auto listener = host::listen_unix_socket(socket_path);
    ASSERT_TRUE(listener) << listener.error().text();

    std::vector<std::string> events;
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    while ((length = read(watch, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            auto const* event = reinterpret_cast<inotify_event const*>(at);
            // Only events for the final name count; any other names used on the way to it are
            // ignored.
            if (event->len > 0 && std::string(event->name) == "a.sock")
                events.push_back((event->mask & IN_MOVED_TO) ? "moved in" : "created");
            // Each record is a fixed header followed by len bytes of name, so this steps to the
            // next record.
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    // Exactly one event: the name arrived by rename and was never created in place.
    EXPECT_EQ(events, (std::vector<std::string> { "moved in" }));
    // No other name is left behind in the folder after the rename.
    EXPECT_EQ(m_folder.listing(), (std::vector<std::string> { "a.sock" }));
    struct stat info { };
    ASSERT_EQ(lstat(socket_path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The 0600 mode lets only the owner connect.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    // Connecting right after listen_unix_socket returns must succeed.
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr const*>(&address), sizeof address), 0) << std::strerror(errno);
    close(client);
    close(*listener);
}

TEST_F(SocketPath, StaleSocketIsReplacedButOtherFilesAreNot)
{
    auto socket_path = m_folder / "a.sock";
    auto first = host::listen_unix_socket(socket_path);
    ASSERT_TRUE(first) << first.error().text();
    // While someone listens, the path is taken.
    auto taken = host::listen_unix_socket(socket_path);
    // A second listener on a path that is being listened on is refused.
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().text(), "automation socket path is in use: " + socket_path.string());
    close(*first);
    // After close the socket file stays behind as stale, and a new listener replaces it.
    auto second = host::listen_unix_socket(socket_path);
    ASSERT_TRUE(second) << second.error().text();
    close(*second);

    auto file = m_folder.write("plain", "keep me");
    // A regular file at the path is reported as in use and kept, as its unchanged contents below
    // show.
    auto refused = host::listen_unix_socket(file);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "automation socket path is in use: " + file.string());
    EXPECT_EQ(test_support::read_file(file), "keep me");
}

// Resources written straight to text read exactly as the JSON value does,
// escapes and replaced bytes included.
TEST(AutomationJson, ResourcesWrittenAsTextMatchTheirJsonValue)
{
    using ui::ActionSpec;
    std::vector<ui::Resource> resources;
    // A navigation action whose payload is itself JSON text, so its quotes must be escaped when
    // written.
    resources.emplace_back("files.entry", "files.entry:61", "plain.txt");
    resources.back().with_action(ActionSpec("open", "Open", "files.open")
                                     .with_payload("\"files.entry:61\"")
                                     .execution(ui::InvocationKind::Navigation));
    // The label mixes quotes, a backslash, a tab, a newline, a control byte and multibyte text.
    resources.emplace_back(
        "files.entry", "files.entry:ff", "quote \" back\\slash\ttab\nline \x01 caf\xC3\xA9 \xE2\x80\xAE");
    resources.back()
        .with_action(ActionSpec("rename", "Rename\u2026", "files.rename")
                         .with_payload("[\"files.entry:ff\",\"a\\\"b\"]")
                         .with_parameter("New name", "raw \xFF\xFE name")
                         .execution(ui::InvocationKind::Effect))
        .with_action(ActionSpec("trash", "Move to Trash", "files.entry-command").destructive())
        .with_action(ActionSpec("share", "Share", "files.share")
                         .with_contract("kesu.share/1")
                         .returns("kesu.share.link")
                         .unavailable("offline", "Not while \"offline\""));
    // A resource with an empty label and a control byte in its address.
    resources.emplace_back("kesu.control", "kesu.control:\x7f", "");
    // Quotes and backslashes at either end and side by side, beside valid
    // and invalid UTF-8 with no control character.
    resources.emplace_back("files.entry", "files.entry:\"\xFF\\", "\"\"caf\xC3\xA9 \xE2\x80\xAE\\\\");
    for (auto const& resource : resources) {
        SCOPED_TRACE(resource.address());
        std::string written;
        host::append_resource_json(written, resource);
        // The reference is nlohmann's compact dump with ASCII escaping off and ill-formed UTF-8
        // replaced, so the streaming writer must escape and repair byte for byte the same way.
        EXPECT_EQ(written, host::resource_json(resource).dump(-1, ' ', false, host::Json::error_handler_t::replace));
    }
}
