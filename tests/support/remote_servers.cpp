/*
 * Starts real helper programs for tests, each in a process group of its own owned by a
 * ChildProcess, whose stop signals the whole group and reaps it. TestAuthority runs openssl to
 * make a CA and a server certificate. WebDavServer and HostileServer take that certificate, pick a
 * free loopback port, start their server and wait until the port accepts connections.
 * SecretServiceSession starts a D-Bus session with a keyring and points this process's
 * DBUS_SESSION_BUS_ADDRESS at it until it is destroyed. Every constructor records a failure
 * message instead of throwing.
 */
#include "support/remote_servers.h"

#include "support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

    using namespace std::chrono_literals;

    // argv is built before fork and points into the strings of arguments, which stay alive through
    // execvp.
    pid_t spawn(std::vector<std::string> const& arguments, std::filesystem::path const& log,
        std::vector<std::string> const& environment)
    {
        std::vector<char*> argv;
        for (auto const& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = ::fork();
        // In the child, the log takes stdout and stderr (appended), stdin reads /dev/null, and the
        // extra variables are added to the inherited environment. If execvp cannot start the
        // program, the child exits with 127.
        if (pid == 0) {
            ::setpgid(0, 0);
            // A test that crashes takes its servers with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0)
                ::dup2(null, 0);
            for (auto const& variable : environment)
                ::putenv(const_cast<char*>(variable.c_str()));
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        // The parent also sets the group, so the group exists even if stop runs before the child's
        // own setpgid.
        if (pid > 0)
            ::setpgid(pid, pid);
        return pid;
    }

    int run_quietly(std::vector<std::string> const& arguments, std::filesystem::path const& log)
    {
        pid_t pid = spawn(arguments, log, {});
        if (pid <= 0)
            return -1;
        int status = 0;
        // waitpid is retried when a signal interrupts it; the result is the exit code, or -1 when
        // spawning failed or the program died from a signal.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string source_folder() { return std::filesystem::path(__FILE__).parent_path().string(); }

    bool is_root() { return ::geteuid() == 0; }

    void give_to_server_user(std::filesystem::path const& path)
    {
        if (!is_root())
            return;
        (void)run_quietly({ "chown", "-R", "www-data:www-data", path.string() }, "/dev/null");
    }

    // The servers run as another user when the tests run as root; they must
    // be able to reach their files.
    void open_for_traversal(std::filesystem::path path)
    {
        // Makes each folder 0755, walking upward and stopping before /tmp or the root. For
        // example, /tmp/a/b changes /tmp/a/b and /tmp/a but leaves /tmp alone.
        for (; path.has_relative_path() && path != "/tmp"; path = path.parent_path())
            ::chmod(path.c_str(), 0755);
    }

}

ChildProcess::ChildProcess(std::vector<std::string> const& arguments, std::filesystem::path const& log,
    std::vector<std::string> const& environment)
    : m_pid(spawn(arguments, log, environment))
{
}

// The moved-from object keeps -1, so its destructor and stop do nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        // Whatever process this object held is stopped before it takes the other one's.
        stop();
        m_pid = std::exchange(other.m_pid, -1);
    }
    return *this;
}

bool ChildProcess::running() const
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG returns 0 while the child lives. Once the child has exited this call reaps it, and
    // later calls fail with ECHILD and also report false.
    return ::waitpid(m_pid, &status, WNOHANG) == 0;
}

void ChildProcess::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(-m_pid, SIGTERM);
    auto const deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    for (;;) {
        auto reaped = ::waitpid(m_pid, &status, WNOHANG);
        // ECHILD means the child was already reaped, for example by running().
        if (reaped == m_pid || (reaped < 0 && errno == ECHILD))
            break;
        // After 5 s of polling every 20 ms, the group is killed outright and the child is reaped
        // with a blocking wait.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    // Whatever of the group is left (a daemon that outlived its parent).
    ::kill(-m_pid, SIGKILL);
    m_pid = -1;
}

int free_loopback_port()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding to port 0 makes the kernel choose a free port, which getsockname then reports. The
    // socket is closed before returning, so nothing holds the port afterwards; the result is 0 if
    // bind or getsockname fails.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool wait_for_port(int port, double seconds)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // A fresh socket is made for each attempt; 15 seconds allows about 300 attempts, 50 ms
        // apart.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (connected)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TestAuthority::TestAuthority(std::filesystem::path folder)
    : m_ca(folder / "ca.pem")
    , m_certificate(folder / "server.pem")
    , m_key(folder / "server.key")
{
    std::filesystem::create_directories(folder);
    auto const log = folder / "openssl.log";
    auto const ca_key = (folder / "ca.key").string();
    auto const request = (folder / "server.csr").string();
    auto const extensions = folder / "server.ext";
    std::ofstream(extensions) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    std::vector<std::vector<std::string>> steps {
        { "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            ca_key, "-out", m_ca.string(), "-days", "2", "-subj", "/CN=Files test CA", "-addext",
            "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign" },
        { "openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            m_key.string(), "-out", request, "-subj", "/CN=127.0.0.1" },
        { "openssl", "x509", "-req", "-in", request, "-CA", m_ca.string(), "-CAkey", ca_key, "-CAcreateserial", "-out",
            m_certificate.string(), "-days", "2", "-extfile", extensions.string() },
    };
    for (auto const& step : steps) {
        // The first failing step stops the chain, and its message carries the openssl log.
        if (run_quietly(step, log) != 0) {
            m_failure = "openssl failed (is openssl installed? run scripts/install-deps): " + read_file(log);
            return;
        }
    }
    ::chmod(m_key.c_str(), 0644);
}

WebDavServer::WebDavServer(std::filesystem::path served_root, TestAuthority const& authority, int away_port)
    : m_root(std::move(served_root))
{
    // Without a certificate the server cannot start, so the authority's failure becomes this
    // server's failure.
    if (!authority.failure().empty()) {
        m_failure = authority.failure();
        return;
    }
    for (auto const* folder : { "dav", "nextcloud", "run", "logs" })
        std::filesystem::create_directories(m_root / folder);
    open_for_traversal(m_root);
    // The key's folder must also be reachable when Apache runs as www-data.
    open_for_traversal(authority.key().parent_path());
    auto const password_file = m_root / "htpasswd";
    // -c creates the file, -b takes the password from the command line, and -B stores it hashed
    // with bcrypt.
    if (run_quietly({ "htpasswd", "-cbB", password_file.string(), dav_user, dav_password }, m_root / "htpasswd.log")
        != 0) {
        m_failure = "htpasswd failed (run scripts/install-deps)";
        return;
    }
    ::chmod(password_file.c_str(), 0644);
    m_port = free_loopback_port();
    auto const root = m_root.string();
    auto const modules = std::string("/usr/lib/apache2/modules/");
    std::ofstream config(m_root / "httpd.conf");
    config << "ServerRoot " << root << "\n"
           << "Listen 127.0.0.1:" << m_port << "\n"
           << "ServerName 127.0.0.1\n"
           << "PidFile " << root << "/run/httpd.pid\n"
           << "DefaultRuntimeDir " << root << "/run\n"
           << "Mutex file:" << root << "/run default\n";
    for (auto const* module : { "mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic",
             "alias", "dav", "dav_fs", "ssl", "socache_shmcb", "mime" })
        config << "LoadModule " << module << "_module " << modules << "mod_" << module << ".so\n";
    // As root, Apache switches to www-data, which is why served folders and run files are chowned
    // and the key made readable.
    if (is_root())
        config << "User www-data\nGroup www-data\n";
    config << "ErrorLog " << root << "/logs/error.log\n"
           << "LogFormat \"%m %U %>s user=%u\" files\n"
           << "CustomLog " << root << "/logs/access.log files\n"
           << "TypesConfig /etc/mime.types\n"
           << "SSLEngine on\n"
           << "SSLCertificateFile " << authority.certificate().string() << "\n"
           << "SSLCertificateKeyFile " << authority.key().string() << "\n"
           << "SSLSessionCache shmcb:" << root << "/run/ssl_scache(512000)\n"
           << "DAVLockDB " << root << "/run/davlock\n"
           << "Redirect 301 /dav-moved https://127.0.0.1:" << m_port << "/dav/\n"
           << "Redirect 302 /dav-away https://127.0.0.1:" << away_port << "/dav/\n"
           << "Alias /remote.php/dav/files/alice " << root << "/nextcloud\n"
           << "Alias /dav " << root << "/dav\n";
    for (auto const* folder : { "dav", "nextcloud" }) {
        config << "<Directory " << root << "/" << folder << ">\n"
               << "  DAV On\n  AuthType Basic\n  AuthName \"Files test\"\n"
               << "  AuthUserFile " << password_file.string() << "\n  Require valid-user\n</Directory>\n";
    }
    config << "<Directory " << root << "/dav/forbidden>\n  Require all denied\n</Directory>\n";
    config.close();
    // Ownership is handed over after the folders and config exist, just before Apache starts.
    give_to_server_user(m_root / "run");
    give_to_server_user(m_root / "dav");
    give_to_server_user(m_root / "nextcloud");
    m_process = ChildProcess(
        { "apache2", "-f", (m_root / "httpd.conf").string(), "-DFOREGROUND" }, m_root / "logs" / "apache.log");
    // A connection alone could be answered by some other program on that port, so the Apache
    // process must also still be alive.
    if (!wait_for_port(m_port, 15) || !m_process.running())
        m_failure = "Apache did not start (run scripts/install-deps): " + read_file(m_root / "logs" / "apache.log")
            + read_file(m_root / "logs" / "error.log");
}

void WebDavServer::hand_over() const
{
    // Files a test wrote as root into the served folders are chowned again, so the server user can
    // read and write them.
    give_to_server_user(m_root / "dav");
    give_to_server_user(m_root / "nextcloud");
}

std::string WebDavServer::access_log() const { return read_file(m_root / "logs" / "access.log"); }

HostileServer::HostileServer(std::filesystem::path folder, TestAuthority const& authority)
    : m_folder(std::move(folder))
{
    if (!authority.failure().empty()) {
        m_failure = authority.failure();
        return;
    }
    std::filesystem::create_directories(bodies());
    m_port = free_loopback_port();
    // The Python script is located next to this source file, via __FILE__, and gets its port,
    // certificate, key, body folder and request log as arguments.
    m_process = ChildProcess(
        { "python3", source_folder() + "/hostile_https.py", std::to_string(m_port), authority.certificate().string(),
            authority.key().string(), bodies().string(), (m_folder / "requests.log").string() },
        m_folder / "server.log");
    if (!wait_for_port(m_port, 15) || !m_process.running())
        m_failure = "the hostile test server did not start: " + read_file(m_folder / "server.log");
}

std::string HostileServer::log() const
{
    std::error_code error;
    // A server that never logged a request yields an empty string rather than a read of a missing
    // file.
    if (!std::filesystem::exists(m_folder / "requests.log", error))
        return {};
    return read_file(m_folder / "requests.log");
}

SecretServiceSession::SecretServiceSession(std::filesystem::path folder)
{
    for (auto const* sub : { "data", "config", "run" })
        std::filesystem::create_directories(folder / sub);
    ::chmod((folder / "run").c_str(), 0700);
    auto const address_file = folder / "bus-address";
    // The bus address is written to a .part file and then renamed, so the polling below never
    // reads a half-written address. The piped line unlocks the keyring, and exec lets the daemon
    // replace the inner shell.
    auto const script = "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > '" + address_file.string() + ".part' && mv '"
        + address_file.string() + ".part' '" + address_file.string()
        + "' && printf %s test-keyring | exec gnome-keyring-daemon --unlock --components=secrets --foreground";
    // The shell in front hands a TERM (also the one a crashed test's death
    // sends) to the whole group: dbus-run-session alone would leave its bus
    // and the keyring running.
    m_process = ChildProcess({ "sh", "-c", "trap 'trap - TERM; kill 0' TERM; dbus-run-session -- sh -c \"$1\" & wait",
                                 "keyring-session", script },
        folder / "session.log",
        { "HOME=" + folder.string(), "XDG_DATA_HOME=" + (folder / "data").string(),
            "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string() });
    // A single 15 s deadline covers both the bus address and the keyring file.
    auto const deadline = std::chrono::steady_clock::now() + 15s;
    std::error_code error;
    while (!std::filesystem::exists(address_file, error) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    if (!std::filesystem::exists(address_file, error)) {
        m_failure = "no private D-Bus session (run scripts/install-deps): " + read_file(folder / "session.log");
        return;
    }
    m_address = read_file(address_file);
    // The previous address, if any, is kept so the destructor can put it back.
    if (char const* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        m_previous_address = previous;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
    // The keyring answers once it has taken the bus name; give it a moment
    // to unlock before the first request.
    auto const keyring = folder / "data" / "keyrings" / "login.keyring";
    // The keyring file appearing is taken as the sign that the keyring was unlocked.
    while (!std::filesystem::exists(keyring, error) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    if (!std::filesystem::exists(keyring, error))
        m_failure = "gnome-keyring-daemon did not unlock a keyring: " + read_file(folder / "session.log");
}

SecretServiceSession::~SecretServiceSession()
{
    // The session is stopped before the environment is restored.
    m_process.stop();
    if (m_previous_address)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_previous_address->c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}
