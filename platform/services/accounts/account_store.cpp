/*
 * Loads, edits and saves the account list kept as JSON in accounts.json under a root folder. load
 * reads through a 1 MiB bounded read and returns an empty store when that read yields nothing. A
 * malformed document fails, but a single bad record is skipped. Duplicate ids keep the first
 * record, and loading stops at max_accounts. Edits act on the in-memory list only until save
 * writes every account back under version 1.
 */
#include "services/accounts/account_store.h"

#include "services/accounts/detail/bounded_file.h"
#include "services/atomic_file.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace services::accounts {

namespace {

    constexpr std::size_t max_store_bytes = 1024 * 1024;

    using Json = nlohmann::json;

    // Only booleans, integers and strings are kept. Floats, nulls, arrays and objects are dropped
    // without error, and a non-object gives empty settings.
    Settings read_settings(Json const& object)
    {
        Settings settings;
        if (!object.is_object())
            return settings;
        for (auto const& [name, value] : object.items()) {
            if (value.is_boolean())
                settings.emplace(name, value.get<bool>());
            else if (value.is_number_integer())
                settings.emplace(name, value.get<std::int64_t>());
            else if (value.is_string())
                settings.emplace(name, value.get<std::string>());
        }
        return settings;
    }

    Json write_settings(Settings const& settings)
    {
        Json object = Json::object();
        for (auto const& [name, value] : settings)
            std::visit([&](auto const& held) { object[name] = held; }, value);
        return object;
    }

    std::optional<Account> read_account(Json const& record)
    {
        if (!record.is_object())
            return std::nullopt;
        auto id = record.find("id");
        auto kind = record.find("kind");
        // Only a string id and a nonempty string kind are required. The display name and settings
        // default to empty, and enabled defaults to true.
        if (id == record.end() || !id->is_string() || kind == record.end() || !kind->is_string()
            || kind->get_ref<std::string const&>().empty())
            return std::nullopt;
        auto parsed = AccountId::from_text(id->get_ref<std::string const&>());
        if (!parsed)
            return std::nullopt;
        Account account { *parsed, kind->get<std::string>(), {}, {}, true };
        if (auto name = record.find("display_name"); name != record.end() && name->is_string())
            account.display_name = name->get<std::string>();
        if (auto settings = record.find("settings"); settings != record.end())
            account.settings = read_settings(*settings);
        if (auto enabled = record.find("enabled"); enabled != record.end() && enabled->is_boolean())
            account.enabled = enabled->get<bool>();
        return account;
    }

}

std::filesystem::path account_store_file(std::filesystem::path const& root) { return root / "accounts.json"; }

std::string const* text_setting(Account const& account, std::string const& name)
{
    auto found = account.settings.find(name);
    if (found == account.settings.end())
        return nullptr;
    return std::get_if<std::string>(&found->second);
}

base::Result<AccountStore> AccountStore::load(std::filesystem::path const& root)
{
    auto const path = account_store_file(root);
    auto bytes = TRY(detail::read_bounded_file(path, max_store_bytes));
    AccountStore store;
    if (!bytes)
        return store;
    // The parse does not throw on malformed text; it returns a discarded value, which is checked
    // next.
    auto document = Json::parse(*bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return base::fail(path.string() + " is not a valid account store");
    auto records = document.find("accounts");
    if (records == document.end())
        return store;
    if (!records->is_array())
        return base::fail(path.string() + " is not a valid account store");
    for (auto const& record : *records) {
        // Records past the cap are ignored rather than failing the load, which matches add()
        // refusing to grow past it.
        if (store.m_accounts.size() == max_accounts)
            break;
        auto account = read_account(record);
        // An invalid record, or one whose id is already loaded, is skipped, so the first of any
        // duplicates wins.
        if (account && !store.get(account->id))
            store.m_accounts.push_back(std::move(*account));
    }
    return store;
}

Account const* AccountStore::get(AccountId const& id) const
{
    auto found = std::ranges::find(m_accounts, id, &Account::id);
    return found == m_accounts.end() ? nullptr : &*found;
}

base::Result<void> AccountStore::add(Account account)
{
    if (get(account.id))
        return base::fail("an account with the id " + account.id.text() + " already exists");
    if (m_accounts.size() == max_accounts)
        return base::fail("the account store is full");
    m_accounts.push_back(std::move(account));
    return {};
}

bool AccountStore::remove(AccountId const& id)
{
    // Returns whether any account had that id; ids are unique, so at most one is removed.
    return std::erase_if(m_accounts, [&](auto const& a) { return a.id == id; }) > 0;
}

bool AccountStore::set_enabled(AccountId const& id, bool enabled)
{
    auto found = std::ranges::find(m_accounts, id, &Account::id);
    if (found == m_accounts.end())
        return false;
    found->enabled = enabled;
    return true;
}

base::Result<void> AccountStore::save(std::filesystem::path const& root) const
{
    Json records = Json::array();
    for (auto const& account : m_accounts) {
        records.push_back(
            { { "id", account.id.text() }, { "kind", account.kind }, { "display_name", account.display_name },
                { "settings", write_settings(account.settings) }, { "enabled", account.enabled } });
    }
    Json document { { "version", 1 }, { "accounts", records } };
    // Indented two spaces; invalid UTF-8 in strings is replaced rather than making dump throw.
    return write_creating_parent(
        account_store_file(root), document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}
