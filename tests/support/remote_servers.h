#pragma once

// The real servers behind the remote-account tests, each started for one
// test and stopped afterwards, also when the test failed:
// - TestAuthority: a CA made for the test, and a certificate for 127.0.0.1
//   signed by it; only clients handed its file trust it.
// - WebDavServer: Debian's Apache 2 with mod_dav, mod_dav_fs, mod_ssl and
//   Basic authentication on a loopback port, serving a plain WebDAV root at
//   /dav/ and a Nextcloud-shaped root at /remote.php/dav/files/alice/, and
//   redirects at /dav-moved/ (same origin) and /dav-away/ (to `away_port`).
// - HostileServer: a small TLS server (tests/support/hostile_https.py) whose
//   answers break the rules on purpose; it logs every request it gets.
// - SecretServiceSession: gnome-keyring-daemon on a private D-Bus session bus
//   (dbus-run-session), its keyring unlocked and kept in a temporary folder;
//   while it lives, DBUS_SESSION_BUS_ADDRESS points at it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test_support {

// A program run in a process group of its own; stopping it ends the whole
// group.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(std::vector<std::string> const& arguments, std::filesystem::path const& log,
        std::vector<std::string> const& environment = {});
    ~ChildProcess() { stop(); }
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(ChildProcess const&) = delete;

    bool running() const;
    pid_t pid() const { return m_pid; }
    void stop();

private:
    pid_t m_pid { -1 };
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
int free_loopback_port();
// Waits up to `seconds` for something to accept connections on the port.
bool wait_for_port(int port, double seconds);

// The user the tests sign in as, and their password on the test servers.
inline constexpr char const* dav_user = "alice";
inline constexpr char const* dav_password = "correct horse battery";

class TestAuthority {
public:
    explicit TestAuthority(std::filesystem::path folder);
    std::filesystem::path const& ca_file() const { return m_ca; }
    std::filesystem::path const& certificate() const { return m_certificate; }
    std::filesystem::path const& key() const { return m_key; }
    std::string const& failure() const { return m_failure; }

private:
    std::filesystem::path m_ca, m_certificate, m_key;
    std::string m_failure;
};

class WebDavServer {
public:
    // Serves the folder `root`/dav and `root`/nextcloud; the other files of
    // the server live in `root` too.
    WebDavServer(std::filesystem::path root, TestAuthority const& authority, int away_port = 9);
    ~WebDavServer() { m_process.stop(); }

    std::string const& failure() const { return m_failure; }
    int port() const { return m_port; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    std::filesystem::path dav_folder() const { return m_root / "dav"; }
    std::filesystem::path nextcloud_folder() const { return m_root / "nextcloud"; }
    // Makes what a test puts in the served folders readable and writable by
    // the server's user.
    void hand_over() const;
    std::string access_log() const;

private:
    std::filesystem::path m_root;
    int m_port { 0 };
    std::string m_failure;
    ChildProcess m_process;
};

class HostileServer {
public:
    // Bodies for /xml/<name>/ are read from `bodies`/<name>.
    HostileServer(std::filesystem::path folder, TestAuthority const& authority);
    std::string const& failure() const { return m_failure; }
    int port() const { return m_port; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    std::filesystem::path bodies() const { return m_folder / "bodies"; }
    // One line per request: "METHOD PATH auth=yes|no body=<hex>".
    std::string log() const;

private:
    std::filesystem::path m_folder;
    int m_port { 0 };
    std::string m_failure;
    ChildProcess m_process;
};

class SecretServiceSession {
public:
    explicit SecretServiceSession(std::filesystem::path folder);
    ~SecretServiceSession();
    std::string const& failure() const { return m_failure; }
    std::string const& bus_address() const { return m_address; }

private:
    std::string m_failure;
    std::string m_address;
    std::optional<std::string> m_previous_address;
    ChildProcess m_process;
};

}
