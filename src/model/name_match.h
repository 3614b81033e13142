#pragma once

// Finding an item by the first letters of its name, the way a person types
// them: without regard to letter case or accents.

#include "model/entry.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace files::model {

// The text reduced for matching: decomposed, stripped of combining marks
// (accents), and case-folded. Bytes that are not valid UTF-8 stay as
// replacement characters, so they match nothing a person types.
std::string match_key(std::string_view text);

// The first entry, in list order, whose name starts with `typed` when both
// are reduced by match_key. Nothing for an empty text or when none matches.
std::optional<std::size_t> find_by_prefix(std::span<Entry const> entries, std::string_view typed);

}
