/*
 * Turns a stored account into a ready client and runs the WebDAV operations through it.
 * resolve_remote_account reads the store, derives the root with account_base_url and fetches the
 * password from the vault before building the HttpClient. Each operation builds its URL with
 * target_url or entry_url, which keep it on the root's origin and below the root, and then sends
 * one request through exchange. exchange maps status and transfer outcome to a RemoteError and
 * records the account's health for most outcomes.
 */
#include "remote/remote_client.h"

#include "remote/detail/text_rules.h"
#include "remote/propfind.h"
#include "services/accounts/secret_vault.h"
#include "services/accounts/sync_status.h"

namespace files::remote {

namespace {

    using detail::character_count;
    using detail::setting_is_false;
    using detail::text_of;
    using services::accounts::AccountId;
    using services::accounts::AccountStore;
    using services::accounts::AccountSyncReporter;
    using services::accounts::SecretVault;

    constexpr std::size_t max_nextcloud_username = 256;

    // The answer's status turned into the result, after the account's
    // health has been reported. `body_limit` is set for the requests whose
    // body is the result (PROPFIND, GET).
    RemoteResult<ResponseBody> exchange(RemoteAccountClient& client, HttpRequest const& request)
    {
        // The reporter's results are ignored, so a failed status write never changes the
        // operation's outcome.
        AccountSyncReporter reporter(client.config_root);
        bool const wants_body = request.body_limit.has_value();
        auto response = client.http->send(request);
        auto const status = response.status;
        // Status 0 means no status line arrived, so it counts as offline whatever the transport
        // said.
        if (status == 0) {
            (void)reporter.offline(client.id);
            return remote_failure(RemoteError::Offline);
        }
        // A 3xx is refused without touching the account's health.
        if (status >= 300 && status <= 399)
            return remote_failure(RemoteError::RedirectRefused);
        if (status < 200 || status > 299) {
            if (status == 401 || status == 403) {
                (void)reporter.needs_authentication(client.id);
                return remote_failure(RemoteError::SignInRequired);
            }
            // 412 is only read for requests without a body limit, such as MOVE with "Overwrite:
            // F", where it means the destination exists. Failures of PROPFIND or GET are plain
            // failures and leave the health unreported.
            if (!wants_body && status == 412)
                return remote_failure(RemoteError::Changed);
            if (!wants_body)
                (void)reporter.failed(client.id);
            return remote_failure(RemoteError::Failed);
        }
        // A 2xx can still end as TooLarge or as TransportFailed when the body broke off.
        switch (response.outcome) {
        case HttpResponse::Outcome::TooLarge:
            return remote_failure(RemoteError::TooLarge);
        case HttpResponse::Outcome::TransportFailed:
            (void)reporter.offline(client.id);
            return remote_failure(RemoteError::Offline);
        case HttpResponse::Outcome::Answered:
            break;
        }
        (void)reporter.succeeded(client.id);
        return std::move(response.body);
    }

    std::string segment_path(std::vector<std::string_view> const& segments)
    {
        std::string path;
        for (auto segment : segments) {
            // Segments are encoded one by one and joined with '/': {"remote.php", "dav", "files",
            // "u"} gives "remote.php/dav/files/u".
            if (!path.empty())
                path += '/';
            path += encode_path_segment(segment);
        }
        return path;
    }

    bool strictly_under(std::string_view path, Url const& base)
    {
        // Comparing lengths without trailing slashes excludes the root itself. With base "/dav/",
        // "/dav/x" is under it, while "/dav/" and "/dav" are not.
        return path.starts_with(base.path)
            && without_trailing_slashes(path).size() > without_trailing_slashes(base.path).size();
    }

}

RemoteResult<Url> account_base_url(std::string const& kind, services::accounts::Settings const& settings)
{
    // Any other kind is Unavailable; bad or missing settings give NeedsAttention instead.
    if (kind != "webdav" && kind != "nextcloud")
        return remote_failure(RemoteError::Unavailable);
    bool const nextcloud = kind == "nextcloud";
    if (nextcloud && setting_is_false(settings, "use_files"))
        return remote_failure(RemoteError::Unavailable);
    auto const* server = text_of(settings, "server_url");
    if (!server)
        return remote_failure(RemoteError::NeedsAttention);
    auto url = parse_url(*server);
    // The root must be plain HTTPS, with no user, password, query or fragment.
    if (!url || url->scheme != "https" || url->has_user || url->has_password || url->has_query || url->has_fragment)
        return remote_failure(RemoteError::NeedsAttention);
    if (nextcloud) {
        auto const* username = text_of(settings, "username");
        // The username becomes a path segment of 1 to 256 code points.
        if (!username || username->empty() || character_count(*username) > max_nextcloud_username)
            return remote_failure(RemoteError::NeedsAttention);
        // "/nc/" and "/nc" both lead to "/nc/remote.php/…".
        auto path = std::string(without_trailing_slashes(url->path)) + "/"
            + segment_path({ "remote.php", "dav", "files", *username });
        url = resolve_url(*url, path);
        if (!url)
            return remote_failure(RemoteError::NeedsAttention);
    }
    if (!url->path.ends_with('/')) {
        url = resolve_url(*url, url->path + "/");
        if (!url)
            return remote_failure(RemoteError::NeedsAttention);
    }
    return *url;
}

RemoteResult<RemoteAccountClient> resolve_remote_account(AccountContext const& context, std::string const& account_id)
{
    auto id = AccountId::from_text(account_id);
    auto store = AccountStore::load(context.config_root);
    if (!id || !store)
        return remote_failure(RemoteError::Unavailable);
    auto const* account = store->get(*id);
    if (!account)
        return remote_failure(RemoteError::Unavailable);
    // Settings are checked before the enabled flag, so a disabled account with a bad server URL
    // reports NeedsAttention.
    auto base = account_base_url(account->kind, account->settings);
    if (!base)
        return std::unexpected(base.error());
    auto const* username = text_of(account->settings, "username");
    if (!account->enabled)
        return remote_failure(RemoteError::Unavailable);
    // Without a vault there is nothing to sign in with; the account is
    // unavailable rather than signed out.
    auto vault = SecretVault::open();
    if (!vault)
        return remote_failure(RemoteError::Unavailable);
    auto secret = vault->get(*id);
    // Both the lookup and the stored value must be present, and an empty password counts as signed
    // out.
    if (!secret || !*secret || (*secret)->empty())
        return remote_failure(RemoteError::SignInRequired);
    // A WebDAV account without a username signs in with an empty one.
    auto http = HttpClient::create(context.http, username ? *username : std::string(), **secret);
    if (!http)
        return remote_failure(RemoteError::Failed);
    return RemoteAccountClient {
        *id,
        account->kind == "nextcloud" ? AccountKind::Nextcloud : AccountKind::WebDav,
        std::move(*base),
        username ? *username : std::string(),
        std::move(http),
        context.config_root,
    };
}

RemoteResult<Url> target_url(Url const& base, std::string const& relative_path)
{
    if (relative_path.empty())
        return base;
    if (relative_path.starts_with('/'))
        return remote_failure(RemoteError::NeedsAttention);
    std::vector<std::string_view> segments;
    std::string_view rest = relative_path;
    for (;;) {
        auto slash = rest.find('/');
        auto segment = rest.substr(0, slash);
        // Empty segments (as in "a//b" or a trailing "/"), "." and ".." are refused, so the path
        // cannot climb out of the root.
        if (segment.empty() || segment == "." || segment == "..")
            return remote_failure(RemoteError::NeedsAttention);
        segments.push_back(segment);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    // With base "/dav/" and "a/b" the path is "/dav/a/b". The result must still share the base's
    // origin and lie strictly below it.
    auto url = resolve_url(base, base.path + segment_path(segments));
    if (!url || url->origin() != base.origin() || !strictly_under(url->path, base))
        return remote_failure(RemoteError::RedirectRefused);
    return *url;
}

RemoteResult<Url> entry_url(Url const& base, std::string const& href)
{
    if (has_control_character(href))
        return remote_failure(RemoteError::NeedsAttention);
    auto url = resolve_url(base, href);
    // Only an item below the root, on the root's own origin, is ever named:
    // the credentials go nowhere else and the root itself is never renamed
    // or deleted.
    if (!url || !same_origin_without_extras(*url, base) || !path_is_plain(url->path)
        || !strictly_under(url->path, base))
        return remote_failure(RemoteError::NeedsAttention);
    return *url;
}

RemoteResult<std::vector<RemoteEntry>> list_folder(RemoteAccountClient& client, std::string const& relative_path)
{
    auto folder = target_url(client.base, relative_path);
    if (!folder)
        return std::unexpected(folder.error());
    // A collection is asked for with its trailing slash; servers redirect
    // the other form, and redirects are refused.
    if (!folder->path.ends_with('/')) {
        auto with_slash = resolve_url(client.base, folder->path + "/");
        if (!with_slash)
            return remote_failure(RemoteError::NeedsAttention);
        folder = std::move(*with_slash);
    }
    // Depth: 1 asks for the folder and its direct children; parse_listing drops the folder's own
    // response.
    auto body = exchange(client,
        { "PROPFIND", folder->text, { "Depth: 1", "Content-Type: application/xml; charset=utf-8" }, propfind_body,
            listing_body_limit });
    if (!body)
        return std::unexpected(body.error());
    return parse_listing(body->join(), client.base, *folder);
}

RemoteResult<void> create_folder(RemoteAccountClient& client, std::string const& relative_path)
{
    auto folder = target_url(client.base, relative_path);
    if (!folder)
        return std::unexpected(folder.error());
    // Without a body limit, whatever the server sends back is dropped unread.
    auto answer = exchange(client, { "MKCOL", folder->text, {}, {}, std::nullopt });
    if (!answer)
        return std::unexpected(answer.error());
    return {};
}

RemoteResult<void> rename_entry(RemoteAccountClient& client, std::string const& href, std::string const& new_name)
{
    // The new name must be a single segment: not empty, not "." or "..", and with no slash or
    // backslash.
    if (new_name.empty() || new_name == "." || new_name == ".." || new_name.find('/') != std::string::npos
        || new_name.find('\\') != std::string::npos)
        return remote_failure(RemoteError::NeedsAttention);
    auto entry = entry_url(client.base, href);
    if (!entry)
        return std::unexpected(entry.error());
    // The parent collection: for a folder's "/dir/" that is "/", not the
    // folder itself.
    std::string_view const path = without_trailing_slashes(entry->path);
    // For "/dav/a/b.txt" or "/dav/a/dir/" the parent is "/dav/a/"; the + 1 keeps the slash.
    auto const parent = path.substr(0, path.rfind('/') + 1);
    // Built on our own origin, whatever the href said.
    auto destination = resolve_url(client.base, std::string(parent) + encode_path_segment(new_name));
    if (!destination || !strictly_under(destination->path, client.base))
        return remote_failure(RemoteError::NeedsAttention);
    auto answer = exchange(
        client, { "MOVE", entry->text, { "Destination: " + destination->text, "Overwrite: F" }, {}, std::nullopt });
    if (!answer)
        return std::unexpected(answer.error());
    return {};
}

RemoteResult<void> delete_entry(RemoteAccountClient& client, std::string const& href)
{
    auto entry = entry_url(client.base, href);
    if (!entry)
        return std::unexpected(entry.error());
    auto answer = exchange(client, { "DELETE", entry->text, {}, {}, std::nullopt });
    if (!answer)
        return std::unexpected(answer.error());
    return {};
}

RemoteResult<ResponseBody> download_entry(RemoteAccountClient& client, std::string const& href)
{
    auto entry = entry_url(client.base, href);
    if (!entry)
        return std::unexpected(entry.error());
    // The body is kept up to download_body_limit; a larger file fails with TooLarge.
    return exchange(client, { "GET", entry->text, {}, {}, download_body_limit });
}

}
