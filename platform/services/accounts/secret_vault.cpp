/*
 * Stores, reads and removes account passwords through libsecret's synchronous password calls,
 * keyed by a schema whose single string attribute "account-id" is set to the id's text. open only
 * checks that a Secret Service session can be opened and releases the service at once; get, store
 * and remove do not use that service and make their own calls. Each failure becomes a text through
 * vault_failure, which also frees the GError it is given.
 */
#include "services/accounts/secret_vault.h"

#include <libsecret/secret.h>

namespace services::accounts {

namespace {

    SecretSchema const* account_schema()
    {
        // Static, so the pointer handed to every call stays valid; the entry with a null name ends
        // the attribute list.
        static SecretSchema const schema = {
            "so.kesu.Accounts.Password",
            SECRET_SCHEMA_NONE,
            {
                { "account-id", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
            },
            0,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
        };
        return &schema;
    }

    // libsecret's error texts name the service and the D-Bus failure, never
    // a secret.
    std::unexpected<base::Error> vault_failure(char const* what, GError* error)
    {
        std::string text = std::string(what) + ": " + (error && error->message ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        return base::fail(std::move(text));
    }

}

base::Result<SecretVault> SecretVault::open()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        return vault_failure("the secret vault is unavailable", error);
    g_object_unref(service);
    return SecretVault();
}

base::Result<std::optional<Secret>> SecretVault::get(AccountId const& id) const
{
    GError* error = nullptr;
    gchar* password
        = secret_password_lookup_sync(account_schema(), nullptr, &error, "account-id", id.text().c_str(), nullptr);
    // The error is checked first: a null password with no error means nothing is stored for this
    // id.
    if (error)
        return vault_failure("cannot read the account's password", error);
    if (!password)
        return std::optional<Secret> {};
    Secret secret(password);
    // Wipes libsecret's copy before freeing it.
    secret_password_free(password);
    return std::optional<Secret>(std::move(secret));
}

base::Result<void> SecretVault::store(AccountId const& id, Secret const& secret, std::string const& label) const
{
    GError* error = nullptr;
    // Relies on the NUL that Secret keeps after its bytes, since libsecret takes the password as a
    // C string.
    bool stored = secret_password_store_sync(account_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        secret.view().data(), nullptr, &error, "account-id", id.text().c_str(), nullptr);
    if (!stored || error)
        return vault_failure("cannot store the account's password", error);
    return {};
}

base::Result<bool> SecretVault::remove(AccountId const& id) const
{
    GError* error = nullptr;
    bool removed
        = secret_password_clear_sync(account_schema(), nullptr, &error, "account-id", id.text().c_str(), nullptr);
    if (error)
        return vault_failure("cannot remove the account's password", error);
    return removed;
}

}
