#pragma once

// How the explorer names a version's change, a conflict and a key where a
// person reads them.

#include "services/collab/collab_types.h"

#include <string>
#include <string_view>

namespace files::history {

// The message id of a version's change kind, from its provenance (compact
// JSON): "files-history-action-created" for "Create" … and
// "files-history-action-changed" for anything unknown.
std::string_view version_action_message(std::string_view provenance);

// The first 8 hexadecimal digits of the id, lower case, without hyphens.
std::string conflict_short_form(collab::Uuid const& id);
// The first 6 bytes of a person's or device's key as 12 hexadecimal digits.
std::string key_short_form(collab::Digest32 const& key);

}
