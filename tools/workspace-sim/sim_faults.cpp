/*
 * Turns command words into service modes and errno values, and keeps the fault rules and both
 * services' behaviours behind one mutex. That lets the control thread change them while other
 * threads query them. Rules are added by fail, consulted in insertion order by injected, and
 * dropped together with both behaviours by heal.
 */
#include "sim_faults.h"

#include <cerrno>
#include <charconv>

#include <fnmatch.h>

namespace workspace_sim {

// Exact, case-sensitive match against the table; any other text, including an empty string, gives
// nothing.
std::optional<ServiceMode> parse_service_mode(std::string const& name)
{
    struct Known {
        char const* name;
        ServiceMode mode;
    };
    static constexpr Known known[] = {
        { "normal", ServiceMode::Normal },
        { "hang", ServiceMode::Hang },
        { "bad-frame", ServiceMode::BadFrame },
        { "short-frame", ServiceMode::ShortFrame },
        { "zero-length", ServiceMode::ZeroLength },
        { "oversize", ServiceMode::Oversize },
        { "huge", ServiceMode::Huge },
        { "trailing-byte", ServiceMode::TrailingByte },
        { "wrong-variant", ServiceMode::WrongVariant },
        { "refuse", ServiceMode::Refuse },
    };
    for (auto const& entry : known) {
        if (name == entry.name)
            return entry.mode;
    }
    return std::nullopt;
}

// Names are tried first. Otherwise the whole text must be a positive decimal: "5" gives 5, while
// "5x", "-1", "0" and "" give nothing.
std::optional<int> parse_errno(std::string const& name)
{
    struct Known {
        char const* name;
        int code;
    };
    static constexpr Known known[] = {
        { "EBUSY", EBUSY },
        { "EACCES", EACCES },
        { "EALREADY", EALREADY },
        { "EIO", EIO },
        { "EAGAIN", EAGAIN },
        { "EOPNOTSUPP", EOPNOTSUPP },
        { "ENOSPC", ENOSPC },
        { "EPERM", EPERM },
        { "ENOENT", ENOENT },
        { "ENODATA", ENODATA },
    };
    for (auto const& entry : known) {
        if (name == entry.name)
            return entry.code;
    }
    int code = 0;
    auto const [end, error] = std::from_chars(name.data(), name.data() + name.size(), code);
    if (error != std::errc() || end != name.data() + name.size() || code <= 0)
        return std::nullopt;
    return code;
}

// Duplicate or overlapping rules are all kept; the one added first wins when several match.
void Faults::fail(std::string operation, std::string pattern, int error)
{
    std::lock_guard lock(m_mutex);
    m_rules.push_back({ std::move(operation), std::move(pattern), error });
}

void Faults::heal()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
    // Default-constructed behaviours mean mode Normal with refusal code 0.
    m_share = {};
    m_received = {};
}

int Faults::injected(char const* operation, char const* path) const
{
    if (!path)
        return 0;
    std::lock_guard lock(m_mutex);
    for (auto const& rule : m_rules) {
        if (rule.operation == operation && ::fnmatch(rule.pattern.c_str(), path, 0) == 0)
            return rule.error;
    }
    return 0;
}

void Faults::set_share(ServiceBehaviour behaviour)
{
    std::lock_guard lock(m_mutex);
    m_share = behaviour;
}

void Faults::set_received(ServiceBehaviour behaviour)
{
    std::lock_guard lock(m_mutex);
    m_received = behaviour;
}

// Returns a copy taken under the lock, so the caller sees a mode and code that were set together.
ServiceBehaviour Faults::share() const
{
    std::lock_guard lock(m_mutex);
    return m_share;
}

ServiceBehaviour Faults::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

}
