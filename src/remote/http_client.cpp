/*
 * Wraps one libcurl easy handle per client. create sets the fixed transport rules once; send
 * attaches the URL, headers, method and a BodySink, then performs the transfer. For each chunk,
 * the write callback on_body checks the live status and the sink's limit: it keeps the body only
 * for 2xx answers and stops once the declared or counted size passes the limit. send then folds
 * libcurl's result and the sink's flags into one of three outcomes. The handle is reused, so
 * options set by one send stay until a later send changes them.
 */
#include "remote/http_client.h"

#include <cstdlib>
#include <mutex>

#include <curl/curl.h>

namespace files::remote {

namespace {

    // State shared by send and on_body for one transfer. `first` marks the chunk on which the
    // declared length is checked, and `stopped` tells send that a 0 return was deliberate.
    struct BodySink {
        CURL* handle { nullptr };
        std::optional<std::size_t> limit;
        ResponseBody body;
        bool first { true };
        bool stopped { false };
        bool too_large { false };
    };

    bool is_success(long status) { return status >= 200 && status <= 299; }

    std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& sink = *static_cast<BodySink*>(user);
        auto const bytes = size * count;
        long status = 0;
        curl_easy_getinfo(sink.handle, CURLINFO_RESPONSE_CODE, &status);
        if (!sink.limit || !is_success(status)) {
            // The status says all; the body is not read.
            sink.stopped = true;
            return 0;
        }
        if (sink.first) {
            sink.first = false;
            curl_off_t declared = -1;
            curl_easy_getinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
            // The declared Content-Length is checked once. A declared 5000 against a limit of 4096
            // stops before any byte is kept, while a missing length reads -1 and falls through to
            // counting.
            if (declared > 0 && static_cast<std::uint64_t>(declared) > *sink.limit) {
                sink.stopped = sink.too_large = true;
                return 0;
            }
        }
        // Counting catches chunked or undeclared bodies. With 4000 bytes kept and a limit of 4096,
        // a 100-byte chunk stops the transfer, because returning fewer bytes than given aborts it.
        if (sink.body.size() + bytes > *sink.limit) {
            sink.stopped = sink.too_large = true;
            return 0;
        }
        sink.body.append({ data, bytes });
        return bytes;
    }

    void initialise_curl()
    {
        static std::once_flag once;
        // curl_global_init is not thread-safe, so it runs once however many clients are created.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

}

HttpSettings http_settings_from_environment()
{
    HttpSettings settings;
    // Only a value starting with '/' is taken; an empty or relative one keeps the system's trust
    // anchors.
    if (char const* file = std::getenv("KESU_REMOTE_CA_FILE"); file && *file == '/')
        settings.ca_file = std::filesystem::path(file);
    return settings;
}

std::unique_ptr<HttpClient> HttpClient::create(
    HttpSettings const& settings, std::string const& username, services::accounts::Secret const& secret)
{
    initialise_curl();
    CURL* handle = curl_easy_init();
    if (!handle)
        return nullptr;
    std::unique_ptr<HttpClient> client(new HttpClient);
    client->m_handle = handle;
    // HTTPS is the only protocol for requests and redirects alike. NOSIGNAL keeps libcurl's
    // timeouts off signals, as multi-threaded use requires.
    bool ok = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()))
            == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.request_timeout.count())) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_USERAGENT, std::string(user_agent).c_str()) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_USERNAME, username.c_str()) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_PASSWORD, secret.view().data()) == CURLE_OK
        // Compressed answers are inflated before they are counted.
        && curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK;
    if (ok && settings.ca_file)
        ok = curl_easy_setopt(handle, CURLOPT_CAINFO, settings.ca_file->c_str()) == CURLE_OK;
    // On a failed option the unique_ptr destroys the client, whose destructor frees the handle.
    if (!ok)
        return nullptr;
    return client;
}

HttpClient::~HttpClient()
{
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

HttpResponse HttpClient::send(HttpRequest const& request)
{
    auto* handle = static_cast<CURL*>(m_handle);
    std::string const url(request.url);
    std::string const method(request.method);
    curl_slist* headers = nullptr;
    for (auto const& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    BodySink sink;
    sink.handle = handle;
    sink.limit = request.body_limit;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    if (method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        if (!request.body.empty()) {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        }
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    CURLcode code = curl_easy_perform(handle);
    // The header list is freed after the transfer and unset on the handle, so the next send never
    // sees a freed list.
    curl_slist_free_all(headers);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);

    HttpResponse response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    // on_body's deliberate 0 shows up as a write error. When a status line arrived, the exchange
    // still counts as answered. TooLarge wins whatever the code.
    if (sink.too_large)
        response.outcome = HttpResponse::Outcome::TooLarge;
    else if (code == CURLE_OK || (sink.stopped && response.status != 0))
        response.outcome = HttpResponse::Outcome::Answered;
    else
        response.outcome = HttpResponse::Outcome::TransportFailed;
    // A non-2xx answer carries an empty body because on_body kept none.
    if (response.outcome == HttpResponse::Outcome::Answered)
        response.body = std::move(sink.body);
    return response;
}

}
