/*
 * Parses the simulator's text control commands, carries them out and serves them over a Unix
 * stream socket. run_command splits a line into whitespace-separated words and dispatches on the
 * first word. It acts on the Simulation's workspace state, its fault table or the two services'
 * logs, and returns one reply string. ControlSocket binds and listens in its constructor; a
 * background thread then accepts clients one after another, cuts what each sends into
 * newline-terminated lines and sends back one reply line per command. The destructor shuts the
 * listener down so the thread leaves its accept loop, then joins it.
 */
#include "sim_control.h"

#include "base/hex.h"

#include <sstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace workspace_sim {

namespace {

    // Decodes pairs of hex digits into raw bytes, high digit first: "4a00" gives the two bytes 74
    // and 0. Text of odd length, or any character for which base::hex_value is negative, yields
    // nothing; an empty text yields an empty but present string.
    std::optional<std::string> from_hex(std::string const& text)
    {
        if (text.size() % 2 != 0)
            return std::nullopt;
        std::string bytes;
        for (std::size_t at = 0; at < text.size(); at += 2) {
            int const high = base::hex_value(text[at]);
            // The even-length check above guarantees that text[at + 1] exists on every pass.
            int const low = base::hex_value(text[at + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<char>(high * 16 + low));
        }
        return bytes;
    }

    // Shared by the share and received commands. It reads MODE and an optional numeric CODE and
    // replaces the whole behaviour of the chosen service, so an earlier refusal code does not
    // carry over.
    std::string set_mode(Faults& faults, bool share, std::istringstream& words)
    {
        std::string name;
        words >> name;
        auto const mode = parse_service_mode(name);
        if (!mode)
            return "error: unknown mode " + name;
        ServiceBehaviour behaviour { *mode, 0 };
        unsigned code = 0;
        // If the next word is absent or not a number, the extraction fails and the code stays 0,
        // so "share refuse" refuses with code 0.
        if (words >> code)
            behaviour.refusal_code = static_cast<std::uint8_t>(code);
        if (share)
            faults.set_share(behaviour);
        else
            faults.set_received(behaviour);
        return "ok";
    }

}

// Each branch reads only the words it needs. Words a command does not consume are ignored, and a
// missing word leaves its string empty, which the usage checks below rely on.
std::string run_command(Simulation& simulation, std::string const& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string path;
    std::string name;
    // Each fail appends a rule rather than replacing one, so several rules can coexist and the
    // earliest matching one decides in Faults::injected.
    if (command == "fail") {
        std::string operation;
        std::string error;
        words >> operation >> path >> error;
        auto const code = parse_errno(error);
        if (!code || path.empty())
            return "error: usage: fail OPERATION PATTERN ERRNO";
        simulation.faults.fail(operation, path, *code);
        return "ok";
    }
    if (command == "heal") {
        simulation.faults.heal();
        return "ok";
    }
    if (command == "share" || command == "received")
        return set_mode(simulation.faults, command == "share", words);
    // Everything after PATH, leading spaces included, is parsed as one JSON value. Parsing without
    // exceptions turns malformed text into a discarded value, so bad JSON and non-objects such as
    // arrays get the usage error instead of throwing.
    if (command == "set-file") {
        words >> path;
        std::string rest;
        std::getline(words, rest);
        auto state = Json::parse(rest, nullptr, false);
        if (path.empty() || state.is_discarded() || !state.is_object())
            return "error: usage: set-file PATH JSON-OBJECT";
        simulation.state.set_file(path, std::move(state));
        return "ok";
    }
    if (command == "file") {
        words >> path;
        return simulation.state.file(path).dump();
    }
    if (command == "attribute" || command == "attribute-fill") {
        std::string value;
        words >> path >> name >> value;
        std::optional<std::string> bytes;
        if (command == "attribute") {
            bytes = from_hex(value);
        } else {
            // SIZE is read as decimal, and text that is not a number reads as 0, which gives an
            // empty value. Sizes up to 1 << 24 (16777216 bytes) are accepted; anything larger
            // leaves bytes empty and produces the usage error.
            std::size_t const size = std::strtoull(value.c_str(), nullptr, 10);
            if (size <= (std::size_t { 1 } << 24))
                bytes = std::string(size, 'x');
        }
        if (!bytes || name.empty())
            return "error: usage: attribute PATH NAME HEX | attribute-fill PATH NAME SIZE";
        // A present value, even an empty one, overrides the attribute. hide-attribute passes no
        // value at all, and reset-attribute removes the override instead.
        simulation.state.set_raw_attribute(path, name, std::move(bytes));
        return "ok";
    }
    if (command == "hide-attribute" || command == "reset-attribute") {
        words >> path >> name;
        if (name.empty())
            return "error: usage: " + command + " PATH NAME";
        if (command == "hide-attribute")
            simulation.state.set_raw_attribute(path, name, std::nullopt);
        else
            simulation.state.clear_raw_attribute(path, name);
        return "ok";
    }
    if (command == "record-index") {
        words >> name;
        auto version = index_version_from_text(name);
        if (!version)
            return "error: usage: record-index v1|v2|v3";
        simulation.state.set_index_version(*version);
        return "ok";
    }
    if (command == "record-index-bump") {
        simulation.state.bump_index_revision();
        return "ok";
    }
    if (command == "writes")
        return simulation.state.control_writes().dump();
    if (command == "forget-writes") {
        simulation.state.forget_control_writes();
        return "ok";
    }
    // Both commands read the log of the named service: connections answers with a decimal count,
    // last-request with the log's last entry as stored.
    if (command == "connections" || command == "last-request") {
        words >> name;
        if (name != "share" && name != "received")
            return "error: usage: " + command + " share|received";
        auto const& log = (name == "share" ? simulation.share : simulation.received).log();
        return command == "connections" ? std::to_string(log.connections()) : log.last();
    }
    // Unlike connections, the request count comes from the Service itself, not from its log.
    if (command == "requests") {
        words >> name;
        if (name == "share")
            return std::to_string(simulation.share.requests());
        if (name == "received")
            return std::to_string(simulation.received.requests());
        return "error: usage: requests share|received";
    }
    // An empty line lands here with an empty command and gets "error: unknown command " with
    // nothing after it.
    return "error: unknown command " + command;
}

// The old socket file is removed first so bind does not fail on a leftover path; errors from
// remove are ignored. On any setup failure the constructor returns early, leaving m_listener
// unassigned and starting no thread, and listening() reports that.
ControlSocket::ControlSocket(std::filesystem::path const& socket_path, Simulation simulation)
    : m_simulation(simulation)
{
    std::error_code ignored;
    std::filesystem::remove(socket_path, ignored);
    base::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero. copy writes at most sizeof sun_path - 1
    // bytes, and the zero-initialised address supplies the terminator.
    if (!listener.valid() || socket_path.native().size() >= sizeof address.sun_path)
        return;
    socket_path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(listener.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0
        || ::listen(listener.get(), 8) != 0)
        return;
    m_listener = std::move(listener);
    // The thread uses this object, so the object must outlive it; the join in the destructor
    // ensures that.
    m_accepting = std::thread([this] {
        while (true) {
            base::UniqueFd connection(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.valid()) {
                // Interrupted or aborted accepts are retried. Any other error, including the one
                // accept returns after the destructor shuts the listener down, ends the thread.
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            // Commands are short; one client at a time is served.
            std::string pending;
            char buffer[4096];
            // Reads until the client closes or a read fails. A line split across reads waits in
            // pending until its newline arrives; trailing text with no newline is dropped when the
            // connection ends.
            while (true) {
                ssize_t const got = ::read(connection.get(), buffer, sizeof buffer);
                if (got <= 0)
                    break;
                pending.append(buffer, static_cast<std::size_t>(got));
                std::size_t end;
                while ((end = pending.find('\n')) != std::string::npos) {
                    // One newline is appended to each reply, and replies go out in command order.
                    // send uses MSG_NOSIGNAL, so a client that has gone away produces an error
                    // return rather than SIGPIPE.
                    std::string const reply = run_command(m_simulation, pending.substr(0, end)) + "\n";
                    pending.erase(0, end + 1);
                    (void)::send(connection.get(), reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
        }
    });
}

// Shutting down the listening socket makes the blocked accept fail, so the thread returns and join
// can complete.
ControlSocket::~ControlSocket()
{
    if (m_listener.valid())
        ::shutdown(m_listener.get(), SHUT_RDWR);
    if (m_accepting.joinable())
        m_accepting.join();
}

}
