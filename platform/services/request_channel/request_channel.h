#pragma once

// The toolkit's request channel to a desktop service: one connection to the
// service's Unix socket, kept on a thread of its own. The interface thread
// hands it requests and takes what came back; it never waits on the
// service. When the service is not there the channel says so, answers every
// request it cannot deliver with the reason, and connects again once a
// second until the service returns.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace services {

// The socket of the desktop service `name`: `$override_variable` when set and
// not empty, else `$XDG_RUNTIME_DIR/kesu/<name>.sock`; nothing without
// either.
std::optional<std::filesystem::path> desktop_service_socket(char const* override_variable, std::string_view name);

struct ChannelRequest {
    std::uint64_t id { 0 };
    // One JSON message.
    std::string message;
};

struct ChannelReport {
    enum class Kind : std::uint8_t {
        // The service is reachable (at the start, and again after a loss).
        Connected,
        // The service went away or cannot be reached; `text` says why.
        Lost,
        // A message from the service, in `text`.
        Received,
        // Request `request_id` could not be delivered; `text` says why.
        Undelivered,
    };
    Kind kind { Kind::Received };
    std::string text;
    std::uint64_t request_id { 0 };
};

class RequestChannel {
public:
    // Starts connecting at once; `wake` is called (from the channel's
    // thread) whenever there is something to take.
    RequestChannel(std::filesystem::path socket, std::function<void()> wake);
    ~RequestChannel();
    RequestChannel(RequestChannel const&) = delete;
    RequestChannel& operator=(RequestChannel const&) = delete;

    void submit(std::vector<ChannelRequest> requests);
    [[nodiscard]] std::vector<ChannelReport> take();

    std::filesystem::path const& socket() const { return m_socket; }

private:
    void run();
    void report(ChannelReport report);
    bool wait_before_retry();

    std::filesystem::path m_socket;
    std::function<void()> m_wake;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ChannelRequest> m_outgoing;
    std::vector<ChannelReport> m_reports;
    bool m_stopping { false };
    // Written to make the thread look at m_outgoing and m_stopping.
    int m_wake_pipe[2] { -1, -1 };
    std::thread m_thread;
};

}
