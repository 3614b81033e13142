#pragma once

// What the explorer and the desktop's nearby transfer service say to each
// other: the requests the explorer queues and the responses and transfer
// events the service returns. Only the fields the explorer needs; the wire
// form is wire.h's.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace files::nearby_send {

// Device, transfer and destination ids.
using Id16 = std::array<std::uint8_t, 16>;

inline constexpr char const* application_id = "so.kesu.file-explorer";

// Requests, by their command. The numbers are the commands' kinds.
enum class RequestKind : std::uint8_t {
    ListDevices = 1,
    Send = 2,
    Decide = 3,
    Retry = 4,
    Cancel = 5,
};

struct ListDevices {
    bool operator==(ListDevices const&) const = default;
};
struct SendItem {
    std::filesystem::path item;
    Id16 device {};
    bool operator==(SendItem const&) const = default;
};
// Accept into `destination`, or decline when there is none.
struct Decide {
    Id16 transfer {};
    std::optional<Id16> destination;
    bool remember { false };
    bool operator==(Decide const&) const = default;
};
struct Retry {
    Id16 transfer {};
    bool operator==(Retry const&) const = default;
};
struct Cancel {
    Id16 transfer {};
    bool operator==(Cancel const&) const = default;
};
using RequestCommand = std::variant<ListDevices, SendItem, Decide, Retry, Cancel>;

RequestKind kind_of(RequestCommand const& command);

struct Request {
    std::uint64_t id { 0 };
    RequestCommand command;
    bool operator==(Request const&) const = default;
};

struct Device {
    Id16 id {};
    std::string label;
    // Devices that cannot take an item now are listed but not offered.
    bool can_receive { true };
    bool operator==(Device const&) const = default;
};

struct Destination {
    Id16 id {};
    std::string label;
    bool operator==(Destination const&) const = default;
};

// The answer to one request. `error` is set when the service could not do
// it (or could not be reached); otherwise `answer` names what it did:
// "devices" (with `devices`), "queued" (a send, with `transfer`), "ok".
struct Response {
    std::uint64_t request_id { 0 };
    std::optional<std::string> error;
    std::string answer;
    std::vector<Device> devices;
    std::optional<Id16> transfer;
};

// What the service kept when a transfer went wrong on its side.
struct StagingProblems {
    // The source could not be put back where it was.
    std::optional<std::string> source_restoration_failed;
    // Staged bytes left at this location.
    std::optional<std::string> staged_data_retained;
    // A private staging folder left behind, and why.
    std::optional<std::string> private_staging_location;
    std::optional<std::string> private_staging_reason;
};

enum class EventKind : std::uint8_t {
    Queued,
    Sending,
    Failed,
    Cancelled,
    Completed,
    // Another device offers an item; it awaits the user's decision.
    Offer,
    // The sender took its offer back before it was decided.
    Withdrawn,
    // Anything else the service wants shown.
    Message,
};

struct Event {
    EventKind kind { EventKind::Message };
    Id16 transfer {};
    std::string item;
    std::string device;
    int percent { 0 };
    std::string reason;
    // Cancelled and completed: the service's detail (completed: where it went).
    std::string detail;
    std::string message;
    std::uint64_t bytes { 0 };
    std::vector<Destination> destinations;
    StagingProblems staging;
};

using Incoming = std::variant<Response, Event>;

}
