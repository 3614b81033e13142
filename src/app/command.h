#pragma once

// Everything the explorer can be asked to do, as one value. Keys, menu items,
// published actions, drops and the children's messages are translated into a
// Command; apply() runs it. Each alternative has one row in the command table
// (command_table.h) and one handler (command_apply.cpp).

#include "base/result.h"
#include "model/entry.h"
#include "sharing/share_request.h"
#include "ui/actions.h"
#include "ui/selection_model.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace files::app {

struct ExplorerState;

namespace cmd {

    // Moving through folders.
    struct GoBack {
        bool operator==(GoBack const&) const = default;
    };
    struct GoForward {
        bool operator==(GoForward const&) const = default;
    };
    struct GoUp {
        bool operator==(GoUp const&) const = default;
    };
    struct Reload {
        bool operator==(Reload const&) const = default;
    };
    // Shows a folder (a place, a favourite, a typed path).
    struct OpenFolder {
        std::filesystem::path path;
        bool operator==(OpenFolder const&) const = default;
    };
    // Opens a path as a double click on its entry does: a folder or an archive
    // location is shown, a file goes to the desktop's opener.
    struct OpenEntry {
        std::filesystem::path path;
        bool is_folder { false };
        bool operator==(OpenEntry const&) const = default;
    };
    // Opens the primary selected entry.
    struct OpenPrimary {
        bool operator==(OpenPrimary const&) const = default;
    };

    // How the folder is shown.
    struct SetViewMode {
        model::ViewMode mode { model::ViewMode::List };
        bool operator==(SetViewMode const&) const = default;
    };
    struct SetSortKey {
        model::SortKey key { model::SortKey::Name };
        bool operator==(SetSortKey const&) const = default;
    };
    struct SetSortOrder {
        bool descending { false };
        bool operator==(SetSortOrder const&) const = default;
    };
    // Zooms by `step` levels from the current one.
    struct ZoomBy {
        int step { 0 };
        bool operator==(ZoomBy const&) const = default;
    };
    struct ResetZoom {
        bool operator==(ResetZoom const&) const = default;
    };
    struct ToggleHidden {
        bool operator==(ToggleHidden const&) const = default;
    };
    struct ShowShortcuts {
        bool operator==(ShowShortcuts const&) const = default;
    };
    // Lists what the last operation could not do, with each reason.
    struct ShowFailureDetails {
        bool operator==(ShowFailureDetails const&) const = default;
    };
    // Menus that lead to other menus.
    struct OpenSortMenu {
        bool operator==(OpenSortMenu const&) const = default;
    };
    struct OpenNewFileMenu {
        bool operator==(OpenNewFileMenu const&) const = default;
    };

    // The selection.
    struct SelectAll {
        bool operator==(SelectAll const&) const = default;
    };
    struct ClearSelection {
        bool operator==(ClearSelection const&) const = default;
    };
    // A primary click on an entry, selecting as its modifiers say.
    struct ClickEntry {
        std::size_t index { 0 };
        ui::ClickSelect mode { ui::ClickSelect::Replace };
        bool operator==(ClickEntry const&) const = default;
    };
    // Only this entry, brought into view (the grid's arrow keys).
    struct SelectOnly {
        std::size_t index { 0 };
        bool operator==(SelectOnly const&) const = default;
    };

    // File operations on the selection or in the current folder.
    struct Copy {
        bool operator==(Copy const&) const = default;
    };
    struct Cut {
        bool operator==(Cut const&) const = default;
    };
    struct Paste {
        bool operator==(Paste const&) const = default;
    };
    // Moves the selection to Trash; inside the Trash it asks for permanent
    // deletion instead.
    struct MoveToTrash {
        bool operator==(MoveToTrash const&) const = default;
    };
    // Asks to delete the selection (inside the Trash) permanently.
    struct DeletePermanently {
        bool operator==(DeletePermanently const&) const = default;
    };
    struct Restore {
        bool operator==(Restore const&) const = default;
    };
    struct UndoTrash {
        bool operator==(UndoTrash const&) const = default;
    };
    struct RequestEmptyTrash {
        bool operator==(RequestEmptyTrash const&) const = default;
    };
    // Without a name the folder takes the default one; a blank name fails.
    struct NewFolder {
        std::optional<std::string> name;
        bool operator==(NewFolder const&) const = default;
    };
    struct NewFromTemplate {
        std::filesystem::path template_path;
        bool operator==(NewFromTemplate const&) const = default;
    };
    struct BeginRename {
        bool operator==(BeginRename const&) const = default;
    };
    struct CommitRename {
        std::string text;
        bool operator==(CommitRename const&) const = default;
    };
    struct CancelRename {
        bool operator==(CancelRename const&) const = default;
    };
    // Renames a listed entry directly, without the inline editor.
    struct RenameEntry {
        std::filesystem::path path;
        std::string text;
        bool operator==(RenameEntry const&) const = default;
    };
    struct ExtractSelected {
        bool operator==(ExtractSelected const&) const = default;
    };
    // Extracts the archive being browsed next to it.
    struct ExtractBrowsed {
        bool operator==(ExtractBrowsed const&) const = default;
    };
    struct Compress {
        bool operator==(Compress const&) const = default;
    };
    struct Properties {
        bool operator==(Properties const&) const = default;
    };
    struct OpenTerminal {
        bool operator==(OpenTerminal const&) const = default;
    };

    // Version history and conflicts of the selected file.
    struct ShowHistory {
        // The version the view opens on; nothing opens on the newest.
        std::optional<collab::Uuid> version;
        bool operator==(ShowHistory const&) const = default;
    };
    struct ResolveConflict {
        collab::Uuid conflict_id;
        collab::ConflictStrategy strategy { collab::ConflictStrategy::KeepCurrent };
        collab::Uuid version_id;
        bool operator==(ResolveConflict const&) const = default;
    };
    struct ReviewMerge {
        collab::Uuid conflict_id;
        bool operator==(ReviewMerge const&) const = default;
    };
    // The start of a drag of entries: only refused or let through.
    struct StartDrag {
        bool operator==(StartDrag const&) const = default;
    };
    struct DropOnFolder {
        std::vector<std::filesystem::path> paths;
        std::filesystem::path target;
        bool operator==(DropOnFolder const&) const = default;
    };

    // Availability of workspace items, over the selection.
    struct KeepOffline {
        bool operator==(KeepOffline const&) const = default;
    };
    struct UseAutomaticStorage {
        bool operator==(UseAutomaticStorage const&) const = default;
    };
    struct RetryTransfers {
        bool operator==(RetryTransfers const&) const = default;
    };
    struct FreeLocalSpace {
        bool operator==(FreeLocalSpace const&) const = default;
    };
    // The availability sheet of the primary selected entry.
    struct ShowAvailability {
        bool operator==(ShowAvailability const&) const = default;
    };
    // Sharing the selected collaborative file.
    struct Share {
        sharing::ShareChange change;
        bool operator==(Share const&) const = default;
    };
    struct OpenSharingSheet {
        bool operator==(OpenSharingSheet const&) const = default;
    };

    // Favourites.
    struct AddFavourite {
        std::filesystem::path path;
        bool operator==(AddFavourite const&) const = default;
    };
    struct RemoveFavourite {
        std::filesystem::path path;
        bool operator==(RemoveFavourite const&) const = default;
    };
    struct MoveFavourite {
        std::size_t from { 0 };
        std::size_t to { 0 };
        bool operator==(MoveFavourite const&) const = default;
    };
    // A remote account's details or sign-in guidance: [operation, account id].
    struct ShowRemoteAccount {
        std::vector<std::string> parts;
        bool operator==(ShowRemoteAccount const&) const = default;
    };
    // A remote operation, [operation, account id, …], run as the effect of
    // the invocation `invocation`.
    struct StartRemoteOperation {
        std::vector<std::string> arguments;
        ui::InvocationId invocation {};
        bool operator==(StartRemoteOperation const&) const = default;
    };

    // Nearby Send (nearby.h). Devices, transfers and destinations by their ids.
    using NearbyId = std::array<std::uint8_t, 16>;
    // Opens the device picker for the one selected entry.
    struct OpenNearbyPicker {
        bool operator==(OpenNearbyPicker const&) const = default;
    };
    struct NearbySend {
        std::filesystem::path item;
        NearbyId device {};
        bool operator==(NearbySend const&) const = default;
    };
    // Accepts the offer into the destination, or declines it without one.
    struct NearbyDecide {
        NearbyId transfer {};
        std::optional<NearbyId> destination;
        bool remember { false };
        bool operator==(NearbyDecide const&) const = default;
    };
    struct NearbyRetry {
        NearbyId transfer {};
        bool operator==(NearbyRetry const&) const = default;
    };
    struct NearbyCancel {
        NearbyId transfer {};
        bool operator==(NearbyCancel const&) const = default;
    };

}

using Command = std::variant<cmd::GoBack, cmd::GoForward, cmd::GoUp, cmd::Reload, cmd::OpenFolder, cmd::OpenEntry,
    cmd::OpenPrimary, cmd::SetViewMode, cmd::SetSortKey, cmd::SetSortOrder, cmd::ZoomBy, cmd::ResetZoom,
    cmd::ToggleHidden, cmd::ShowShortcuts, cmd::ShowFailureDetails, cmd::OpenSortMenu, cmd::OpenNewFileMenu,
    cmd::SelectAll, cmd::ClearSelection, cmd::ClickEntry, cmd::SelectOnly, cmd::Copy, cmd::Cut, cmd::Paste,
    cmd::MoveToTrash, cmd::DeletePermanently, cmd::Restore, cmd::UndoTrash, cmd::RequestEmptyTrash, cmd::NewFolder,
    cmd::NewFromTemplate, cmd::BeginRename, cmd::CommitRename, cmd::CancelRename, cmd::RenameEntry,
    cmd::ExtractSelected, cmd::ExtractBrowsed, cmd::Compress, cmd::Properties, cmd::OpenTerminal, cmd::ShowHistory,
    cmd::ResolveConflict, cmd::ReviewMerge, cmd::StartDrag, cmd::DropOnFolder, cmd::KeepOffline,
    cmd::UseAutomaticStorage, cmd::RetryTransfers, cmd::FreeLocalSpace, cmd::ShowAvailability, cmd::AddFavourite,
    cmd::RemoveFavourite, cmd::MoveFavourite, cmd::Share, cmd::OpenSharingSheet, cmd::ShowRemoteAccount,
    cmd::StartRemoteOperation, cmd::OpenNearbyPicker, cmd::NearbySend, cmd::NearbyDecide, cmd::NearbyRetry,
    cmd::NearbyCancel>;

// A menu the explorer opens after a command, next to the one it came from.
enum class FollowUp : std::uint8_t {
    None,
    SortMenu,
    NewFileMenu,
    NearbyPicker,
};

// What running a command came to. `result` is a failure for a refusal (a
// read-only location, a command not available here) and for an operation
// that failed; its text is also what an invoker from outside reads. The
// notice is already on the status line when apply() answers.
struct CommandOutcome {
    base::Result<void> result {};
    bool reloaded { false };
    std::optional<std::string> notice;
    FollowUp follow_up { FollowUp::None };
};

// Runs the command on the state: checks the table's archive refusal and
// availability rule first, then its handler.
[[nodiscard]] CommandOutcome apply(ExplorerState& state, Command const& command);

}
