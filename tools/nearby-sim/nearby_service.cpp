/*
 * Simulates the nearby transfer service: read_config loads devices and approved destination
 * folders from JSON, and Service answers channel requests and control lines. Outgoing sends and
 * incoming offers live in m_transfers keyed by id until they complete, are declined, withdrawn or
 * cancelled. Events reach clients two ways: answer and control push them onto m_immediate, while
 * start_script gives a transfer a script released one entry per step. The caller asks next_due
 * when to wake and due for the events now owed; hold, step and release gate the scripts.
 */
#include "nearby_service.h"

#include "nearby_send/wire.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nearby_sim {

namespace {

    Id16 numbered_id(std::uint8_t kind, std::size_t index)
    {
        // Byte 0 is `kind`, byte 1 is index + 1 truncated to a byte, and bytes 2 to 15 are 0x11 *
        // i, so the second device gets byte 1 = 2 and an id depends only on its position in the
        // configuration.
        Id16 id {};
        id[0] = kind;
        id[1] = static_cast<std::uint8_t>(index + 1);
        for (std::size_t i = 2; i < id.size(); ++i)
            id[i] = static_cast<std::uint8_t>(0x11 * i);
        return id;
    }

    std::optional<Id16> id_from_hex(std::string const& hex)
    {
        // Exactly 32 characters, two per byte; any pair that does not scan as hex rejects the
        // whole id.
        if (hex.size() != 32)
            return std::nullopt;
        Id16 id {};
        for (std::size_t i = 0; i < id.size(); ++i) {
            unsigned value = 0;
            if (std::sscanf(hex.c_str() + 2 * i, "%2x", &value) != 1)
                return std::nullopt;
            id[i] = static_cast<std::uint8_t>(value);
        }
        return id;
    }

    // An item name that stays inside the folder it is saved into.
    bool plain_name(std::string const& name)
    {
        // Rejecting empty, ".", "..", any slash and any NUL keeps the openat in save_offer inside
        // the destination.
        return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
            && name.find('\0') == std::string::npos;
    }

    // failure fills only the error text; ok answers "ok" with no devices and no id.
    Response failure(Request const& request, std::string text) { return { request.id, std::move(text), {}, {}, {} }; }
    Response ok(Request const& request) { return { request.id, std::nullopt, "ok", {}, {} }; }

}

std::string id_hex(Id16 const& id)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto byte : id) {
        // High nibble first, so byte 0xd0 becomes "d0"; the 32 characters read back through
        // id_from_hex.
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::optional<Config> read_config(std::filesystem::path const& file, std::string& error)
{
    std::ifstream in(file);
    // Parsed without exceptions, so unreadable or malformed input comes back discarded instead of
    // throwing.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "the configuration is not a JSON object";
        return std::nullopt;
    }
    Config config;
    // A missing label or a wrongly typed field throws inside this block and becomes the error
    // text.
    try {
        // Absent lists mean no devices or destinations; each id is numbered by position, and
        // can_receive defaults to true.
        for (auto const& device : json.value("devices", nlohmann::json::array()))
            config.devices.push_back({ numbered_id(0xd0, config.devices.size()), device.at("label").get<std::string>(),
                device.value("can_receive", true) });
        for (auto const& destination : json.value("destinations", nlohmann::json::array())) {
            std::filesystem::path folder = destination.at("path").get<std::string>();
            // One bad destination rejects the whole configuration.
            if (!folder.is_absolute() || !std::filesystem::is_directory(folder)) {
                error = "a destination must be an existing folder given by an absolute path";
                return std::nullopt;
            }
            config.destinations.push_back(
                { { numbered_id(0xde, config.destinations.size()), destination.at("label").get<std::string>() },
                    folder });
        }
        // Without step_ms, scripted events come 50 ms apart.
        config.step = std::chrono::milliseconds(json.value("step_ms", 50));
        config.hold = json.value("hold", false);
    } catch (nlohmann::json::exception const& e) {
        error = e.what();
        return std::nullopt;
    }
    return config;
}

Service::Service(Config config)
    : m_config(std::move(config))
{
}

Id16 Service::next_transfer_id()
{
    // Incremented first, so the first id carries 1: bytes 0 to 7 hold the counter big-endian (byte
    // 7 is 1), byte 8 is 0x7e and the rest stay zero. Sends and offers share this counter.
    ++m_counter;
    Id16 id {};
    for (std::size_t i = 0; i < 8; ++i)
        id[i] = static_cast<std::uint8_t>(m_counter >> (56 - 8 * i));
    id[8] = 0x7e;
    return id;
}

SimTransfer* Service::find(Id16 const& id)
{
    auto found = m_transfers.find(id);
    return found == m_transfers.end() ? nullptr : &found->second;
}

Event Service::event(SimTransfer const& transfer, EventKind kind) const
{
    // Only id, item and device are filled; callers add percent, reason, detail and the rest.
    Event out;
    out.kind = kind;
    out.transfer = transfer.id;
    out.item = transfer.item;
    out.device = transfer.device;
    return out;
}

// Queued now; then sending 50 % and 100 %, then completed or failed.
void Service::start_script(SimTransfer& transfer, bool will_fail, std::string const& detail, Clock::time_point now)
{
    // Used for new sends and retries: Queued goes out with the next due(), the other events wait
    // in the script.
    transfer.state = SimState::Running;
    transfer.script.clear();
    m_immediate.push_back(event(transfer, EventKind::Queued));
    auto sending = event(transfer, EventKind::Sending);
    sending.percent = 50;
    transfer.script.push_back(sending);
    if (will_fail) {
        auto failed = event(transfer, EventKind::Failed);
        // Reads m_fail_next, so callers must reset it only after this call, as answer does.
        failed.reason = m_fail_next.value_or("the device stopped answering");
        transfer.script.push_back(failed);
    } else {
        sending.percent = 100;
        transfer.script.push_back(sending);
        auto completed = event(transfer, EventKind::Completed);
        completed.detail = detail;
        transfer.script.push_back(completed);
    }
    // The first scripted event waits one step, and under hold also a step command.
    transfer.held = m_config.hold;
    transfer.next_at = now + m_config.step;
}

std::optional<std::string> Service::save_offer(SimTransfer const& offer, Id16 const& destination, std::string& saved_at)
{
    // The destination must be configured, not merely named in the offer; answer has already
    // checked that it was offered.
    SimDestination const* target = nullptr;
    for (auto const& configured : m_config.destinations) {
        if (configured.destination.id == destination)
            target = &configured;
    }
    if (!target)
        return "that destination is not approved";
    if (!plain_name(offer.item))
        return "the item's name cannot be saved";
    // Opened relative to the destination with a plain name: nothing lands
    // outside it, and nothing already there is replaced.
    int folder = ::open(target->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return std::string("the destination cannot be opened: ") + std::strerror(errno);
    // Created with mode 0644 less the umask; any existing name, a symlink included, makes the open
    // fail and the offer fail with that error's text.
    int fd = ::openat(folder, offer.item.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Saved at once, because close may change errno.
    int const open_error = errno;
    if (fd < 0) {
        ::close(folder);
        return std::string("the item cannot be saved: ") + std::strerror(open_error);
    }
    std::size_t done = 0;
    bool written = true;
    // Partial writes continue from `done` and EINTR retries; a zero or failed write ends the loop.
    while (done < offer.content.size()) {
        auto wrote = ::write(fd, offer.content.data() + done, offer.content.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // A failed close also counts as a failed write, and the partial file is then removed.
    if (::close(fd) != 0)
        written = false;
    if (!written)
        (void)::unlinkat(folder, offer.item.c_str(), 0);
    ::close(folder);
    if (!written)
        return "the item could not be written";
    // A folder "/in" and item "a.txt" give "/in/a.txt".
    saved_at = (target->folder / offer.item).string();
    return std::nullopt;
}

Response Service::answer(Request const& request, Clock::time_point now)
{
    if (std::holds_alternative<ListDevices>(request.command))
        return { request.id, std::nullopt, "devices", m_config.devices, {} };
    if (auto const* send = std::get_if<SendItem>(&request.command)) {
        Device const* device = nullptr;
        for (auto const& listed : m_config.devices) {
            if (listed.id == send->device)
                device = &listed;
        }
        // An unknown device and one with can_receive false get the same answer.
        if (!device || !device->can_receive)
            return failure(request, "the device is not nearby");
        struct stat info { };
        // lstat: the item must still exist, though a dangling symlink still counts.
        if (::lstat(send->item.c_str(), &info) != 0)
            return failure(request, "the item is no longer there");
        SimTransfer transfer;
        transfer.id = next_transfer_id();
        // Only the file name travels with the transfer; events carry it and the device label.
        transfer.item = send->item.filename().string();
        transfer.device = device->label;
        // A pending fail-next is used by this send and cleared only after start_script has read
        // its reason.
        bool const will_fail = m_fail_next.has_value();
        start_script(transfer, will_fail, transfer.item + " is on " + device->label, now);
        m_fail_next.reset();
        auto const id = transfer.id;
        m_transfers.emplace(id, std::move(transfer));
        return { request.id, std::nullopt, "queued", {}, id };
    }
    if (auto const* decide = std::get_if<Decide>(&request.command)) {
        auto* offer = find(decide->transfer);
        if (!offer || offer->state != SimState::Offer)
            return failure(request, "no such offer");
        // No destination declines the offer: it is dropped with no event.
        if (!decide->destination) {
            m_transfers.erase(decide->transfer);
            return ok(request);
        }
        bool approved = false;
        for (auto const& destination : offer->destinations)
            approved = approved || destination.id == *decide->destination;
        if (!approved)
            return failure(request, "that destination was not offered");
        std::string saved_at;
        // A failed save still answers ok: clients learn of it from the Failed event, and the offer
        // stays in Failed state, where its content keeps Retry from taking it.
        if (auto problem = save_offer(*offer, *decide->destination, saved_at)) {
            offer->state = SimState::Failed;
            auto failed = event(*offer, EventKind::Failed);
            failed.reason = *problem;
            m_immediate.push_back(failed);
            return ok(request);
        }
        offer->state = SimState::Running;
        // Both events are built before the erase below, since offer points into the erased entry.
        m_immediate.push_back(event(*offer, EventKind::Queued));
        auto completed = event(*offer, EventKind::Completed);
        completed.detail = "saved to " + saved_at;
        m_immediate.push_back(completed);
        m_transfers.erase(decide->transfer);
        return ok(request);
    }
    if (auto const* retry = std::get_if<Retry>(&request.command)) {
        auto* transfer = find(retry->transfer);
        // Only failed sends qualify; a failed offer still holds its content and is refused.
        if (!transfer || transfer->state != SimState::Failed || !transfer->content.empty())
            return failure(request, "the transfer cannot be retried");
        bool const will_fail = m_fail_next.has_value();
        start_script(*transfer, will_fail, transfer->item + " is on " + transfer->device, now);
        m_fail_next.reset();
        return ok(request);
    }
    auto const& cancel = std::get<Cancel>(request.command);
    auto* transfer = find(cancel.transfer);
    // Erasing drops the rest of the script, so Cancelled is the last event clients get for it.
    if (!transfer || transfer->state != SimState::Running)
        return failure(request, "the transfer is not running");
    auto cancelled = event(*transfer, EventKind::Cancelled);
    cancelled.detail = transfer->item + " was not sent";
    m_immediate.push_back(cancelled);
    m_transfers.erase(cancel.transfer);
    return ok(request);
}

std::vector<Event> Service::due(Clock::time_point now)
{
    // Immediate events come first, in the order pushed, and m_immediate is left empty.
    auto out = std::exchange(m_immediate, {});
    std::vector<Id16> finished;
    for (auto& [id, transfer] : m_transfers) {
        // Each emitted event sets next_at one step past now, so with a 50 ms step a transfer gives
        // one event per call; with step 0 the loop drains its whole script at once.
        while (!transfer.script.empty() && !transfer.held && now >= transfer.next_at) {
            auto next = std::move(transfer.script.front());
            transfer.script.pop_front();
            // A failed transfer stays in the map so Retry can find it.
            if (next.kind == EventKind::Failed)
                transfer.state = SimState::Failed;
            if (next.kind == EventKind::Completed)
                finished.push_back(id);
            out.push_back(std::move(next));
            transfer.next_at = now + m_config.step;
            transfer.held = m_config.hold;
        }
    }
    // Completed transfers are erased after the loop, since erasing inside it would break the
    // iteration.
    for (auto const& id : finished)
        m_transfers.erase(id);
    return out;
}

std::optional<Clock::time_point> Service::next_due() const
{
    std::optional<Clock::time_point> next;
    // Pending immediate events make the wait zero; otherwise the earliest unheld script time wins,
    // or none when nothing is scheduled, and the poll loop then waits without a timeout.
    if (!m_immediate.empty())
        return Clock::time_point::min();
    for (auto const& [id, transfer] : m_transfers) {
        if (!transfer.script.empty() && !transfer.held && (!next || transfer.next_at < *next))
            next = transfer.next_at;
    }
    return next;
}

std::string Service::control(std::string const& line, Clock::time_point now)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string rest;
    // The rest of the line after the command, with leading spaces trimmed.
    std::getline(words >> std::ws, rest);
    if (command == "offer") {
        auto json = nlohmann::json::parse(rest, nullptr, false);
        // item and device are required; content defaults to empty.
        if (!json.is_object() || !json.contains("item") || !json.contains("device"))
            return "error: offer needs {\"item\", \"device\", \"content\", \"destinations\"}";
        SimTransfer offer;
        offer.id = next_transfer_id();
        offer.state = SimState::Offer;
        offer.item = json["item"].get<std::string>();
        offer.device = json["device"].get<std::string>();
        offer.content = json.value("content", "");
        for (auto const& label : json.value("destinations", nlohmann::json::array())) {
            for (auto const& configured : m_config.destinations) {
                // Matched by label; unknown labels are dropped, and two configured destinations
                // sharing a label would both be offered.
                if (configured.destination.label == label.get<std::string>())
                    offer.destinations.push_back(configured.destination);
            }
        }
        auto made = event(offer, EventKind::Offer);
        // Content "hello" gives bytes 5.
        made.bytes = offer.content.size();
        made.destinations = offer.destinations;
        m_immediate.push_back(made);
        auto const id = offer.id;
        m_transfers.emplace(id, std::move(offer));
        return id_hex(id);
    }
    if (command == "withdraw") {
        // A malformed id and an unknown one get the same error; only pending offers can be
        // withdrawn.
        auto id = id_from_hex(rest);
        auto* offer = id ? find(*id) : nullptr;
        if (!offer || offer->state != SimState::Offer)
            return "error: no such offer";
        m_immediate.push_back(event(*offer, EventKind::Withdrawn));
        m_transfers.erase(*id);
        return "ok";
    }
    if (command == "fail-next") {
        // Affects only the next send or retry, which clears it.
        m_fail_next = rest.empty() ? std::string("the device stopped answering") : rest;
        return "ok";
    }
    if (command == "hold") {
        // Takes effect as each transfer's held flag is refreshed, on its next event or new script.
        m_config.hold = true;
        return "ok";
    }
    if (command == "step" || command == "release") {
        if (command == "release")
            m_config.hold = false;
        // Every transfer becomes unheld and due now, so the next due() emits one scripted event
        // each; under hold they stop again after it.
        for (auto& [id, transfer] : m_transfers) {
            transfer.held = false;
            transfer.next_at = now;
        }
        return "ok";
    }
    if (command == "message") {
        Event said;
        said.kind = EventKind::Message;
        said.message = rest;
        m_immediate.push_back(said);
        return "ok";
    }
    if (command == "requests") {
        nlohmann::json list = nlohmann::json::array();
        // Each stored request is parsed back into JSON so the answer is one array.
        for (auto const& request : requests)
            list.push_back(nlohmann::json::parse(request));
        return list.dump();
    }
    return "error: unknown command";
}

}
