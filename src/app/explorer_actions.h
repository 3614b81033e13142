#pragma once

// How an action the explorer publishes (see explorer_resources.h) is checked
// and run when the desktop invokes it.

#include "app/explorer_state.h"
#include "app/navigation.h"
#include "ui/actions.h"

namespace files::app {

// Runs an invocation of any handled action id except control invocations,
// which the widget hands to its controls: decodes it into a command through
// the command table and applies it. Answers not handled for ids and kinds the
// explorer does not accept.
ui::InvokeResult invoke_action(ExplorerState& state, ui::ActionInvocation const& invocation);

// Opens a path as a double click does: folders and archive locations are
// navigated to, a file inside an archive sets a notice, any other file goes
// to the desktop opener (whose failure becomes the notice).
void open_path(ExplorerState& state, LoadHooks const& hooks, std::filesystem::path const& path, bool is_folder);
// Opens a listed entry: a folder, or a link to one, is shown at the entry's
// own path; anything else goes to the desktop's opener.
void open_entry(ExplorerState& state, LoadHooks const& hooks, model::Entry const& entry);

}
