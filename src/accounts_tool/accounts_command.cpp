/*
 * Implements the account tool's commands. run_accounts_command checks the first argument and its
 * argument count, then hands off to add, list or change, and each of these loads the AccountStore
 * from the configuration root. add parses its options, checks the kind and URL with
 * remote::account_base_url, validates or generates an id, reads the password and stores it in the
 * SecretVault before adding and saving the account. If saving fails, add removes the password from
 * the vault again. change enables, disables or removes an account; removal saves the store first,
 * then drops the sync status and the vault password. Exit status is 2 for usage errors (printed
 * with the usage text), 1 for other failures and 0 for success.
 */
#include "accounts_tool/accounts_command.h"

#include "accounts_tool/password_input.h"
#include "base/hex.h"
#include "remote/remote_summary.h"
#include "services/accounts/secret_vault.h"

#include <algorithm>
#include <map>
#include <optional>

#include <sys/random.h>

namespace files::accounts_tool {

namespace {

    using namespace services::accounts;

    // Printed to the error stream after every usage error, and alone to the output stream for
    // help.
    constexpr char const* usage_text
        = "usage: kesu-files-accounts add --kind webdav|nextcloud --url URL [--user NAME] [--name LABEL]\n"
          "                                [--id ID] [--disabled] [--password-stdin]\n"
          "       kesu-files-accounts list\n"
          "       kesu-files-accounts remove|enable|disable ID\n";

    // Writes the problem, then the usage text; status 2 tells a usage error apart from failure's
    // 1.
    int usage(CommandStreams const& streams, std::string const& problem)
    {
        std::fprintf(streams.err, "kesu-files-accounts: %s\n%s", problem.c_str(), usage_text);
        return 2;
    }

    // Writes only the problem, with no usage text, and answers status 1.
    int failure(CommandStreams const& streams, std::string const& problem)
    {
        std::fprintf(streams.err, "kesu-files-accounts: %s\n", problem.c_str());
        return 1;
    }

    // Builds the kind, a dash and the hex text of six random bytes. When getrandom fails or reads
    // short, it falls back to the bare kind. A second such account then hits the duplicate-id
    // check in add.
    std::string fresh_id(std::string const& kind)
    {
        std::uint8_t bytes[6] {};
        // getrandom with flags 0 returns the number of bytes filled, or -1. Both a short read and
        // -1 fail this comparison.
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
            return kind;
        return kind + "-" + base::hex_text(bytes);
    }

    // values maps an option name without its leading dashes to its value, so "--url X" gives
    // values["url"] == "X". A repeated option keeps its last value.
    struct AddOptions {
        std::map<std::string, std::string> values;
        bool disabled { false };
        bool password_stdin { false };
    };

    std::optional<AddOptions> parse_add(std::vector<std::string> const& arguments, std::string& problem)
    {
        AddOptions options;
        // Starts at 1 because arguments[0] is the command name "add" itself.
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            auto const& option = arguments[i];
            if (option == "--disabled") {
                options.disabled = true;
            } else if (option == "--password-stdin") {
                options.password_stdin = true;
            } else if (option == "--kind" || option == "--url" || option == "--user" || option == "--name"
                || option == "--id") {
                // A value option given as the last argument has nothing to take.
                if (i + 1 == arguments.size()) {
                    problem = option + " needs a value";
                    return std::nullopt;
                }
                // substr(2) strips the "--", and ++i consumes the value so it is not parsed as an
                // option.
                options.values[option.substr(2)] = arguments[++i];
            } else {
                // A password is never taken from the command line, where any
                // user could read it.
                problem = "unknown option " + option;
                return std::nullopt;
            }
        }
        // Only kind and url are required; user, name and id stay absent from the map when not
        // given.
        if (!options.values.contains("kind") || !options.values.contains("url")) {
            problem = "add needs --kind and --url";
            return std::nullopt;
        }
        return options;
    }

    int add(std::vector<std::string> const& arguments, std::filesystem::path const& root, CommandStreams const& streams)
    {
        std::string problem;
        auto options = parse_add(arguments, problem);
        if (!options)
            return usage(streams, problem);
        auto& values = options->values;
        // Both lookups below find entries, because parse_add has already required kind and url.
        auto const kind = values["kind"];
        if (kind != "webdav" && kind != "nextcloud")
            return usage(streams, "the kind must be webdav or nextcloud");
        // The settings keys the account record uses: server_url always, username only when --user
        // was given.
        Settings settings { { "server_url", values["url"] } };
        if (values.contains("user"))
            settings["username"] = values["user"];
        // account_base_url decides whether kind and settings give a usable base URL. When it
        // refuses, the message is picked from what is known here: a nextcloud account without
        // --user, otherwise the URL's form.
        if (!remote::account_base_url(kind, settings))
            return failure(streams,
                kind == "nextcloud" && !values.contains("user")
                    ? "a Nextcloud account needs --user"
                    : "the server URL must be an https:// URL without a user name, password, query or fragment");
        // An explicit --id is checked as given; otherwise fresh_id builds one, which from_text
        // checks too.
        auto id = AccountId::from_text(values.contains("id") ? values["id"] : fresh_id(kind));
        if (!id)
            return failure(streams, "the account id may hold only letters, digits, '.', '_' and '-'");
        auto store = AccountStore::load(root);
        if (!store)
            return failure(streams, store.error().text());
        // The duplicate check runs before the password prompt, so nobody is asked for a password
        // that could not be used.
        if (store->get(*id))
            return failure(streams, "an account with the id " + id->text() + " already exists");

        // With --password-stdin, one line is read from the command's input stream; otherwise the
        // user is prompted on the controlling terminal with echo off.
        auto secret = options->password_stdin ? read_password_line(streams.in)
                                              : read_password_from_terminal("Password (not shown): ");
        if (!secret)
            return failure(streams, secret.error().text());
        auto vault = SecretVault::open();
        if (!vault)
            return failure(streams, vault.error().text());
        auto const display_name = values.contains("name") ? values["name"] : std::string();
        // The password goes into the vault under the account id, with a label naming that id. This
        // happens before the account is added, so a failure here leaves the store on disk
        // untouched.
        if (auto stored = vault->store(*id, *secret, "Remote files: " + id->text()); !stored)
            return failure(streams, stored.error().text());
        // The in-memory secret is cleared as soon as the vault holds it.
        secret->clear();
        // The account is enabled unless --disabled was given.
        if (auto added = store->add(Account { *id, kind, display_name, std::move(settings), !options->disabled });
            !added)
            return failure(streams, added.error().text());
        // If the store cannot be saved, the vault entry is removed again so no password stays
        // behind without an account. The result of that removal is ignored.
        if (auto saved = store->save(root); !saved) {
            (void)vault->remove(*id);
            return failure(streams, saved.error().text());
        }
        // Prints only the id, so a script can capture a generated one.
        std::fprintf(streams.out, "%s\n", id->text().c_str());
        return 0;
    }

    // Prints one tab-separated line per stored account: id, kind, status, display name and server
    // URL. The URL field is empty when the setting is missing.
    int list(std::filesystem::path const& root, CommandStreams const& streams)
    {
        auto store = AccountStore::load(root);
        if (!store)
            return failure(streams, store.error().text());
        // summarize_accounts may leave accounts out; the loop reports those as not offered.
        auto const summaries = remote::summarize_accounts(*store, AccountSyncStatusStore::load(root));
        for (auto const& account : store->accounts()) {
            // Searches by projecting each summary's account_id and comparing it with this
            // account's id text.
            auto summary = std::ranges::find(summaries, account.id.text(), &remote::RemoteAccountSummary::account_id);
            std::string status = summary == summaries.end() ? "Not offered (check its kind and server URL)"
                                                            : std::string(remote::status_label(summary->status));
            auto const* url = text_setting(account, "server_url");
            std::fprintf(streams.out, "%s\t%s\t%s\t%s\t%s\n", account.id.text().c_str(), account.kind.c_str(),
                status.c_str(), account.display_name.c_str(), url ? url->c_str() : "");
        }
        return 0;
    }

    // run_accounts_command only passes remove, enable or disable here. Any command other than
    // enable or disable takes the removal path.
    int change(std::string const& command, std::string const& id_text, std::filesystem::path const& root,
        CommandStreams const& streams)
    {
        auto id = AccountId::from_text(id_text);
        auto store = AccountStore::load(root);
        if (!store)
            return failure(streams, store.error().text());
        // An unparsable id text and an unknown id both get the same message.
        if (!id || !store->get(*id))
            return failure(streams, "no account with the id " + id_text);
        if (command == "enable" || command == "disable") {
            (void)store->set_enabled(*id, command == "enable");
            if (auto saved = store->save(root); !saved)
                return failure(streams, saved.error().text());
            return 0;
        }
        (void)store->remove(*id);
        // The store is saved before the side records are dropped, so a failed save keeps the
        // account's sync status and password.
        if (auto saved = store->save(root); !saved)
            return failure(streams, saved.error().text());
        (void)AccountSyncReporter(root).forget(*id);
        auto vault = SecretVault::open();
        // A vault that cannot be opened counts as a failed removal, and its open error becomes the
        // reason.
        auto removed = vault ? vault->remove(*id) : std::unexpected(vault.error());
        if (!removed)
            return failure(streams,
                "the account was removed, but its password may remain in the vault: " + removed.error().text());
        return 0;
    }

}

// The argument count is checked here: list takes no arguments and the change commands take exactly
// one id. add validates its own options.
int run_accounts_command(
    std::vector<std::string> const& arguments, std::filesystem::path const& config_root, CommandStreams streams)
{
    if (arguments.empty())
        return usage(streams, "no command given");
    auto const& command = arguments[0];
    if (command == "add")
        return add(arguments, config_root, streams);
    if (command == "list" && arguments.size() == 1)
        return list(config_root, streams);
    if ((command == "remove" || command == "enable" || command == "disable") && arguments.size() == 2)
        return change(command, arguments[1], config_root, streams);
    // Help goes to the output stream with status 0, unlike the usage text after an error.
    if (command == "--help" || command == "help") {
        std::fputs(usage_text, streams.out);
        return 0;
    }
    return usage(streams, "unknown command or wrong arguments: " + command);
}

}
