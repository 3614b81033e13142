#pragma once

// What the simulator is told to get wrong: file system operations that fail
// with a given errno on paths matching a pattern, and the way each service
// answers (or does not).

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace workspace_sim {

// How a service answers a request.
enum class ServiceMode {
    Normal,
    // Accepts and reads the request, then never answers.
    Hang,
    // A frame whose payload does not decode.
    BadFrame,
    // Announces more bytes than it sends, then closes.
    ShortFrame,
    // Announces a payload of 0 bytes.
    ZeroLength,
    // Announces 131073 bytes.
    Oversize,
    // Announces 4 GiB.
    Huge,
    // A valid answer followed by one byte more.
    TrailingByte,
    // A valid answer of a variant the request does not expect.
    WrongVariant,
    // Refuses with the configured code.
    Refuse,
};

struct ServiceBehaviour {
    ServiceMode mode { ServiceMode::Normal };
    std::uint8_t refusal_code { 0 };
};

std::optional<ServiceMode> parse_service_mode(std::string const& name);
// EBUSY, EACCES, EALREADY, EIO, EAGAIN, EOPNOTSUPP, ENOSPC, EPERM, ENOENT,
// or a number.
std::optional<int> parse_errno(std::string const& name);

class Faults {
public:
    // From now on `operation` ("getxattr", "setxattr", "open" …) on paths
    // matching the fnmatch(3) `pattern` fails with `error`.
    void fail(std::string operation, std::string pattern, int error);
    // Nothing fails from now on; both services answer normally.
    void heal();
    // The error for `operation` on `path`, or 0.
    int injected(char const* operation, char const* path) const;

    void set_share(ServiceBehaviour behaviour);
    void set_received(ServiceBehaviour behaviour);
    ServiceBehaviour share() const;
    ServiceBehaviour received() const;

private:
    struct Rule {
        std::string operation;
        std::string pattern;
        int error;
    };
    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    ServiceBehaviour m_share;
    ServiceBehaviour m_received;
};

}
