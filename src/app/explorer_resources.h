#pragma once

// What the explorer publishes to the desktop: the current folder, the
// templates, the places and the entries, in that order, each a resource with
// the actions it offers.

#include "app/explorer_state.h"
#include "ui/actions.h"
#include "ui/resource_window.h"

#include <memory>
#include <vector>

namespace files::app {

std::vector<ui::Resource> explorer_resources(ExplorerState const& state);
// `limit` of explorer_resources from `offset` on, taken now and built later:
// the window copies the name and path of each entry it covers and builds an
// entry's resource only when asked to.
std::unique_ptr<ui::ResourceWindow> explorer_resource_window(
    ExplorerState const& state, std::size_t offset, std::size_t limit);

// The actions offered on one entry.
ui::Resource entry_resource(ExplorerState const& state, std::size_t index);

// The address of an entry: its record address for collaborative records,
// else "files.entry:" and the key of its path.
std::string entry_address(model::Entry const& entry);

}
