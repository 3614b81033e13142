// The remote client against the curl program on the same server. A real
// Apache with mod_dav over TLS on loopback (the test servers) serves a
// folder of 512 small files and one 50 MiB file; each round lists the
// folder and downloads the file once through our client (account resolved
// from the store and the Secret Service, as the explorer does for every
// operation, the download written to a new file) and once through `curl`
// (a new process, the same request, the body written to a file),
// interleaved. The report gives the medians and their ratios; the goal for
// the download is at most 1.2.
//
// Usage: bench_remote [rounds]   (default 7)

#include "remote/propfind.h"
#include "remote/remote_client.h"
#include "remote/remote_operation.h"
#include "services/accounts/account_store.h"
#include "services/accounts/secret_vault.h"
#include "support/remote_servers.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace files::remote;
using namespace services::accounts;

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

template<typename F> double seconds(F&& work)
{
    auto const started = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - started).count();
}

int run(std::string const& command) { return std::system(command.c_str()); }

}

int main(int argc, char** argv)
{
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    test_support::TempDir dir;
    test_support::SecretServiceSession keyring(dir / "keyring");
    test_support::TestAuthority authority(dir / "tls");
    std::filesystem::create_directories(dir / "apache" / "dav" / "many");
    for (int i = 0; i < 512; ++i)
        std::ofstream(dir / "apache" / "dav" / "many" / ("file " + std::to_string(i) + ".txt")) << "entry " << i;
    {
        std::ofstream big(dir / "apache" / "dav" / "big.bin", std::ios::binary);
        std::string block(1024 * 1024, 'x');
        for (int i = 0; i < 50; ++i) {
            block[0] = static_cast<char>(i);
            big << block;
        }
    }
    test_support::WebDavServer server(dir / "apache", authority);
    for (auto const* failure : { &keyring.failure(), &authority.failure(), &server.failure() }) {
        if (!failure->empty()) {
            std::fprintf(stderr, "bench_remote: %s\n", failure->c_str());
            return 1;
        }
    }
    server.hand_over();

    auto const config = dir / "config";
    AccountStore store;
    auto const id = *AccountId::from_text("bench");
    (void)store.add(Account { id, "webdav", "Bench",
        { { "server_url", server.origin() + "/dav/" }, { "username", std::string(test_support::dav_user) } }, true });
    if (!store.save(config) || !SecretVault::open()->store(id, Secret(test_support::dav_password), "bench")) {
        std::fprintf(stderr, "bench_remote: cannot set up the account\n");
        return 1;
    }
    AccountContext context { config, {} };
    context.http.ca_file = authority.ca_file();

    // curl's options, the credentials in a file rather than on its command line.
    auto const curl_config = dir / "curl.config";
    std::ofstream(curl_config) << "user = \"" << test_support::dav_user << ":" << test_support::dav_password << "\"\n"
                               << "cacert = \"" << authority.ca_file().string() << "\"\nsilent\nfail\n";
    std::ofstream(dir / "propfind.xml") << propfind_body;
    auto const curl_list = "curl -K '" + curl_config.string()
        + "' -X PROPFIND -H 'Depth: 1' -H 'Content-Type: "
          "application/xml; charset=utf-8' --data-binary @'"
        + (dir / "propfind.xml").string() + "' -o '" + (dir / "curl-listing.xml").string() + "' '" + server.origin()
        + "/dav/many/'";
    auto const curl_get = "curl -K '" + curl_config.string() + "' -o '" + (dir / "curl-big.bin").string() + "' '"
        + server.origin() + "/dav/big.bin'";

    std::vector<double> ours_list, curl_list_times, ours_get, curl_get_times;
    std::size_t listed = 0;
    for (int round = 0; round < rounds; ++round) {
        ours_list.push_back(seconds([&] {
            auto client = resolve_remote_account(context, "bench");
            auto entries = client ? list_folder(*client, "many") : RemoteResult<std::vector<RemoteEntry>>();
            listed = entries ? entries->size() : 0;
        }));
        curl_list_times.push_back(seconds([&] { (void)run(curl_list); }));
        std::filesystem::remove(dir / "ours-big.bin");
        std::filesystem::remove(dir / "curl-big.bin");
        ours_get.push_back(seconds([&] {
            auto client = resolve_remote_account(context, "bench");
            auto body = download_entry(*client, "big.bin");
            if (!body || !write_new_file(dir / "ours-big.bin", *body))
                std::fprintf(stderr, "bench_remote: our download failed\n");
        }));
        curl_get_times.push_back(seconds([&] { (void)run(curl_get); }));
    }
    auto const ours_size = std::filesystem::file_size(dir / "ours-big.bin");
    auto const curl_size = std::filesystem::file_size(dir / "curl-big.bin");
    if (listed != 512 || ours_size != 50u * 1024 * 1024 || ours_size != curl_size) {
        std::fprintf(stderr, "bench_remote: wrong results (%zu entries, %ju and %ju bytes)\n", listed,
            static_cast<std::uintmax_t>(ours_size), static_cast<std::uintmax_t>(curl_size));
        return 1;
    }
    std::printf("list 512 entries: ours %.1f ms, curl %.1f ms, ratio %.2f\n", 1000 * median(ours_list),
        1000 * median(curl_list_times), median(ours_list) / median(curl_list_times));
    std::printf("download 50 MiB:  ours %.1f ms, curl %.1f ms, ratio %.2f (goal <= 1.20)\n", 1000 * median(ours_get),
        1000 * median(curl_get_times), median(ours_get) / median(curl_get_times));
    return 0;
}
