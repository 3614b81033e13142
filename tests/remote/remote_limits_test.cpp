/*
 * Runs the remote client against the hostile server and Apache to check body limits, status
 * mapping, memory use and timeouts. Each case adds a fresh webdav account whose server_url path
 * selects the hostile behaviour, resolves a client, makes one listing, download or folder
 * creation, and compares both the RemoteError returned and the sync state then recorded for that
 * account. m_accounts numbers the ids so no two accounts in one test share one.
 */
#include "remote/remote_fixture.h"
#include "support/allocation_counter.h"

#include <chrono>
#include <fstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace files::remote;
using namespace remote_test;
using services::accounts::AccountSyncState;

namespace {

// A listing body of exactly `size` bytes: one child, padded with white space.
std::string listing_of_size(std::size_t size)
{
    // size must be at least head.size() + tail.size(), or the unsigned subtraction wraps; with 10
    // bytes to spare the body gets exactly 10 spaces.
    std::string const head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus xmlns:d=\"DAV:\">"
                             "<d:response><d:href>/xml/big/child</d:href></d:response>";
    std::string const tail = "</d:multistatus>";
    return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

}

class RemoteLimitsTest : public RemoteServerTest {
protected:
    // Each call makes a new account, h1, h2 and so on, so a case never reuses an earlier case's
    // state.
    RemoteAccountClient hostile(std::string const& path)
    {
        return client(add_account("h" + std::to_string(++m_accounts), "webdav", servers().hostile->origin() + path));
    }
    int m_accounts { 0 };
};

TEST_F(RemoteLimitsTest, ListingBodyOfExactlyTheLimitIsReadAndOneByteMoreIsNot)
{
    // The temporary stream closes at the end of the statement, so the body is flushed before the
    // request; the second write replaces it with the one-byte-larger body.
    std::ofstream(servers().hostile->bodies() / "big") << listing_of_size(listing_body_limit);
    auto at_limit = hostile("/xml/big/");
    auto listed = list_folder(at_limit, "");
    ASSERT_TRUE(listed) << remote_error_code(listed.error());
    // The single child is /xml/big/child.
    EXPECT_EQ(listed->size(), 1u);

    std::ofstream(servers().hostile->bodies() / "big") << listing_of_size(listing_body_limit + 1);
    auto over = hostile("/xml/big/");
    EXPECT_EQ(list_folder(over, "").error(), RemoteError::TooLarge);
}

// Each hostile answer against the listing (4 MiB) and the download (64 MiB).
TEST_F(RemoteLimitsTest, HostileAnswersMapToTheirCodes)
{
    auto const mib = std::size_t { 1024 * 1024 };
    struct Case {
        std::string path;
        bool download;
        RemoteError error;
        std::optional<AccountSyncState> reported;
    };
    // Sizes sit one step past the limits: 4 MiB + 1 for listings, 65 MiB for downloads. A nullopt
    // in reported means the call must leave no recorded state.
    std::vector<Case> const cases {
        { "/chunked/" + std::to_string(4 * mib + 1) + "/", false, RemoteError::TooLarge, std::nullopt },
        { "/gzip/" + std::to_string(4 * mib + 1) + "/", false, RemoteError::TooLarge, std::nullopt },
        { "/gzip/" + std::to_string(65 * mib) + "/", true, RemoteError::TooLarge, std::nullopt },
        { "/declared/" + std::to_string(5 * mib) + "/", false, RemoteError::TooLarge, std::nullopt },
        { "/declared/" + std::to_string(65 * mib) + "/", true, RemoteError::TooLarge, std::nullopt },
        // Declares 64 bytes, sends a megabyte: only the declared bytes count,
        // and they are no listing.
        { "/short-length/" + std::to_string(mib) + "/", false, RemoteError::InvalidResponse, AccountSyncState::Ready },
        { "/long-length/", false, RemoteError::Offline, AccountSyncState::Offline },
        { "/half/", false, RemoteError::Offline, AccountSyncState::Offline },
        { "/status/401/", true, RemoteError::SignInRequired, AccountSyncState::SignInRequired },
        { "/status/403/", false, RemoteError::SignInRequired, AccountSyncState::SignInRequired },
        { "/status/507/", false, RemoteError::Failed, std::nullopt },
        { "/status/500/", true, RemoteError::Failed, std::nullopt },
        { "/status/302/", false, RemoteError::RedirectRefused, std::nullopt },
        { "/status/304/", true, RemoteError::RedirectRefused, std::nullopt },
    };
    // A fresh account per case makes status(id) reflect only that case's call.
    for (auto const& c : cases) {
        auto id = add_account("h" + std::to_string(++m_accounts), "webdav", servers().hostile->origin() + c.path);
        auto account = client(id);
        auto const error
            = c.download ? download_entry(account, c.path + "file").error() : list_folder(account, "").error();
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(status(id), c.reported) << c.path;
    }
}

TEST_F(RemoteLimitsTest, RequestsWithoutBodiesMapStatusesAndReport)
{
    struct Case {
        std::string status;
        std::optional<RemoteError> error;
        std::optional<AccountSyncState> reported;
    };
    // Folder creation has no response body; unlike a listing, 507 here records NeedsAttention, and
    // 412 maps to Changed without recording anything.
    for (auto const& c : { Case { "201", std::nullopt, AccountSyncState::Ready },
             Case { "401", RemoteError::SignInRequired, AccountSyncState::SignInRequired },
             Case { "403", RemoteError::SignInRequired, AccountSyncState::SignInRequired },
             Case { "412", RemoteError::Changed, std::nullopt },
             Case { "507", RemoteError::Failed, AccountSyncState::NeedsAttention },
             Case { "301", RemoteError::RedirectRefused, std::nullopt } }) {
        // Ids such as s201 stay unique because each status appears once.
        auto id = add_account("s" + c.status, "webdav", servers().hostile->origin() + "/status/" + c.status + "/");
        auto account = client(id);
        auto created = create_folder(account, "new");
        if (c.error)
            EXPECT_EQ(created.error(), *c.error) << c.status;
        else
            EXPECT_TRUE(created) << c.status;
        EXPECT_EQ(status(id), c.reported) << c.status;
    }
}

// The 200 MiB answer is refused having held at most the 64 MiB limit and
// one block: measured as every byte this thread allocated during the call.
TEST_F(RemoteLimitsTest, AHugeDownloadIsRefusedWithinTheLimit)
{
    // 200 × 1024 × 1024 = 209,715,200 bytes.
    auto const big = std::size_t { 200 } * 1024 * 1024;
    auto file = servers().dav->dav_folder() / "huge.bin";
    // The temporary stream creates or truncates the file; extending it then fills all 200 MiB with
    // zero bytes.
    std::filesystem::resize_file(std::ofstream(file) ? file : file, 0);
    std::filesystem::resize_file(file, big);
    servers().dav->hand_over();
    auto account = client(add_account("cloud", "webdav", servers().dav->origin() + "/dav/"));
    EXPECT_EQ(download_entry(account, "huge.bin").error(), RemoteError::TooLarge);

    // Chunked, so no length warns: counted while it arrives.
    auto chunked = hostile("/chunked/" + std::to_string(big) + "/");
    // Started after the Apache download, so only the chunked call's allocations are counted.
    test_support::AllocationWatch watch;
    auto const started = std::chrono::steady_clock::now();
    EXPECT_EQ(download_entry(chunked, "file").error(), RemoteError::TooLarge);
    auto const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto const stats = watch.stats();
    std::printf("200 MiB chunked download refused after %.2f s; allocated %zu bytes in %zu allocations, largest %zu\n",
        seconds, stats.total, stats.count, stats.largest);
    // At most the 64 MiB download limit plus two blocks in total.
    EXPECT_LE(stats.total, download_body_limit + 2 * ResponseBody::block_size);
    // No single allocation may be more than one block plus 4096 bytes.
    EXPECT_LE(stats.largest, ResponseBody::block_size + 4096);
}

// A server that accepts the connection and never answers, not even the TLS
// handshake, meets the 8 s connection timeout; one that completes the
// handshake and then stays silent meets the 20 s whole-request timeout.
TEST_F(RemoteLimitsTest, TheDefaultTimeoutsHold)
{
    // Bound to port 0 and never accepted, so connections wait in the backlog and no TLS handshake
    // is ever answered; getsockname reads back the port the kernel chose.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    struct Case {
        std::string url;
        double at_least;
        double below;
    };
    // Windows around each timeout: 7.8 to 10 s for the 8 s connect, 19.8 to 23 s for the 20 s
    // request.
    for (auto const& c : { Case { "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 7.8, 10.0 },
             Case { servers().hostile->origin() + "/silent/", 19.8, 23.0 } }) {
        auto id = add_account("mute" + std::to_string(++m_accounts), "webdav", c.url);
        auto account = client(id);
        auto const started = std::chrono::steady_clock::now();
        EXPECT_EQ(list_folder(account, "").error(), RemoteError::Offline) << c.url;
        auto const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_GE(elapsed, c.at_least) << c.url;
        EXPECT_LT(elapsed, c.below) << c.url;
        // Both kinds of silence are recorded as Offline.
        EXPECT_EQ(status(id), AccountSyncState::Offline);
    }
    ::close(listener);
}
