#pragma once

// The one modal panel through which the explorer asks for confirmation or
// shows details. At most one is open; opening another replaces it.

#include "services/collab/uuid.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace files::app {

enum class ConfirmKind : std::uint8_t {
    DestructiveEviction = 0,
    PermanentDelete = 1,
    EmptyTrash = 2,
    ApplySafeMerge = 3,
    ChooseNearbyDestination = 4,
    NearbyRetry = 5,
};

// What a sheet asks to confirm, with what it acts on.
struct ConfirmPermanentDelete {
    std::vector<std::filesystem::path> paths;
    // The items are where they were, not in a Trash.
    bool in_place { false };
    bool operator==(ConfirmPermanentDelete const&) const = default;
};
struct ConfirmEmptyTrash {
    bool operator==(ConfirmEmptyTrash const&) const = default;
};
// Removing local copies the file system could not prove are kept elsewhere;
// the paths it answered with EBUSY, in selection order.
struct ConfirmDestructiveEviction {
    std::vector<std::filesystem::path> paths;
    bool operator==(ConfirmDestructiveEviction const&) const = default;
};
// An incoming Nearby offer: confirming opens the menu of destinations.
struct ConfirmNearbyOffer {
    std::array<std::uint8_t, 16> transfer {};
    bool operator==(ConfirmNearbyOffer const&) const = default;
};
// A failed Nearby transfer: confirming retries it.
struct ConfirmNearbyRetry {
    std::array<std::uint8_t, 16> transfer {};
    bool operator==(ConfirmNearbyRetry const&) const = default;
};

// Resolve a reviewed conflict of the file at `path` by merging `version_id`
// into it.
struct ConfirmSafeMerge {
    std::filesystem::path path;
    collab::Uuid conflict_id;
    collab::Uuid version_id;
    bool operator==(ConfirmSafeMerge const&) const = default;
};
using Confirmation = std::variant<ConfirmPermanentDelete, ConfirmEmptyTrash, ConfirmDestructiveEviction,
    ConfirmSafeMerge, ConfirmNearbyOffer, ConfirmNearbyRetry>;

// How a confirmation's button reads and looks.
ConfirmKind confirm_kind(Confirmation const& confirmation);

struct Sheet {
    std::string title;
    std::string summary;
    std::vector<std::string> detail_lines;
    // Nothing for a sheet that only shows something.
    std::optional<Confirmation> confirm;
    // Set when opened; the accessibility tree asks for focus once.
    bool wants_focus { true };
    // The feature that fills the sheet in later, when it does ("" for none):
    // it changes the sheet only while it is still the one it opened.
    std::string_view purpose {};
};

// The confirm button's label and its accessible description, as message ids.
char const* confirm_label_id(ConfirmKind kind);
char const* confirm_description_id(ConfirmKind kind);
// Kinds 0 to 2 are destructive; the others use the emphasised style.
bool is_destructive(ConfirmKind kind);

// The keyboard-shortcuts sheet, resolved in the current locale.
Sheet keyboard_shortcuts_sheet();

}
