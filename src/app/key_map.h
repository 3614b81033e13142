#pragma once

// The explorer's keyboard shortcuts that run commands. Keys that move focus,
// move the selection, type ahead or open a menu at the keyboard stay with
// the widget; every other shortcut is a row here.

#include "app/command.h"
#include "ui/events.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace files::app {

enum class Chord : std::uint8_t {
    // With or without modifiers.
    Any,
    // Alt alone.
    Alt,
    // The primary modifier, with or without Shift.
    Primary,
    // The primary modifier and Shift.
    PrimaryShift,
};

struct KeyBinding {
    // The key, or else the typed text (a letter matches in either case).
    std::optional<ui::Key> key;
    std::string_view text;
    Chord chord;
    Command (*make)();
};

std::span<KeyBinding const> key_bindings();

// The command of the first binding the key matches.
std::optional<Command> key_command(ui::KeyPressed const& key);

}
