#pragma once

// The command table: for each command its action name, the way it is
// published, the invocation kind it declares, whether an archive location
// refuses it, and when it is available. Invocations from outside are decoded
// through it, the published resources are checked against it, and apply()
// reads the archive refusal from it.

#include "app/command.h"
#include "ui/actions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace files::app {

// How a command is reached from outside.
enum class Surface : std::uint8_t {
    // The payload string of files.folder-command.
    FolderCommand,
    // The first element of files.entry-command's payload.
    EntryCommand,
    // An action id of its own.
    Action,
    // Only from keys, menus, drops and the children.
    Internal,
};

// When an invocation from outside may run the command.
enum class Availability : std::uint8_t {
    Always,
    // The current location is a folder that exists.
    CurrentFolder,
    // The current folder is the Trash.
    InTrash,
    // The entry is in the Trash; elsewhere no command of that name applies.
    TrashEntry,
    // The current folder is not the Trash.
    OutsideTrash,
    ClipboardFilled,
    // The last operation left failures to show.
    FailuresRemembered,
    // The entry is an archive the explorer can extract.
    ArchiveEntry,
    // The entry has an availability record; elsewhere no command of that
    // name applies.
    AvailabilityEntry,
};

struct CommandRow {
    std::string_view name;
    Surface surface;
    ui::InvocationKind kind;
    bool refused_in_archive;
    Availability availability;
    // The command, with any arguments the invocation supplies left empty.
    Command (*make)();
};

std::span<CommandRow const> command_table();

// The row of a published name on a surface; nothing for an unknown name.
CommandRow const* find_command(Surface surface, std::string_view name);

// The row of a command's alternative (its first row when several names make
// the same alternative with different arguments).
CommandRow const& row_of(Command const& command);

// Entry commands the explorer publishes no handler for: their kinds are
// checked, and then they are not handled.
std::optional<ui::InvocationKind> planned_entry_command_kind(std::string_view name);

}
