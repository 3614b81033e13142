#pragma once

// The simulated nearby transfer service: what it knows (devices,
// destinations, transfers) and how it answers each request and control
// command. No I/O of its own except writing accepted offers into a
// configured destination; main.cpp carries the messages.

#include "nearby_send/nearby_messages.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nearby_sim {

using namespace files::nearby_send;
using Clock = std::chrono::steady_clock;

struct SimDestination {
    Destination destination;
    std::filesystem::path folder;
};

struct Config {
    std::vector<Device> devices;
    std::vector<SimDestination> destinations;
    std::chrono::milliseconds step { 50 };
    // Transfers stop after each event until the control says "step".
    bool hold { false };
};

// Reads {"devices":[{"label","can_receive"}],"destinations":[{"label","path"}],
// "step_ms", "hold"}; ids are given in order.
std::optional<Config> read_config(std::filesystem::path const& file, std::string& error);

enum class SimState : std::uint8_t { Offer, Running, Failed };

struct SimTransfer {
    Id16 id {};
    std::string item;
    std::string device;
    SimState state { SimState::Running };
    // Events still to come, the next one due at `next_at` unless held.
    std::deque<Event> script;
    Clock::time_point next_at {};
    bool held { false };
    // Offers: the bytes to save and where they may go.
    std::string content;
    std::vector<Destination> destinations;
};

class Service {
public:
    explicit Service(Config config);

    // The response to one request; events it starts are queued for `due`.
    Response answer(Request const& request, Clock::time_point now);
    // A control line and its answer line.
    std::string control(std::string const& line, Clock::time_point now);
    // Events due at `now`, in order.
    std::vector<Event> due(Clock::time_point now);
    std::optional<Clock::time_point> next_due() const;
    // Every request received, as JSON text, for the control's "requests".
    std::vector<std::string> requests;

private:
    Id16 next_transfer_id();
    void start_script(SimTransfer& transfer, bool will_fail, std::string const& detail, Clock::time_point now);
    Event event(SimTransfer const& transfer, EventKind kind) const;
    std::optional<std::string> save_offer(SimTransfer const& offer, Id16 const& destination, std::string& saved_at);
    SimTransfer* find(Id16 const& id);

    Config m_config;
    std::map<Id16, SimTransfer> m_transfers;
    std::vector<Event> m_immediate;
    std::uint64_t m_counter { 0 };
    std::optional<std::string> m_fail_next;
};

std::string id_hex(Id16 const& id);

}
