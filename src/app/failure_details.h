#pragma once

// What an operation that failed for some items leaves for a person to read:
// each item with its full failure text and the place its data was kept, shown
// in a details sheet until the next operation or navigation.

#include "app/sheet.h"
#include "fileops/clipboard.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files::app {

struct ExplorerState;

struct FailureDetail {
    std::filesystem::path item;
    std::string text;
    // A private staging folder, a kept copy or a quarantined source the
    // failure left behind (`text` names it too).
    std::optional<std::filesystem::path> retained;
    // The item can still be deleted permanently (the Trash cannot record it).
    bool offer_permanent_delete { false };
    bool operator==(FailureDetail const&) const = default;
};

std::vector<FailureDetail> failure_details(std::vector<fileops::TransferFailure> const& failures);

// Remembers the failures and, when there are any, appends the first one's
// reason to the notice just set.
void remember_failures(ExplorerState& state, std::vector<FailureDetail> failures);

// Whether the Trash can record an item of this name: its info file's name is
// the item's name with ".trashinfo" appended, and must fit the name limit.
bool trash_can_record(std::filesystem::path const& item);

// `text` in lines of at most `characters` characters, broken after a space
// or a slash where one is near the end of a line.
std::vector<std::string> wrap_line(std::string_view text, std::size_t characters);

// `text` with its middle replaced by "…" so it has at most `characters`
// characters.
std::string shorten_middle(std::string_view text, std::size_t characters);

// The sheet listing the remembered failures; it offers permanent deletion of
// the items the Trash cannot take.
Sheet failure_details_sheet(std::vector<FailureDetail> const& failures);

}
