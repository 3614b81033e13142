#pragma once

// The Trash view's listing: what every trash folder of this user holds, the
// home Trash and those on other volumes, each item with where it came from
// and when it was deleted.

#include "base/result.h"
#include "model/entry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace files::app {

// The items of every trash folder, each entry's path being the stored file
// and its `trash` field the origin its info file names (an empty original
// path when the info file is missing). A volume trash that cannot be read is
// left out; the home one failing fails the listing.
[[nodiscard]] base::Result<std::vector<model::Entry>> list_trash_entries();

// A DeletionDate value (local time, "YYYY-MM-DDThh:mm:ss"); nothing when the
// text is not one.
std::optional<model::LocalDateTime> parse_deletion_date(std::string_view text);

}
