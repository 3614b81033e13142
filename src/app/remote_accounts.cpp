/*
 * Publishes the remote accounts and their last listings as resources whose action payloads are
 * JSON string arrays. The same arrays come back through remote_dav_arguments, and
 * start_remote_operation validates them and runs one job as an effect. remote_effect_outcome then
 * turns the job's result into a notice, an effect result and an apply step. The shared state is
 * features.remote: `running` holds the account id of the one running job, and `listings` holds the
 * last browse result per account. An entry action is accepted only while its href is in that
 * stored listing, so a browse must come before a download, rename or delete.
 */
#include "app/remote_accounts.h"

#include "app/explorer_state.h"
#include "app/navigation.h"
#include "base/hex.h"
#include "command/payload.h"
#include "command/resource_address.h"
#include "remote/http_client.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace files::app {

namespace {

    using remote::AccountStatus;
    using remote::RemoteAccountSummary;
    using ui::ActionSpec;
    using ui::InvocationKind;

    constexpr char const* running_notice = "Running remote file operation\u2026";

    // Compact output without ASCII escaping; the replace handler puts a replacement character in
    // place of invalid UTF-8 in a name instead of throwing. For example, {"browse","acc"} becomes
    // ["browse","acc"].
    std::string json_array(std::vector<std::string> const& values)
    {
        return nlohmann::json(values).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    // The number of elements each operation takes; 0 for an unknown one.
    std::size_t element_count(std::string const& operation)
    {
        // Each count includes the operation name and the account id. browse needs nothing more,
        // create-folder adds a name, download and delete add an href, and rename adds an href and
        // the new name.
        if (operation == "browse")
            return 2;
        if (operation == "create-folder" || operation == "download" || operation == "delete")
            return 3;
        if (operation == "rename")
            return 4;
        return 0;
    }

    std::string sheet_title(ExplorerState const& state, std::string const& account_id)
    {
        auto summary = find_remote_account(state, account_id);
        // The account went away while it was browsed.
        return summary ? summary->label + " files" : "Remote files";
    }

    // The sheet shows at most max_listing_entries lines, but the full listing is stored, so the
    // published entries and the href checks cover every item.
    void apply_listing(ExplorerState& state, std::string const& account_id, std::vector<remote::RemoteEntry> entries)
    {
        Sheet sheet { sheet_title(state, account_id), "Remote folder", {}, std::nullopt, true };
        for (std::size_t i = 0; i < entries.size() && i < remote::max_listing_entries; ++i)
            sheet.detail_lines.push_back(
                std::string(entries[i].is_dir ? "Folder" : "File") + " \u00B7 " + entries[i].name);
        if (entries.empty())
            sheet.detail_lines.push_back("This remote folder is empty.");
        state.sheet = std::move(sheet);
        state.features.remote.listings[account_id] = std::move(entries);
    }

    // The details and sign-in actions are navigations that stay available for a disabled account.
    // create-folder and browse are effects that are marked unavailable when it is disabled. The
    // "New Folder" in the payload is the default that remote_dav_arguments replaces with the
    // parameter's value.
    ui::Resource account_resource(RemoteAccountSummary const& summary)
    {
        bool const disabled = summary.status == AccountStatus::Disabled;
        auto guard = [&](ActionSpec action) {
            if (disabled)
                action.unavailable("account_disabled", "This account is disabled in Settings");
            return action;
        };
        auto const& id = summary.account_id;
        return ui::Resource("files.remote-account", command::remote_account_address(id), summary.label)
            .with_action(ActionSpec("open-remote-account", "Show connection details", "files.remote-account")
                             .with_payload(json_array({ "details", id }))
                             .execution(InvocationKind::Navigation))
            .with_action(guard(ActionSpec("create-folder", "Create remote folder", "files.remote-dav")
                                   .with_payload(json_array({ "create-folder", id, "New Folder" }))
                                   .with_parameter("Folder name", "New Folder")
                                   .execution(InvocationKind::Effect)
                                   .returns("files.remote-dav-result")))
            .with_action(guard(ActionSpec("browse", "Browse remote files", "files.remote-dav")
                                   .with_payload(json_array({ "browse", id }))
                                   .execution(InvocationKind::Effect)
                                   .returns("files.remote-dav-result")))
            .with_action(ActionSpec("reauthenticate", "How to sign in again", "files.remote-account")
                             .with_payload(json_array({ "reauthenticate", id }))
                             .execution(InvocationKind::Navigation));
    }

    // The address is the account's address plus the hex of the href's bytes, so href "/a" appends
    // ":2f61". All three actions are effects returning files.remote-dav-result and are unavailable
    // on a disabled account.
    ui::Resource entry_resource(RemoteAccountSummary const& summary, remote::RemoteEntry const& entry)
    {
        bool const disabled = summary.status == AccountStatus::Disabled;
        auto guard = [&](ActionSpec action) {
            if (disabled)
                action.unavailable("account_disabled", "This account is disabled in Settings");
            return action.execution(InvocationKind::Effect).returns("files.remote-dav-result");
        };
        auto const& id = summary.account_id;
        auto address = command::remote_account_address(id) + ":"
            + base::hex_text({ reinterpret_cast<std::uint8_t const*>(entry.href.data()), entry.href.size() });
        return ui::Resource("files.remote-entry", std::move(address), entry.name)
            .with_action(guard(ActionSpec("download", "Download to this folder", "files.remote-dav")
                                   .with_payload(json_array({ "download", id, entry.href }))))
            .with_action(guard(ActionSpec("rename", "Rename", "files.remote-dav")
                                   .with_payload(json_array({ "rename", id, entry.href, entry.name }))
                                   .with_parameter("New name", entry.name)))
            .with_action(guard(ActionSpec("delete", "Delete remote file", "files.remote-dav")
                                   .with_payload(json_array({ "delete", id, entry.href }))
                                   .destructive()));
    }

}

// Rejects any invocation that is not an effect. The parameter value is written into the name slot
// only when the array has exactly the length of that operation. An array with a wrong length is
// left as is, for the arity check in start_remote_operation to reject.
base::Result<std::vector<std::string>> remote_dav_arguments(ui::ActionInvocation const& invocation)
{
    if (ui::invocation_kind_from_value(invocation.kind) != InvocationKind::Effect)
        return base::fail("remote file operations must be effect actions");
    auto parts = TRY(command::decode_string_array(invocation.payload_json));
    if (auto value = invocation.args.value(); value && !parts.empty()) {
        // Index 2 is the folder name of create-folder and index 3 the new name of rename. 0 means
        // the operation takes no value.
        auto const at = parts[0] == "create-folder" ? std::size_t { 2 } : parts[0] == "rename" ? 3 : 0;
        if (at != 0 && parts.size() == at + 1)
            parts[at] = *value;
    }
    return parts;
}

// Demonstration accounts take precedence over the configuration. Without them and without a config
// root, the list is empty.
std::vector<RemoteAccountSummary> remote_account_summaries(ExplorerState const& state)
{
    auto const& remote = state.features.remote;
    if (remote.demonstration_accounts)
        return *remote.demonstration_accounts;
    if (!remote.config_root)
        return {};
    return remote::remote_account_summaries(*remote.config_root);
}

// Reads all summaries again on each call and returns the first one with a matching id.
std::optional<RemoteAccountSummary> find_remote_account(ExplorerState const& state, std::string const& id)
{
    auto summaries = remote_account_summaries(state);
    auto found = std::ranges::find(summaries, id, &RemoteAccountSummary::account_id);
    if (found == summaries.end())
        return std::nullopt;
    return std::move(*found);
}

// The sign-in variant changes the title and adds the guidance line.
void open_remote_account_sheet(ExplorerState& state, RemoteAccountSummary const& summary, bool sign_in_guidance)
{
    Sheet sheet { sign_in_guidance ? "Sign in again: " + summary.label : summary.label + " files",
        "Remote account details",
        {
            std::string(remote::kind_name(summary.kind)) + " \u00B7 " + summary.host,
            "Status: " + std::string(remote::status_label(summary.status)),
            std::string(remote::status_text(summary.status)),
        },
        std::nullopt, true };
    if (sign_in_guidance)
        sheet.detail_lines.push_back(
            "Open Settings \u2192 External Accounts and choose Sign in again. Credentials stay "
            "in the system vault and are never shown to Files.");
    state.sheet = std::move(sheet);
    state.presentation.redraw = true;
}

// The account is looked up before the operation name is checked, so an unknown id is reported even
// when the operation is also wrong.
base::Result<void> show_remote_account(ExplorerState& state, std::vector<std::string> const& parts)
{
    if (parts.size() < 2)
        return base::fail("missing remote account id");
    auto summary = find_remote_account(state, parts[1]);
    if (!summary)
        return base::fail("remote account is no longer available");
    if (parts[0] != "details" && parts[0] != "reauthenticate")
        return base::fail("missing remote account operation");
    open_remote_account_sheet(state, *summary, parts[0] == "reauthenticate");
    return {};
}

// The checks run in order: an operation is present, the account id is present, the account exists,
// the account is enabled, no job is running, the href is in the stored listing, and the arity
// matches. Because `running` is a single value, only one operation runs at a time across all
// accounts.
base::Result<void> start_remote_operation(
    ExplorerState& state, std::vector<std::string> const& arguments, ui::InvocationId const& invocation)
{
    if (arguments.empty())
        return base::fail("missing remote DAV operation");
    if (arguments.size() < 2)
        return base::fail("missing remote account id");
    auto const& operation = arguments[0];
    auto const& account_id = arguments[1];
    auto summary = find_remote_account(state, account_id);
    if (!summary)
        return base::fail("remote account is no longer available");
    if (summary->status == AccountStatus::Disabled)
        return base::fail("remote account is disabled");
    auto& remote = state.features.remote;
    if (remote.running)
        return base::fail("a remote operation is already running");
    // The href check needs at least three elements to index. A shorter array falls through to the
    // arity check.
    if ((operation == "download" || operation == "delete" || operation == "rename") && arguments.size() >= 3) {
        auto listing = remote.listings.find(account_id);
        if (listing == remote.listings.end()
            || std::ranges::find(listing->second, arguments[2], &remote::RemoteEntry::href) == listing->second.end())
            return base::fail("remote file is no longer available");
    }
    if (element_count(operation) != arguments.size())
        return base::fail("invalid remote file operation");

    // The job captures the current folder at start, which is where a download is written. With no
    // config root, an empty path is passed.
    remote::RemoteJob job { account_id, arguments, state.location.current_path,
        { remote.config_root.value_or(std::filesystem::path()), remote::http_settings_from_environment() } };
    auto work
        = [job = std::move(job)] { return remote_effect_outcome(job.account_id, remote::run_remote_operation(job)); };
    // `running` is set only after the effect has started, so a start that fails leaves no job
    // marked as running.
    TRY_VOID(start_effect(state, invocation, std::move(work), state.location.load_hooks.wake));
    remote.running = account_id;
    set_notice(state, running_notice);
    return {};
}

// A failure carries remote_problem_code and the error text, and its flag is true only for Offline.
// A download also asks for a reload.
EffectOutcome remote_effect_outcome(std::string account_id, remote::RemoteOutcome outcome)
{
    EffectOutcome effect;
    if (auto const* failed = std::get_if<remote::outcome::Failed>(&outcome)) {
        auto const text = std::string(remote::remote_error_text(failed->error));
        effect.result = ui::EffectResult::failed(
            std::string(remote_problem_code), text, failed->error == remote::RemoteError::Offline);
        effect.notice = text;
    } else {
        effect.result = ui::EffectResult::succeeded();
    }
    if (auto const* downloaded = std::get_if<remote::outcome::Downloaded>(&outcome)) {
        effect.notice = "Downloaded to " + downloaded->path.string();
        effect.reload = true;
    } else if (auto const* done = std::get_if<remote::outcome::Done>(&outcome)) {
        effect.notice = done->message;
    } else if (auto const* listing = std::get_if<remote::outcome::Listing>(&outcome)) {
        effect.notice = "Loaded " + std::to_string(listing->entries.size()) + " remote item(s)";
    }
    // Applied to the state later: it clears `running`. Done drops the account's stored listing, so
    // entry actions need a new browse. Listing shows the sheet and stores the entries. The lambda
    // is mutable so that the listing's entries can be moved out.
    effect.apply = [account_id = std::move(account_id), outcome = std::move(outcome)](ExplorerState& state) mutable {
        state.features.remote.running.reset();
        if (std::holds_alternative<remote::outcome::Done>(outcome))
            state.features.remote.listings.erase(account_id);
        else if (auto* listing = std::get_if<remote::outcome::Listing>(&outcome))
            apply_listing(state, account_id, std::move(listing->entries));
    };
    return effect;
}

// Account resources come first, then the entries of each account that has a listing, in summary
// order. A listing whose account is no longer listed is not published.
std::vector<ui::Resource> remote_resources(ExplorerState const& state)
{
    std::vector<ui::Resource> resources;
    auto const summaries = remote_account_summaries(state);
    for (auto const& summary : summaries)
        resources.push_back(account_resource(summary));
    for (auto const& summary : summaries) {
        auto listing = state.features.remote.listings.find(summary.account_id);
        if (listing == state.features.remote.listings.end())
            continue;
        for (auto const& entry : listing->second)
            resources.push_back(entry_resource(summary, entry));
    }
    return resources;
}

}
