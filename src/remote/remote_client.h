#pragma once

// A remote file account made ready for one operation: the account resolved
// from the store, its password from the vault, an HTTP client bound to its
// WebDAV root. Every call blocks; each reports the account's health to the
// shared sync status before it returns.

#include "remote/http_client.h"
#include "remote/remote_entry.h"
#include "remote/remote_error.h"
#include "remote/remote_url.h"
#include "services/accounts/account_id.h"
#include "services/accounts/account_store.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace files::remote {

enum class AccountKind : std::uint8_t {
    WebDav = 0,
    Nextcloud = 1,
};

// Where accounts, their status and their passwords are found, and how the
// client connects. Tests name their own configuration root and CA.
struct AccountContext {
    std::filesystem::path config_root;
    HttpSettings http;
};

struct RemoteAccountClient {
    services::accounts::AccountId id;
    AccountKind kind { AccountKind::WebDav };
    // Always ends with "/".
    Url base;
    std::string username;
    std::unique_ptr<HttpClient> http;
    std::filesystem::path config_root;
};

// Resolves the account afresh from the store and the vault.
RemoteResult<RemoteAccountClient> resolve_remote_account(AccountContext const& context, std::string const& account_id);

// The base URL an account's settings give, or the error that refuses them;
// no vault, no network.
RemoteResult<Url> account_base_url(std::string const& kind, services::accounts::Settings const& settings);

RemoteResult<std::vector<RemoteEntry>> list_folder(RemoteAccountClient& client, std::string const& relative_path);
RemoteResult<void> create_folder(RemoteAccountClient& client, std::string const& relative_path);
RemoteResult<void> rename_entry(RemoteAccountClient& client, std::string const& href, std::string const& new_name);
RemoteResult<void> delete_entry(RemoteAccountClient& client, std::string const& href);
RemoteResult<ResponseBody> download_entry(RemoteAccountClient& client, std::string const& href);

// The URL of a folder under the root given as "a/b" (empty for the root).
RemoteResult<Url> target_url(Url const& base, std::string const& relative_path);
// The URL of an item named by an href from a listing.
RemoteResult<Url> entry_url(Url const& base, std::string const& href);

}
