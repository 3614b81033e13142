#pragma once

// Putting right what an interrupted transfer left in a folder. A transfer
// whose process was killed (or lost its power) leaves its private staging or
// quarantine folder behind, with the item's bytes hidden inside. Whoever
// lists the folder next finds those whose owner is gone and brings every
// item back into sight.

#include "fileops/transfer_message.h"

#include <filesystem>
#include <string>

namespace files::fileops {

// Looks at what transfers left directly inside `folder` that belongs to
// this user and whose owning process has ended, and for each:
//  - a staging folder whose source is still in place loses its copy (the
//    source is the item); one whose source is gone has its copy published
//    under the first free name of the source's name; an empty one goes;
//  - a quarantined source (found by its owner record beside it) whose copy
//    was published and is still there is removed (the move is finished);
//    otherwise it is renamed back under its name, or the first free
//    numbered one, keeping every attribute; a record whose source was never
//    set aside goes.
// What live transfers own, and anything without a readable owner record, is
// left alone. Returns one resolved sentence per item put right, joined by
// spaces; empty when there was nothing to do. Failures are said in it too.
std::string recover_interrupted_transfers(std::filesystem::path const& folder, MessageResolver const& resolve);

}
