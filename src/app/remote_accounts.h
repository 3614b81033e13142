#pragma once

// The explorer's side of remote file accounts: which accounts it offers, the
// account sheets, the checks before a remote operation, the operation run
// as the effect of its invocation, and what its outcome changes (the notice,
// the listing cache and its sheet, a re-read after a download).

#include "app/effects.h"
#include "base/result.h"
#include "remote/remote_operation.h"
#include "remote/remote_summary.h"
#include "ui/actions.h"

#include <optional>
#include <string>
#include <vector>

namespace files::app {

struct ExplorerState;

inline constexpr std::string_view remote_problem_code = "files.remote_dav_failed";

// The demonstration accounts while they are loaded, else the live store's.
std::vector<remote::RemoteAccountSummary> remote_account_summaries(ExplorerState const& state);
std::optional<remote::RemoteAccountSummary> find_remote_account(ExplorerState const& state, std::string const& id);

// The arguments of a files.remote-dav invocation: its payload, with the
// text parameter (the new folder's or the new name) in its place. Refuses
// another invocation kind and a payload that is no array of strings.
base::Result<std::vector<std::string>> remote_dav_arguments(ui::ActionInvocation const& invocation);

// files.remote-account: ["details" | "reauthenticate", account id].
base::Result<void> show_remote_account(ExplorerState& state, std::vector<std::string> const& parts);
void open_remote_account_sheet(
    ExplorerState& state, remote::RemoteAccountSummary const& summary, bool sign_in_guidance);

// files.remote-dav after the effect machine's own check: refuses with the
// invoker's text, or marks the effect in flight and starts the worker.
base::Result<void> start_remote_operation(
    ExplorerState& state, std::vector<std::string> const& arguments, ui::InvocationId const& invocation);

// What a finished operation hands the effect machine: the invoker's answer,
// the notice, the re-read after a download and the change to the state.
EffectOutcome remote_effect_outcome(std::string account_id, remote::RemoteOutcome outcome);

// The remote accounts and the entries of their cached listings, as
// resources with their actions.
std::vector<ui::Resource> remote_resources(ExplorerState const& state);

}
