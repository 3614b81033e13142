/*
 * Keeps each account's last sync state in sync-status.json, a map from id text to the state's
 * number. Readers take a snapshot through read_states, which treats a missing, oversized or
 * malformed file as empty. A reporter's update takes an flock on sync-status.lock, reads the
 * current file again, changes one entry and rewrites the whole document while still holding the
 * lock, so concurrent reporters do not overwrite each other's entries.
 */
#include "services/accounts/sync_status.h"

#include "base/unique_fd.h"
#include "services/accounts/detail/bounded_file.h"
#include "services/atomic_file.h"

#include <cerrno>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace services::accounts {

namespace {

    constexpr std::size_t max_status_bytes = 1024 * 1024;
    constexpr int last_state = static_cast<int>(AccountSyncState::NeedsAttention);

    using Json = nlohmann::json;

    std::map<std::string, AccountSyncState> read_states(std::filesystem::path const& root)
    {
        std::map<std::string, AccountSyncState> states;
        auto bytes = detail::read_bounded_file(sync_status_file(root), max_status_bytes);
        if (!bytes || !*bytes)
            return states;
        // Parses without exceptions; invalid JSON comes back as a discarded value and yields the
        // empty map.
        auto document = Json::parse(**bytes, nullptr, false);
        if (document.is_discarded() || !document.is_object())
            return states;
        auto accounts = document.find("accounts");
        if (accounts == document.end() || !accounts->is_object())
            return states;
        for (auto const& [id, record] : accounts->items()) {
            if (!AccountId::from_text(id) || !record.is_object())
                continue;
            auto state = record.find("state");
            if (state == record.end() || !state->is_number_integer())
                continue;
            auto value = state->get<std::int64_t>();
            // Only 0 to NeedsAttention (4) map to a state: a stored 4 is kept, while 5 or -1 drops
            // that account's entry.
            if (value >= 0 && value <= last_state)
                states.emplace(id, static_cast<AccountSyncState>(value));
        }
        return states;
    }

    // Held while a reporter reads, changes and replaces the file, so that
    // reporters in different processes take turns.
    base::Result<base::UniqueFd> lock_store(std::filesystem::path const& root)
    {
        std::error_code error;
        // The error is ignored; if the folder is still missing, the open below fails and reports
        // it.
        std::filesystem::create_directories(root, error);
        auto const path = root / "sync-status.lock";
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return base::fail_errno(errno, "cannot lock " + path.string());
        base::UniqueFd owned(fd);
        // Blocks until other holders release the lock; a signal interrupting the wait retries it.
        while (::flock(owned.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return base::fail_errno(errno, "cannot lock " + path.string());
        }
        return owned;
    }

}

std::filesystem::path sync_status_file(std::filesystem::path const& root) { return root / "sync-status.json"; }

AccountSyncStatusStore AccountSyncStatusStore::load(std::filesystem::path const& root)
{
    AccountSyncStatusStore store;
    store.m_states = read_states(root);
    return store;
}

std::optional<AccountSyncState> AccountSyncStatusStore::get(AccountId const& id) const
{
    auto found = m_states.find(id.text());
    if (found == m_states.end())
        return std::nullopt;
    return found->second;
}

base::Result<void> AccountSyncReporter::record(AccountId const& id, AccountSyncState state)
{
    return update(id, state);
}

base::Result<void> AccountSyncReporter::forget(AccountId const& id) { return update(id, std::nullopt); }

base::Result<void> AccountSyncReporter::update(AccountId const& id, std::optional<AccountSyncState> state)
{
    // The lock stays held until this function returns, covering both the read and the write.
    auto lock = TRY(lock_store(m_root));
    auto states = read_states(m_root);
    if (state)
        states[id.text()] = *state;
    else if (states.erase(id.text()) == 0)
        return {};
    // Entries that read_states dropped as invalid are not written back.
    Json accounts = Json::object();
    for (auto const& [name, value] : states)
        accounts[name] = { { "state", static_cast<int>(value) } };
    Json document { { "version", 1 }, { "accounts", accounts } };
    return write_creating_parent(sync_status_file(m_root), document.dump(2) + "\n");
}

}
