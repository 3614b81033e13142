/*
 * Holds one constant table of commands. Each row gives a name on a surface, the invocation kind, a
 * boolean flag, the availability rule and a factory that builds the matching Command alternative.
 * find_command goes from a surface and name to a row. row_of goes the other way, from a built
 * Command to its row, through an index made once from the factories. planned_entry_command_kind
 * answers from a list that is empty, so it always returns nullopt.
 */
#include "app/command_table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace files::app {

namespace {

    using enum Surface;
    using enum Availability;
    using ui::InvocationKind;
    // Short aliases keep each row on one line.
    constexpr auto Nav = InvocationKind::Navigation;
    constexpr auto Eff = InvocationKind::Effect;
    // These name the row's boolean field by value, so refused is true and allowed is false, and
    // each row reads as a word rather than a bare bool.
    constexpr bool refused = true;
    constexpr bool allowed = false;

    // Builds alternative T by brace-initialising it with the template arguments. For example,
    // make<cmd::ZoomBy, -1> yields ZoomBy{-1} and make<cmd::GoUp> yields GoUp{}. Each
    // instantiation is an ordinary function with no arguments, so a row can keep it as its
    // factory.
    template<typename T, auto... Arguments> Command make() { return T { Arguments... }; }

    // clang-format off
    constexpr std::array rows {
        // Folder commands.
        CommandRow { "up", FolderCommand, Nav, allowed, Always, make<cmd::GoUp> },
        CommandRow { "back", FolderCommand, Nav, allowed, Always, make<cmd::GoBack> },
        CommandRow { "forward", FolderCommand, Nav, allowed, Always, make<cmd::GoForward> },
        CommandRow { "terminal", FolderCommand, Eff, refused, Always, make<cmd::OpenTerminal> },
        CommandRow { "hidden", FolderCommand, Nav, allowed, Always, make<cmd::ToggleHidden> },
        CommandRow { "list", FolderCommand, Nav, allowed, Always, make<cmd::SetViewMode, model::ViewMode::List> },
        CommandRow { "grid", FolderCommand, Nav, allowed, Always, make<cmd::SetViewMode, model::ViewMode::Grid> },
        CommandRow { "sort-name", FolderCommand, Nav, allowed, Always, make<cmd::SetSortKey, model::SortKey::Name> },
        CommandRow { "sort-size", FolderCommand, Nav, allowed, Always, make<cmd::SetSortKey, model::SortKey::Size> },
        CommandRow { "sort-type", FolderCommand, Nav, allowed, Always, make<cmd::SetSortKey, model::SortKey::Type> },
        CommandRow { "sort-modified", FolderCommand, Nav, allowed, Always,
            make<cmd::SetSortKey, model::SortKey::Modified> },
        CommandRow { "sort-ascending", FolderCommand, Nav, allowed, Always, make<cmd::SetSortOrder, false> },
        CommandRow { "sort-descending", FolderCommand, Nav, allowed, Always, make<cmd::SetSortOrder, true> },
        CommandRow { "zoom-in", FolderCommand, Nav, allowed, Always, make<cmd::ZoomBy, 1> },
        CommandRow { "zoom-out", FolderCommand, Nav, allowed, Always, make<cmd::ZoomBy, -1> },
        CommandRow { "shortcuts", FolderCommand, Nav, allowed, Always, make<cmd::ShowShortcuts> },
        CommandRow { "failure-details", FolderCommand, Nav, allowed, FailuresRemembered,
            make<cmd::ShowFailureDetails> },
        CommandRow { "add-favorite", FolderCommand, Eff, allowed, CurrentFolder, make<cmd::AddFavourite> },
        CommandRow { "remove-favorite", FolderCommand, Eff, allowed, CurrentFolder, make<cmd::RemoveFavourite> },
        CommandRow { "undo-trash", FolderCommand, Eff, allowed, Always, make<cmd::UndoTrash> },
        CommandRow { "empty-trash", FolderCommand, Eff, allowed, InTrash, make<cmd::RequestEmptyTrash> },
        // Entry commands: the entry becomes the only selected one first.
        CommandRow { "restore", EntryCommand, Eff, allowed, TrashEntry, make<cmd::Restore> },
        CommandRow { "purge", EntryCommand, Eff, allowed, TrashEntry, make<cmd::DeletePermanently> },
        CommandRow { "properties", EntryCommand, Nav, allowed, Always, make<cmd::Properties> },
        CommandRow { "copy", EntryCommand, Eff, refused, Always, make<cmd::Copy> },
        CommandRow { "cut", EntryCommand, Eff, refused, Always, make<cmd::Cut> },
        CommandRow { "trash", EntryCommand, Eff, refused, OutsideTrash, make<cmd::MoveToTrash> },
        CommandRow { "compress", EntryCommand, Eff, refused, Always, make<cmd::Compress> },
        CommandRow { "extract", EntryCommand, Eff, refused, ArchiveEntry, make<cmd::ExtractSelected> },
        CommandRow { "availability", EntryCommand, Nav, allowed, AvailabilityEntry, make<cmd::ShowAvailability> },
        CommandRow { "keep-offline", EntryCommand, Eff, refused, AvailabilityEntry, make<cmd::KeepOffline> },
        CommandRow { "automatic-storage", EntryCommand, Eff, refused, AvailabilityEntry,
            make<cmd::UseAutomaticStorage> },
        CommandRow { "free-local-space", EntryCommand, Eff, refused, AvailabilityEntry, make<cmd::FreeLocalSpace> },
        CommandRow { "retry-transfer", EntryCommand, Eff, refused, AvailabilityEntry, make<cmd::RetryTransfers> },
        CommandRow { "sharing", EntryCommand, Nav, allowed, Always, make<cmd::OpenSharingSheet> },
        CommandRow { "send-nearby", EntryCommand, Nav, allowed, Always, make<cmd::OpenNearbyPicker> },
        CommandRow { "history", EntryCommand, Nav, allowed, Always, make<cmd::ShowHistory> },
        // Action ids of their own.
        CommandRow { "files.refresh", Action, Eff, allowed, Always, make<cmd::Reload> },
        CommandRow { "files.paste", Action, Eff, refused, ClipboardFilled, make<cmd::Paste> },
        CommandRow { "files.new-folder", Action, Eff, refused, Always, make<cmd::NewFolder> },
        CommandRow { "files.new-from-template", Action, Eff, refused, Always, make<cmd::NewFromTemplate> },
        CommandRow { "files.rename", Action, Eff, refused, Always, make<cmd::RenameEntry> },
        CommandRow { "files.open", Action, Nav, allowed, Always, make<cmd::OpenEntry> },
        CommandRow { "files.share-link", Action, Eff, refused, Always, make<cmd::Share> },
        CommandRow { "files.remote-account", Action, Nav, allowed, Always, make<cmd::ShowRemoteAccount> },
        CommandRow { "files.remote-dav", Action, Eff, allowed, Always, make<cmd::StartRemoteOperation> },
        CommandRow { "files.nearby-send", Action, Eff, allowed, Always, make<cmd::NearbySend> },
        CommandRow { "files.nearby-decide", Action, Eff, allowed, Always, make<cmd::NearbyDecide> },
        CommandRow { "files.nearby-retry", Action, Eff, allowed, Always, make<cmd::NearbyRetry> },
        CommandRow { "files.nearby-cancel", Action, Eff, allowed, Always, make<cmd::NearbyCancel> },
        // Reached from keys, menus, drops and the children only.
        CommandRow { "open-folder", Internal, Nav, allowed, Always, make<cmd::OpenFolder> },
        CommandRow { "open-primary", Internal, Nav, allowed, Always, make<cmd::OpenPrimary> },
        CommandRow { "reset-zoom", Internal, Nav, allowed, Always, make<cmd::ResetZoom> },
        CommandRow { "sort-menu", Internal, Nav, allowed, Always, make<cmd::OpenSortMenu> },
        CommandRow { "new-file-menu", Internal, Nav, allowed, Always, make<cmd::OpenNewFileMenu> },
        CommandRow { "select-all", Internal, Nav, allowed, Always, make<cmd::SelectAll> },
        CommandRow { "clear-selection", Internal, Nav, allowed, Always, make<cmd::ClearSelection> },
        CommandRow { "click-entry", Internal, Nav, allowed, Always, make<cmd::ClickEntry> },
        CommandRow { "select-only", Internal, Nav, allowed, Always, make<cmd::SelectOnly> },
        CommandRow { "begin-rename", Internal, Eff, refused, Always, make<cmd::BeginRename> },
        CommandRow { "commit-rename", Internal, Eff, refused, Always, make<cmd::CommitRename> },
        CommandRow { "cancel-rename", Internal, Nav, allowed, Always, make<cmd::CancelRename> },
        CommandRow { "extract-browsed", Internal, Eff, allowed, Always, make<cmd::ExtractBrowsed> },
        CommandRow { "start-drag", Internal, Eff, refused, Always, make<cmd::StartDrag> },
        CommandRow { "drop-on-folder", Internal, Eff, refused, Always, make<cmd::DropOnFolder> },
        CommandRow { "move-favourite", Internal, Eff, allowed, Always, make<cmd::MoveFavourite> },
        CommandRow { "resolve-conflict", Internal, Eff, allowed, Always, make<cmd::ResolveConflict> },
        CommandRow { "review-merge", Internal, Nav, allowed, Always, make<cmd::ReviewMerge> },
    };
    // clang-format on

    constexpr std::array<std::pair<std::string_view, InvocationKind>, 0> planned_entry_commands { {} };

    // The first row of each alternative, by the alternative's index.
    std::array<CommandRow const*, std::variant_size_v<Command>> const& rows_by_alternative()
    {
        // Built once, on the first call, as a function-local static, and shared by every later
        // row_of.
        static auto const table = [] {
            std::array<CommandRow const*, std::variant_size_v<Command>> by_index {};
            for (auto const& row : rows) {
                // A command is built only to read its variant index, which picks the slot.
                auto& slot = by_index[row.make().index()];
                // Only the first row for an alternative fills its slot. The list and grid rows
                // both build SetViewMode, so the slot points at list; likewise sort-name,
                // sort-ascending and zoom-in win their groups. Alternatives with no row keep a
                // null slot.
                if (!slot)
                    slot = &row;
            }
            return by_index;
        }();
        return table;
    }

}

// The span views the constexpr array, which has static storage, so it stays valid for the
// program's lifetime.
std::span<CommandRow const> command_table() { return rows; }

CommandRow const* find_command(Surface surface, std::string_view name)
{
    // A linear search that needs both surface and name to match. The same name on two surfaces
    // gives two distinct rows, and the first match wins.
    auto found
        = std::ranges::find_if(rows, [&](CommandRow const& row) { return row.surface == surface && row.name == name; });
    // nullptr when no row matches.
    return found == rows.end() ? nullptr : &*found;
}

// Indexes the slots by the command's variant index and dereferences the slot without a check. The
// row returned is the first that builds that alternative, so a SetViewMode holding Grid still maps
// to the list row.
CommandRow const& row_of(Command const& command)
{
    // Every alternative has a row; the command table test holds this.
    return *rows_by_alternative()[command.index()];
}

std::optional<ui::InvocationKind> planned_entry_command_kind(std::string_view name)
{
    // The list has zero elements, so the loop never runs and the function always returns nullopt.
    for (auto const& [planned, kind] : planned_entry_commands) {
        if (planned == name)
            return kind;
    }
    return std::nullopt;
}

}
