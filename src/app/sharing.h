#pragma once

// Sharing in the explorer: the sharing commands start the one share job,
// every pass applies its outcome (the link to the clipboard, the notice, the
// file's share projection read again), and the menu and the sharing sheet
// are built from the selected file's projection.

#include "app/menus.h"
#include "sharing/share_request.h"
#include "ui/actions.h"

#include <vector>

namespace files::app {

struct ExplorerState;

// Whether `entry` is a collaborative file whose workspace publishes a share
// service.
bool sharing_offered(ExplorerState const& state, model::Entry const& entry);

// Checks the change for the selected entry and starts its job; a refusal
// is the notice and the failure.
[[nodiscard]] base::Result<void> start_share(ExplorerState& state, sharing::ShareChange const& change);

// Ties the job just started to the desktop's effect `id`, which the job
// then finishes. False when no job waits for one.
bool adopt_share_effect(ExplorerState& state, ui::InvocationId const& id);

// Applies a finished job's outcome; true when one arrived.
bool poll_share_job(ExplorerState& state);

// Opens the sharing sheet of the selected entry.
void open_sharing_sheet(ExplorerState& state);

// The context menu's sharing items for `entry`, in the three places the
// menu puts them.
struct SharingMenu {
    // Whom and how the file can be shared with.
    std::vector<MenuEntry> offers;
    // The sharing sheet, when the file has a share projection.
    std::vector<MenuEntry> access;
    // One per active grant.
    std::vector<MenuEntry> revocations;
};
SharingMenu sharing_menu_entries(ExplorerState const& state, model::Entry const& entry);

}
