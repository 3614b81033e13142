#pragma once

// The texts of the two availability sheets, resolved through the caller's
// message resolver: the availability sheet of one item, and the sheet that
// asks before local copies without a proven copy elsewhere are removed.

#include "fileops/transfer_message.h"
#include "model/workspace_records.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace files::availability {

struct SheetText {
    std::string title;
    std::string summary;
    std::vector<std::string> lines;
};

// The title with the item's name, then four lines: how much is stored here,
// the storage policy, the known copies, and the transfer (the file system's
// last error itself when it reported one, otherwise the phase).
SheetText availability_sheet(
    std::string_view name, model::AvailabilityRecord const& record, fileops::MessageResolver const& resolve);

// The destructive eviction sheet for `count` items.
SheetText destructive_eviction_sheet(std::size_t count, fileops::MessageResolver const& resolve);

}
