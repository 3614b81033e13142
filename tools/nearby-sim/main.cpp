// nearby-sim: a stand-in for the desktop's nearby transfer service.
//
//   nearby-sim --socket PATH --control PATH --config FILE
//
// Serves the request channel at --socket (docs/nearby-transfer-service.md)
// and takes control commands at --control, one a line, each answered with
// one line:
//
//   offer {"item","device","content","destinations":[labels]}   make an offer; answers its id
//   withdraw ID          the sender takes the offer back
//   fail-next [REASON]   the next send or retry fails after 50 %
//   hold | step | release  stop transfers after each event, advance one, go on
//   message TEXT         a service message
//   requests             every request received, as a JSON array
//
// It writes nothing but accepted offers, each into the configured folder
// the user chose, under the item's plain name, never replacing a file.

#include "nearby_send/wire.h"
#include "nearby_service.h"
#include "services/request_channel/channel_frame.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

int listen_at(std::filesystem::path const& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    struct stat info { };
    // A socket left by an earlier run is replaced; any other file is not.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode))
            return -1;
        ::unlink(path.c_str());
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto const old_mask = ::umask(0077);
    bool const bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(old_mask);
    if (!bound || ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

void send_line(int fd, std::string line)
{
    line += '\n';
    (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

}

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    if (!options.contains("--socket") || !options.contains("--control") || !options.contains("--config")) {
        std::fprintf(stderr, "usage: nearby-sim --socket PATH --control PATH --config FILE\n");
        return 2;
    }
    std::string error;
    auto config = nearby_sim::read_config(options["--config"], error);
    if (!config) {
        std::fprintf(stderr, "nearby-sim: %s\n", error.c_str());
        return 2;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    std::signal(SIGPIPE, SIG_IGN);
    std::filesystem::path const socket_path = options["--socket"];
    std::filesystem::path const control_path = options["--control"];
    int const service = listen_at(socket_path);
    int const control = listen_at(control_path);
    if (service < 0 || control < 0) {
        std::fprintf(stderr, "nearby-sim: cannot listen at %s or %s\n", socket_path.c_str(), control_path.c_str());
        return 1;
    }
    nearby_sim::Service simulated(std::move(*config));
    std::vector<int> clients;
    std::map<int, std::string> controllers;
    while (!stopping) {
        std::vector<pollfd> watched { { service, POLLIN, 0 }, { control, POLLIN, 0 } };
        for (int fd : clients)
            watched.push_back({ fd, POLLIN, 0 });
        for (auto const& [fd, buffer] : controllers)
            watched.push_back({ fd, POLLIN, 0 });
        int timeout = -1;
        if (auto next = simulated.next_due()) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - nearby_sim::Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
            break;
        auto const now = nearby_sim::Clock::now();
        if (watched[0].revents & POLLIN) {
            if (int fd = ::accept4(service, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                clients.push_back(fd);
        }
        if (watched[1].revents & POLLIN) {
            if (int fd = ::accept4(control, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                controllers.emplace(fd, std::string());
        }
        std::vector<int> gone;
        for (auto const& watch : watched) {
            if (watch.fd == service || watch.fd == control || !(watch.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (auto controller = controllers.find(watch.fd); controller != controllers.end()) {
                char bytes[4096];
                auto got = ::read(watch.fd, bytes, sizeof bytes);
                if (got <= 0) {
                    gone.push_back(watch.fd);
                    continue;
                }
                controller->second.append(bytes, static_cast<std::size_t>(got));
                for (auto end = controller->second.find('\n'); end != std::string::npos;
                     end = controller->second.find('\n')) {
                    auto line = controller->second.substr(0, end);
                    controller->second.erase(0, end + 1);
                    send_line(watch.fd, simulated.control(line, now));
                }
                continue;
            }
            auto message = services::read_channel_message(watch.fd);
            if (!message || !*message) {
                gone.push_back(watch.fd);
                continue;
            }
            simulated.requests.push_back(**message);
            auto request = files::nearby_send::decode_request(**message);
            if (!request) {
                // Without a request id nothing can be answered: the peer
                // broke the protocol.
                gone.push_back(watch.fd);
                continue;
            }
            auto answer = files::nearby_send::encode_response(simulated.answer(*request, now));
            if (!services::write_channel_message(watch.fd, answer))
                gone.push_back(watch.fd);
        }
        for (int fd : gone) {
            ::close(fd);
            controllers.erase(fd);
            std::erase(clients, fd);
        }
        for (auto const& event : simulated.due(nearby_sim::Clock::now())) {
            auto text = files::nearby_send::encode_event(event);
            for (int fd : clients)
                (void)services::write_channel_message(fd, text);
        }
    }
    ::unlink(socket_path.c_str());
    ::unlink(control_path.c_str());
    return 0;
}
