/*
 * Builds the list of remote accounts the explorer offers from the account store and the recorded
 * sync statuses. An account is kept only when its kind is webdav, or nextcloud with files in use,
 * and when its server URL yields an acceptable https authority. For each kept account a label, a
 * lower-case host and a status are derived. The text functions map kinds and statuses to the fixed
 * words the explorer shows.
 */
#include "remote/remote_summary.h"

#include "base/utf8.h"
#include "base/white_space.h"
#include "remote/detail/text_rules.h"

namespace files::remote {

namespace {

    using services::accounts::Account;

    // The longest accepted authority in bytes, port included.
    constexpr std::size_t max_authority_bytes = 253;

    // The authority of an offered server URL, or nothing.
    std::optional<std::string> offered_authority(Account const& account)
    {
        auto const* url = services::accounts::text_setting(account, "server_url");
        constexpr std::string_view scheme = "https://";
        if (!url || !url->starts_with(scheme))
            return std::nullopt;
        std::string_view rest = std::string_view(*url).substr(scheme.size());
        // An "@", "?", "#" or backslash anywhere after the scheme rejects the URL, so no user
        // part, query or fragment is offered.
        if (rest.empty() || rest.find_first_of("@?#\\") != std::string_view::npos)
            return std::nullopt;
        auto const authority = rest.substr(0, rest.find('/'));
        if (authority.empty() || authority.size() > max_authority_bytes || !base::is_valid_utf8(authority))
            return std::nullopt;
        // Each code point is checked in turn; C0 and C1 controls, DEL and white space reject the
        // authority.
        for (std::size_t at = 0; at < authority.size();) {
            auto sequence = base::decode_utf8(authority, at);
            auto c = sequence.code_point;
            if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || base::is_white_space(c))
                return std::nullopt;
            at += sequence.length;
        }
        std::string host(authority);
        // Only ASCII letters are folded; other UTF-8 bytes are kept as they are.
        for (auto& c : host) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return host;
    }

    std::string label_of(Account const& account, AccountKind kind)
    {
        auto const trimmed = base::trim_white_space(account.display_name);
        if (trimmed.empty())
            return std::string(kind_name(kind));
        // Walks at most max_label_characters UTF-8 sequences, so a 130-character name keeps its
        // first 120 and the cut falls between sequences; the kept text then goes through
        // lossy_utf8.
        std::size_t end = 0;
        for (std::size_t count = 0; end < trimmed.size() && count < max_label_characters; ++count)
            end += base::decode_utf8(trimmed, end).length;
        return base::lossy_utf8(trimmed.substr(0, end));
    }

}

std::string_view kind_name(AccountKind kind)
{
    switch (kind) {
    case AccountKind::WebDav:
        return "WebDAV";
    case AccountKind::Nextcloud:
        return "Nextcloud";
    }
    // Reached only for a value outside the enum's named values.
    return "WebDAV";
}

std::string_view status_label(AccountStatus status)
{
    switch (status) {
    case AccountStatus::Disabled:
        return "Disabled";
    case AccountStatus::NotChecked:
        return "Not checked yet";
    case AccountStatus::Connecting:
        return "Connecting";
    case AccountStatus::Ready:
        return "Ready to mount";
    case AccountStatus::Offline:
        return "Offline";
    case AccountStatus::SignInRequired:
        return "Sign-in required";
    case AccountStatus::NeedsAttention:
        return "Needs attention";
    }
    return "Needs attention";
}

std::string_view status_text(AccountStatus status)
{
    switch (status) {
    case AccountStatus::Disabled:
        return "This account is disabled in Settings";
    case AccountStatus::NotChecked:
        return "The account has not been checked yet";
    case AccountStatus::Connecting:
        return "This account is connecting";
    case AccountStatus::Ready:
        return "The remote file account is ready";
    case AccountStatus::Offline:
        return "This account is waiting for a network connection";
    case AccountStatus::SignInRequired:
        return "Sign in again in Settings before opening files";
    case AccountStatus::NeedsAttention:
        return "This account needs attention in Settings";
    }
    return "This account needs attention in Settings";
}

std::vector<RemoteAccountSummary> summarize_accounts(
    services::accounts::AccountStore const& store, services::accounts::AccountSyncStatusStore const& statuses)
{
    std::vector<RemoteAccountSummary> summaries;
    for (auto const& account : store.accounts()) {
        // The limit counts offered accounts only; skipped accounts do not use it up.
        if (summaries.size() == max_offered_accounts)
            break;
        AccountKind kind;
        if (account.kind == "webdav")
            kind = AccountKind::WebDav;
        else if (account.kind == "nextcloud" && !detail::setting_is_false(account.settings, "use_files"))
            kind = AccountKind::Nextcloud;
        else
            continue;
        auto host = offered_authority(account);
        if (!host)
            continue;
        AccountStatus status = AccountStatus::Disabled;
        if (account.enabled) {
            auto recorded = statuses.get(account.id);
            // A disabled account is Disabled whatever was recorded. An enabled account with no
            // record is NotChecked. Otherwise the recorded value is shifted by two, so a recorded
            // 0 becomes Connecting and a recorded 1 becomes Ready.
            status = recorded ? static_cast<AccountStatus>(2 + static_cast<int>(*recorded)) : AccountStatus::NotChecked;
        }
        summaries.push_back({ account.id.text(), label_of(account, kind), std::move(*host), kind, status });
    }
    return summaries;
}

std::vector<RemoteAccountSummary> remote_account_summaries(std::filesystem::path const& config_root)
{
    auto store = services::accounts::AccountStore::load(config_root);
    // A store that fails to load offers no accounts, and the sync statuses are then not read.
    if (!store)
        return {};
    return summarize_accounts(*store, services::accounts::AccountSyncStatusStore::load(config_root));
}

}
