/*
 * Starts and drives a real explorer process for end-to-end tests. Small helpers spawn processes
 * with posix_spawn, look tools up on PATH, reap or kill processes, and search the accessibility
 * tree JSON that View wraps. VirtualDisplay starts a private Xvfb and learns its display number
 * through a pipe. DesktopSession creates the private folders and builds the environment from them.
 * It spawns or attaches to the explorer, connects to its automation socket and finds its window
 * with xdotool. Input goes through xdotool, and every check polls the endpoint with wait_for until
 * a deadline. A session is constructed, optionally given locale or extra settings, started or
 * attached, driven, then stopped or destroyed.
 */
#include "e2e/desktop_session.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Used as the child's environment when spawn is given no `env`.
extern char** environ;

namespace e2e {

namespace {

    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;

    // A child whose standard output and error go to `output_fd` (or nowhere
    // when it is -1). Answers the pid, or -1.
    pid_t spawn(std::vector<std::string> const& argv, std::vector<std::string> const* env, int output_fd)
    {
        // The pointers point into the strings of `argv`, so `argv` must outlive the posix_spawnp
        // call; the array must end with a null pointer.
        std::vector<char*> args;
        for (auto const& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Built only when `env` is given; otherwise the child inherits this process's environment.
        std::vector<char*> envp;
        if (env) {
            for (auto const& e : *env)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input comes from /dev/null, so a child can never wait on the test's terminal.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output_fd >= 0) {
            // Output and errors share one descriptor, so the log or pipe holds both, interleaved
            // as they were written.
            posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, output_fd, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = -1;
        // posix_spawnp looks the program up with this process's own PATH; `envp` only becomes the
        // child's environment.
        int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env ? envp.data() : environ);
        posix_spawn_file_actions_destroy(&actions);
        // Callers treat any pid <= 0 as a failed start.
        return failed == 0 ? pid : -1;
    }

    bool on_path(char const* tool)
    {
        char const* path = std::getenv("PATH");
        // Falls back to a plain system path when PATH is unset.
        std::string_view rest = path ? path : "/usr/bin:/bin";
        while (!rest.empty()) {
            auto colon = rest.find(':');
            auto folder = rest.substr(0, colon);
            // Empty entries, as in "a::b", are skipped rather than read as the current folder.
            if (!folder.empty() && access((std::string(folder) + "/" + tool).c_str(), X_OK) == 0)
                return true;
            // With no colon left, the last folder has just been checked and the loop ends.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        return false;
    }

    // Whether a process that is not our child has ended: gone, or a zombie
    // that nobody reaps (in a container the first process may not).
    bool ended(pid_t pid)
    {
        // A missing stat file (an empty read) means the process is gone.
        auto stat = test_support::read_file("/proc/" + std::to_string(pid) + "/stat");
        // The last ')' is used because the command name in parentheses may itself hold ')'; in "42
        // (a) b) Z 1", the state letter Z sits two characters after the last one.
        auto close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
    }

    // Waits up to `grace` for `pid` to end, then kills it; answers the exit
    // status of a child, else -1 (also when it had to be killed).
    int reap(pid_t pid, bool child, std::chrono::milliseconds grace)
    {
        auto deadline = Clock::now() + grace;
        int status = 0;
        // Polls every 10 ms until the grace time runs out.
        while (Clock::now() < deadline) {
            if (child) {
                pid_t done = waitpid(pid, &status, WNOHANG);
                if (done == pid)
                    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // A negative result means the pid is not a child that can still be waited for, so
                // there is no status to report.
                if (done < 0)
                    return -1;
            } else if (ended(pid)) {
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        // Past the grace time the process is killed, and a child is waited for so that it leaves
        // no zombie.
        kill(pid, SIGKILL);
        if (child)
            waitpid(pid, &status, 0);
        return -1;
    }

    // Pre-order, depth first: a node is tested before its children, so matches are collected in
    // document order.
    void find_nodes(Json const& node, std::function<bool(Json const&)> const& match, std::vector<Json const*>& out)
    {
        if (match(node))
            out.push_back(&node);
        if (auto children = node.find("children"); children != node.end() && children->is_array()) {
            for (auto const& child : *children)
                find_nodes(child, match, out);
        }
    }

    // Answers the first match in that order, or null when nothing matches.
    Json const* first_node(Json const& tree, std::function<bool(Json const&)> const& match)
    {
        std::vector<Json const*> found;
        find_nodes(tree, match, found);
        return found.empty() ? nullptr : found.front();
    }

    // A missing or non-string member gives the empty string, so comparisons with an id or label
    // simply fail.
    std::string text_of(Json const& node, char const* member)
    {
        auto it = node.find(member);
        return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    // std::lround rounds halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    long rounded(double value) { return std::lround(value); }

}

std::filesystem::path build_folder()
{
    // The environment variable, when set, wins over the path derived from the executable.
    if (char const* build = std::getenv("FILES_BINARY_DIR"))
        return build;
    std::error_code ec;
    // Three levels up from the test executable: /b/tests/e2e/run gives /b. When the link cannot be
    // read, the path is empty.
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path();
}

std::filesystem::path program() { return build_folder() / "kesu-files"; }

std::optional<std::pair<int, int>> png_size(std::filesystem::path const& path)
{
    // The signature, then the IHDR chunk: length, type, width, height.
    auto bytes = test_support::read_file(path);
    // 24 bytes cover the 8-byte signature, the 4-byte length, the 4-byte type and the 4-byte width
    // and height.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // Reads a big-endian 32-bit word: the bytes 00 00 05 00 give 1280.
    auto word = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    // The width is at offset 16 and the height at offset 20.
    return std::pair { word(16), word(20) };
}

// Bounds are [left, top, right, bottom]: [0, 0, 100, 40] gives the point (50, 20).
Point center(Json const& node)
{
    auto const& b = node.at("bounds");
    return { (b[0].get<double>() + b[2].get<double>()) / 2, (b[1].get<double>() + b[3].get<double>()) / 2 };
}

std::string View::directory() const
{
    // A typed location may keep its trailing separator; a person reads the
    // same folder either way.
    std::string path = snapshot.value("directory", "");
    // The size check keeps the root "/" intact, while "/tmp/a//" becomes "/tmp/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> View::selected_names() const
{
    std::vector<std::string> names;
    for (auto const& name : snapshot.value("selected_names", Json::array()))
        names.push_back(name.get<std::string>());
    return names;
}

std::vector<std::string> View::row_names() const
{
    std::vector<std::string> names;
    // Only direct children of the file view count here, unlike row(), which searches the whole
    // tree.
    if (auto const* list = node("file_view")) {
        for (auto const& child : list->value("children", Json::array())) {
            if (text_of(child, "id").starts_with("file_row:"))
                names.push_back(text_of(child, "label"));
        }
    }
    return names;
}

std::string View::status() const { return text_of(tree, "value"); }

Json const* View::node(std::string const& id) const
{
    return first_node(tree, [&](Json const& n) { return text_of(n, "id") == id; });
}

Json const* View::node_labelled(std::string const& role, std::string const& label) const
{
    return first_node(tree, [&](Json const& n) { return text_of(n, "role") == role && text_of(n, "label") == label; });
}

Json const* View::row(std::string const& name) const
{
    return first_node(
        tree, [&](Json const& n) { return text_of(n, "id").starts_with("file_row:") && text_of(n, "label") == name; });
}

Json const* View::menu_item(std::string const& label) const { return node_labelled("menu-item", label); }

bool View::has_menu() const
{
    return first_node(tree, [](Json const& n) { return text_of(n, "role") == "menu"; }) != nullptr;
}

VirtualDisplay::VirtualDisplay()
{
    // Checked first, so the session can report a readable reason instead of a failed spawn.
    if (!on_path("Xvfb")) {
        m_failure = "Xvfb is not installed (scripts/install-deps installs it)";
        return;
    }
    if (!start())
        m_failure = "no Xvfb display could be started";
}

VirtualDisplay::~VirtualDisplay()
{
    // m_pid stays -1 when no server was started, so there is nothing to stop.
    if (m_pid <= 0)
        return;
    // SIGTERM first; reap kills the server with SIGKILL if it has not ended after 3 seconds.
    kill(m_pid, SIGTERM);
    reap(m_pid, true, 3s);
}

bool VirtualDisplay::start()
{
    // Xvfb chooses a free display number itself and writes it to the pipe
    // once it accepts connections, so parallel tests never share a server.
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Only the read end is close-on-exec; Xvfb must inherit the write end, because it is told that
    // descriptor's number.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    pid_t pid
        = spawn({ "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" },
            nullptr, -1);
    // The parent closes its copy of the write end, so the read sees end of file if Xvfb exits
    // without writing.
    close(fds[1]);
    std::string number;
    pollfd ready { fds[0], POLLIN, 0 };
    auto deadline = Clock::now() + 10s;
    // Reads until a newline arrives, the deadline passes or the pipe closes.
    while (pid > 0 && Clock::now() < deadline && number.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The timeout is at least 1 ms, because 0 would return at once and a negative value would
        // make poll block with no limit.
        if (poll(&ready, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0)
            continue;
        char buffer[16];
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        // End of file or an error: Xvfb closed the pipe, so no number will follow.
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (pid <= 0)
        return false;
    // Trailing newline and spaces are trimmed, so "99\n" gives the name ":99".
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    // No number came: the server is killed and waited for, and m_pid stays -1.
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    m_pid = pid;
    m_name = ":" + number;
    return true;
}

DesktopSession::DesktopSession()
{
    // The same folders that environment() points HOME, the XDG variables and TMPDIR at.
    for (char const* folder : { "files", "home", "config", "data", "state", "cache", "tmp" })
        m_dir.make_folder(folder);
    auto run = m_dir.make_folder("run");
    // XDG_RUNTIME_DIR must be private to its user (mode 0700) under the XDG Base Directory rules.
    chmod(run.c_str(), 0700);
    // A missing display is reported before a missing xdotool.
    if (!m_display.failure().empty())
        m_unavailable = m_display.failure();
    else if (!on_path("xdotool"))
        m_unavailable = "xdotool is not installed (scripts/install-deps installs it)";
}

DesktopSession::~DesktopSession()
{
    if (m_pid > 0) {
        // The automation connection is closed before the process is told to end.
        m_client.reset();
        kill(m_pid, SIGTERM);
        // An explorer this session spawned is reaped with waitpid; one it attached to is only
        // watched through /proc.
        reap(m_pid, m_child, 3s);
    }
}

std::vector<std::string> DesktopSession::environment() const
{
    auto at = [&](char const* folder) { return (m_dir / folder).string(); };
    std::vector<std::string> entries {
        // The build's programs first, as if they were installed.
        "PATH=" + build_folder().string() + ":/usr/local/bin:/usr/bin:/bin",
        "DISPLAY=" + m_display.name(),
        "HOME=" + at("home"),
        "XDG_CONFIG_HOME=" + at("config"),
        "XDG_DATA_HOME=" + at("data"),
        "XDG_STATE_HOME=" + at("state"),
        "XDG_CACHE_HOME=" + at("cache"),
        "XDG_RUNTIME_DIR=" + at("run"),
        "TMPDIR=" + at("tmp"),
        // Set and empty: no workspace roots, whatever this machine has.
        "KESU_WORKSPACE_ROOTS=",
        // No session bus here; GTK would only warn about it.
        "GTK_A11Y=none",
    };
    // Locale entries come after the usual entries, so set_environment can replace them too.
    entries.insert(entries.end(), m_locale.begin(), m_locale.end());
    for (auto const& setting : m_extra) {
        // The name keeps its '=', so "PATH=x" replaces only entries that start with "PATH=" and
        // leaves PATHX alone.
        auto const name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(entries, [&](std::string const& usual) { return usual.starts_with(name); });
        entries.push_back(setting);
    }
    return entries;
}

int DesktopSession::run_tool(std::vector<std::string> const& argv, std::string* output)
{
    int pipe_fds[2];
    // Both ends are close-on-exec; dup2 in the child gives the copy on standard output a
    // descriptor without that flag.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return -1;
    auto env = environment();
    pid_t pid = spawn(argv, &env, pipe_fds[1]);
    // The parent's write end must be closed, or the read loop would never see end of file.
    close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // Reads everything until end of file and retries reads that a signal interrupted, so a chatty
    // tool cannot block on a full pipe.
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_fds[0]);
    // Checked only after draining, so the pipe is always closed.
    if (pid <= 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (output)
        *output = text;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // With `output` the caller judges the exit code itself; without it, a failure also becomes a
    // gtest failure with the tool's output.
    if (code != 0 && !output)
        ADD_FAILURE() << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << " failed (" << code << "): " << text;
    return code;
}

void DesktopSession::xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    run_tool(arguments);
}

bool DesktopSession::set_keyboard_layout(
    std::string const& layout, std::string const& probe_key, std::string const& probe_text)
{
    // setxkbmap alone leaves Xvfb's keyboard as it was, so the keymap it
    // describes is loaded with xkbcomp. The server gives the keyboard the
    // map of the device that typed last, so xdotool's device types once
    // first: loaded before that, the map would be replaced by its first key.
    xdotool({ "key", "shift" });
    // In `sh -c`, "$0" is the first argument after the script, here the layout name.
    run_tool({ "sh", "-c", "setxkbmap -layout \"$0\" -print | xkbcomp -w 0 - \"$DISPLAY\"", layout });
    auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        // Ctrl+L opens the location field, where the probe key's text shows up.
        key("ctrl+l");
        bool open = wait_for("the location field", [](View const& v) {
            return v.node("files.path_input") != nullptr;
        }).has_value();
        key(probe_key);
        // A short look: a key typed with the old keymap never turns into the
        // probe text, and is simply tried again.
        auto typed = [&] {
            auto until = Clock::now() + 1s;
            while (Clock::now() < until) {
                // Waits until the explorer is idle before each look, so a probe key already typed
                // has been handled.
                ask({ { "op", "wait_idle" }, { "timeout", 1000 } });
                auto v = view();
                if (auto const* field = v.node("files.path_input"); field && field->value("value", "") == probe_text)
                    return true;
                std::this_thread::sleep_for(25ms);
            }
            return false;
        }();
        // The field is closed whether or not the probe worked, so the next try starts from the
        // same state.
        key("Escape");
        if (!wait_for("the location field closed", [](View const& v) { return v.node("files.path_input") == nullptr; }))
            return false;
        // Success needs the field to have opened and the probe text to have appeared in it.
        if (open && typed)
            return true;
    }
    ADD_FAILURE() << probe_key << " never typed " << probe_text << " with the " << layout << " layout";
    return false;
}

bool DesktopSession::find_window()
{
    auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        // Filled with xdotool's output, one window id per line.
        std::string found;
        // The toplevel carries the window title; GTK's helper windows do not.
        if (run_tool(
                { "xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_pid), "--name", "^Files$" }, &found)
                == 0
            && !found.empty()) {
            // The first id is taken when several windows match.
            m_window = found.substr(0, found.find('\n'));
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

bool DesktopSession::start(std::filesystem::path const& folder)
{
    auto env = environment();
    // Truncated on each start, so after a restart the log holds only the new run.
    auto log = open((m_dir / "explorer.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_pid = spawn({ program().string(), folder.string() }, &env, log);
    // The child has its own copy of the log. If the open failed, `log` is -1 and spawn sends the
    // output to /dev/null.
    close(log);
    m_child = true;
    if (m_pid <= 0) {
        ADD_FAILURE() << "cannot start " << program();
        return false;
    }
    // The socket name carries the explorer's pid, so the new process's endpoint is found directly.
    return connect(m_dir / "run" / "kesu-files" / ("automation-" + std::to_string(m_pid) + ".sock"), folder);
}

bool DesktopSession::attach(std::filesystem::path const& folder)
{
    auto sockets = m_dir / "run" / "kesu-files";
    auto deadline = Clock::now() + 15s;
    while (Clock::now() < deadline) {
        std::error_code ec;
        // With the error code, a folder that does not exist yet gives an empty listing and the
        // loop tries again.
        for (auto const& entry : std::filesystem::directory_iterator(sockets, ec)) {
            auto name = entry.path().filename().string();
            if (!name.starts_with("automation-") || !name.ends_with(".sock"))
                continue;
            // atoi stops at ".sock", so "automation-123.sock" gives 123.
            m_pid = std::atoi(name.c_str() + std::strlen("automation-"));
            m_child = false;
            // The first matching socket is used; the loop never goes on to another one.
            return m_pid > 0 && connect(entry.path(), folder);
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no explorer started: nothing in " << sockets;
    return false;
}

bool DesktopSession::connect(std::filesystem::path const& socket, std::filesystem::path const& folder)
{
    auto client = test_support::AutomationClient::connect(socket, 15s);
    if (!client) {
        ADD_FAILURE() << "no automation endpoint at " << socket << ": " << client.error().text() << "\n"
                      << test_support::read_file(m_dir / "explorer.log");
        return false;
    }
    // Kept until stop() or the destructor resets it.
    m_client.emplace(std::move(*client));
    if (!find_window()) {
        ADD_FAILURE() << "the window never appeared\n" << test_support::read_file(m_dir / "explorer.log");
        return false;
    }
    // No window manager runs here: give the window the keyboard, as clicking
    // into it would.
    xdotool({ "windowfocus", m_window });
    std::string expected = folder.string();
    return wait_for("the first listing of " + expected, [&](View const& v) {
        // The explorer must be ready and already showing the folder it was started on.
        return v.snapshot.value("ready", false) && v.directory() == expected;
    }).has_value();
}

int DesktopSession::stop()
{
    if (m_pid <= 0)
        return -1;
    // Asks for a clean exit before dropping the connection and waiting.
    if (m_client)
        m_client->request({ { "op", "quit" } });
    m_client.reset();
    // A child that has not ended within 5 seconds is killed, and then stop() answers -1.
    int status = reap(m_pid, m_child, 5s);
    // Cleared so that later waits, stops and the destructor leave the ended process alone.
    m_pid = -1;
    m_window.clear();
    // What the program said on its way out (a sanitizer's report) is the
    // first thing to read when it did not end cleanly.
    if (status != 0)
        std::fprintf(
            stderr, "explorer ended with %d:\n%s\n", status, test_support::read_file(m_dir / "explorer.log").c_str());
    return status;
}

Json DesktopSession::ask(Json const& request)
{
    // Without a connection the request fails the test and answers an empty Json.
    if (!m_client) {
        ADD_FAILURE() << "the explorer is not running";
        return {};
    }
    auto answer = m_client->request(request);
    if (!answer) {
        ADD_FAILURE() << request.dump() << ": " << answer.error().text();
        return {};
    }
    return *answer;
}

View DesktopSession::view()
{
    View v;
    // Two separate requests, so the snapshot and the tree can differ if the explorer changes in
    // between.
    v.snapshot = ask({ { "op", "snapshot" } }).value("snapshot", Json::object());
    v.tree = ask({ { "op", "accessibility" } }).value("tree", Json::object());
    return v;
}

std::optional<View> DesktopSession::wait_for(
    std::string const& what, std::function<bool(View const&)> const& done, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    View last;
    while (true) {
        // Lets the explorer finish pending work, for up to 2 seconds, before the state is read.
        if (m_client)
            m_client->request({ { "op", "wait_idle" }, { "timeout", 2000 } });
        last = view();
        if (done(last))
            return last;
        int status = 0;
        // An explorer that exited during the wait fails at once instead of timing out.
        if (m_pid > 0 && (m_child ? waitpid(m_pid, &status, WNOHANG) == m_pid : ended(m_pid))) {
            m_pid = -1;
            ADD_FAILURE() << "the explorer ended while waiting for " << what << "\n"
                          << test_support::read_file(m_dir / "explorer.log");
            return std::nullopt;
        }
        // The deadline is checked only after a look, so even a zero timeout tests `done` once.
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(25ms);
    }
    ADD_FAILURE() << "timed out waiting for " << what << "\n  status: " << last.status()
                  << "\n  snapshot: " << last.snapshot.dump();
    return std::nullopt;
}

bool DesktopSession::wait_for_pointer(Point at)
{
    // Both positions are compared rounded to whole pixels: 10.4 and 9.6 both become 10.
    long x = rounded(at.x);
    long y = rounded(at.y);
    return wait_for("the pointer at " + std::to_string(x) + "," + std::to_string(y), [&](View const& v) {
        auto cursor = v.snapshot.value("last_cursor", Json::array());
        return cursor.size() == 2 && rounded(cursor[0].get<double>()) == x && rounded(cursor[1].get<double>()) == y;
    }).has_value();
}

void DesktopSession::move_to(Point at)
{
    // With --window, the coordinates are relative to the explorer's window rather than the screen.
    xdotool({ "mousemove", "--window", m_window, std::to_string(rounded(at.x)), std::to_string(rounded(at.y)) });
    wait_for_pointer(at);
}

void DesktopSession::click(Point at, int button, std::initializer_list<char const*> held)
{
    // Waits until the explorer has seen the pointer there, so the click lands where it is aimed.
    move_to(at);
    std::vector<std::string> arguments;
    // All modifiers go down before the click and come up after it, in one xdotool call.
    for (char const* modifier : held) {
        arguments.push_back("keydown");
        arguments.push_back(modifier);
    }
    arguments.push_back("click");
    arguments.push_back(std::to_string(button));
    for (char const* modifier : held) {
        arguments.push_back("keyup");
        arguments.push_back(modifier);
    }
    xdotool(arguments);
}

void DesktopSession::double_click(Point at)
{
    move_to(at);
    // Two clicks of button 1 with 60 ms between them.
    xdotool({ "click", "--repeat", "2", "--delay", "60", "1" });
}

void DesktopSession::drag(Point from, Point to, int steps)
{
    move_to(from);
    xdotool({ "mousedown", "1" });
    for (int i = 1; i <= steps; ++i) {
        // `t` runs from 1/steps to 1, so the last step lands exactly on `to`; 6 steps from (0,0)
        // to (60,30) start at (10,5).
        double t = static_cast<double>(i) / steps;
        Point step { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t };
        xdotool(
            { "mousemove", "--window", m_window, std::to_string(rounded(step.x)), std::to_string(rounded(step.y)) });
        wait_for_pointer(step);
    }
    xdotool({ "mouseup", "1" });
}

void DesktopSession::key(std::string const& keys) { xdotool({ "key", keys }); }

// A 15 ms delay between characters.
void DesktopSession::type(std::string const& text) { xdotool({ "type", "--delay", "15", text }); }

std::filesystem::path DesktopSession::screenshot(std::string const& name)
{
    auto folder = build_folder() / "e2e-shots";
    std::filesystem::create_directories(folder);
    auto path = folder / (name + ".png");
    // The old picture is removed first, so a failed import cannot leave a stale one at the
    // returned path.
    std::filesystem::remove(path);
    run_tool({ "import", "-window", m_window, path.string() });
    return path;
}

}
