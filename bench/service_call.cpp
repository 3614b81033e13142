// The cost of one share service call. The workspace simulator's share
// service runs in this process (its own threads, the same code as in the
// simulator program) and answers a revocation; the baseline is a bare echo
// over a Unix stream socket of the same frame: connect, write the request
// frame, read a frame of the answer's size, close, with a thread per
// connection on the serving side as well. Both are timed in the same run,
// interleaved; the report gives the medians, their ratio (the goal is at
// most 1.5) and the heap allocations one call makes on the calling thread.
//
// Usage: bench_service_call [calls]   (default 3000)

#include "collab/service_call.h"

#include "collab/frame.h"
#include "sim_faults.h"
#include "sim_services.h"
#include "sim_state.h"
#include "support/allocation_counter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace files::collaboration;
using Clock = std::chrono::steady_clock;

std::string const record = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";
std::string const grant = "00000000-0000-4000-8000-000000000001";

sockaddr_un address_of(fs::path const& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// A server that answers every frame with `answer_size` bytes of the
// request echoed back, framed.
class EchoServer {
public:
    EchoServer(fs::path const& path, std::size_t answer_size)
        : m_listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        auto const address = address_of(path);
        if (::bind(m_listener, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0
            || ::listen(m_listener, 64) != 0) {
            std::perror("echo server");
            std::exit(1);
        }
        m_thread = std::thread([this, answer_size] {
            while (true) {
                int const connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    return;
                std::thread([connection, answer_size] {
                    auto request = read_frame(connection);
                    if (request) {
                        request->resize(answer_size);
                        (void)write_frame(connection, *request);
                    }
                    ::close(connection);
                }).detach();
            }
        });
    }
    ~EchoServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

private:
    int m_listener;
    std::thread m_thread;
};

// The baseline: the same conversation in plain system calls.
bool echo_call(fs::path const& path, Bytes const& frame, std::vector<std::uint8_t>& answer)
{
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto const address = address_of(path);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0
        && write_all(fd, frame).has_value();
    std::size_t got = 0;
    while (ok && got < answer.size()) {
        ssize_t const n = ::read(fd, answer.data() + got, answer.size() - got);
        ok = n > 0;
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    ::close(fd);
    return ok;
}

double median_us(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    int const calls = argc > 1 ? std::atoi(argv[1]) : 3000;
    auto const work = fs::temp_directory_path() / ("bench-service-call-" + std::to_string(::getpid()));
    fs::create_directories(work);

    workspace_sim::Faults faults;
    workspace_sim::WorkspaceState state(work.string(), (work / "share.sock").string());
    state.set_file("/report.txt",
        { { "record_id", record },
            { "grants",
                { { { "grant_id", grant }, { "subject", { { "kind", "bearer_link" } } },
                    { "status", "revoked" } } } } });
    workspace_sim::Service share(workspace_sim::ServiceKind::Share, work / "share.sock", state, faults);

    ShareRequest const request { 2, Revoke { *Uuid::parse(grant) } };
    Bytes payload;
    (void)encode_share_request(request, payload);
    Bytes frame(frame_header_size + payload.size());
    auto const header = frame_header(static_cast<std::uint32_t>(payload.size()));
    std::copy(header.begin(), header.end(), frame.begin());
    std::copy(payload.begin(), payload.end(), frame.begin() + frame_header_size);
    Bytes answer_payload;
    (void)encode_share_response({ 2, Revoked { *Uuid::parse(grant), false } }, answer_payload);
    EchoServer echo(work / "echo.sock", answer_payload.size());
    std::vector<std::uint8_t> answer(frame_header_size + answer_payload.size());

    ShareEndpoint const endpoint { work / "share.sock" };
    // Warm both paths up.
    for (int i = 0; i < 50; ++i) {
        (void)service_call(endpoint, request);
        (void)echo_call(work / "echo.sock", frame, answer);
    }

    std::vector<double> service_times;
    std::vector<double> echo_times;
    int failures = 0;
    for (int i = 0; i < calls; ++i) {
        auto const start = Clock::now();
        auto const result = service_call(endpoint, request);
        auto const middle = Clock::now();
        bool const echoed = echo_call(work / "echo.sock", frame, answer);
        auto const end = Clock::now();
        failures += (!result || !std::holds_alternative<Revoked>(result->body)) + !echoed;
        service_times.push_back(std::chrono::duration<double, std::micro>(middle - start).count());
        echo_times.push_back(std::chrono::duration<double, std::micro>(end - middle).count());
    }

    test_support::AllocationStats allocations;
    {
        test_support::AllocationWatch watch;
        (void)service_call(endpoint, request);
        allocations = watch.stats();
    }

    double const service = median_us(service_times);
    double const bare = median_us(echo_times);
    std::printf("service_call (share service, revoke)  median %8.1f us\n", service);
    std::printf("bare Unix-socket echo, same bytes     median %8.1f us\n", bare);
    std::printf("ratio                                          %6.2fx (goal <= 1.5x)\n", service / bare);
    std::printf("allocations per call                           %6zu (%zu bytes, largest %zu)\n", allocations.count,
        allocations.total, allocations.largest);
    std::printf("calls %d, failed %d\n", calls, failures);
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}
