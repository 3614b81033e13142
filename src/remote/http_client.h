#pragma once

// One account's HTTP connection: HTTPS only, redirects never followed,
// Basic authentication on every request, bounded time, and response bodies
// counted as they arrive so that no answer beyond its limit is ever held,
// whatever the server declares, chunks or compresses.

#include "remote/response_body.h"
#include "services/accounts/secret.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files::remote {

inline constexpr std::string_view user_agent = "Kesu-Files/0.2";

struct HttpSettings {
    std::chrono::milliseconds connect_timeout { 8000 };
    std::chrono::milliseconds request_timeout { 20000 };
    // Trust anchors used instead of the system's (a private or test CA).
    std::optional<std::filesystem::path> ca_file;
};

// The settings of the running program: the defaults, with the CA file named
// by KESU_REMOTE_CA_FILE when that is an absolute path.
HttpSettings http_settings_from_environment();

struct HttpRequest {
    std::string_view method;
    std::string_view url;
    std::vector<std::string> headers;
    std::string_view body;
    // The most body bytes kept; nothing for a request whose answer has no
    // body worth reading (its body is dropped unread).
    std::optional<std::size_t> body_limit;
};

struct HttpResponse {
    enum class Outcome {
        // An answer arrived (its status says what it was).
        Answered,
        // The connection failed, timed out or broke off.
        TransportFailed,
        // The body passed its limit, by declaration or by count.
        TooLarge,
    };
    Outcome outcome { Outcome::TransportFailed };
    // 0 when no status line arrived.
    long status { 0 };
    ResponseBody body;
};

class HttpClient {
public:
    // Nothing when libcurl cannot make a handle. The credentials are handed
    // to libcurl and not kept here.
    static std::unique_ptr<HttpClient> create(
        HttpSettings const& settings, std::string const& username, services::accounts::Secret const& secret);
    ~HttpClient();
    HttpClient(HttpClient const&) = delete;
    HttpClient& operator=(HttpClient const&) = delete;

    HttpResponse send(HttpRequest const& request);

private:
    HttpClient() = default;
    void* m_handle { nullptr };
};

}
