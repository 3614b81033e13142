/*
 * Turns a key press into an explorer command by searching a fixed table in order. A row matches
 * either a named key or typed text, and then its modifier chord; the first row that matches builds
 * its command through the function pointer it holds. key_bindings hands out the same table
 * unchanged.
 */
#include "app/key_map.h"

#include <array>

namespace files::app {

namespace {

    using ui::Key;

    // Lets each row hold a plain function pointer while still passing fixed arguments:
    // make<cmd::ZoomBy, 1> returns cmd::ZoomBy { 1 }, and make<cmd::GoBack> returns an empty
    // cmd::GoBack.
    template<typename T, auto... Arguments> Command make() { return T { Arguments... }; }

    // clang-format off
    constexpr std::array bindings {
        KeyBinding { Key::Left, "", Chord::Alt, make<cmd::GoBack> },
        KeyBinding { Key::Right, "", Chord::Alt, make<cmd::GoForward> },
        KeyBinding { Key::Up, "", Chord::Alt, make<cmd::GoUp> },
        KeyBinding { Key::Enter, "", Chord::Any, make<cmd::OpenPrimary> },
        KeyBinding { Key::Backspace, "", Chord::Any, make<cmd::GoUp> },
        KeyBinding { Key::Delete, "", Chord::Any, make<cmd::MoveToTrash> },
        KeyBinding { Key::Escape, "", Chord::Any, make<cmd::ClearSelection> },
        KeyBinding { Key::F1, "", Chord::Any, make<cmd::ShowShortcuts> },
        KeyBinding { std::nullopt, "?", Chord::Any, make<cmd::ShowShortcuts> },
        KeyBinding { Key::F5, "", Chord::Any, make<cmd::Reload> },
        KeyBinding { Key::F2, "", Chord::Any, make<cmd::BeginRename> },
        KeyBinding { std::nullopt, "n", Chord::PrimaryShift, make<cmd::NewFolder> },
        KeyBinding { std::nullopt, "d", Chord::PrimaryShift, make<cmd::ShowFailureDetails> },
        KeyBinding { std::nullopt, "a", Chord::Primary, make<cmd::SelectAll> },
        KeyBinding { std::nullopt, "c", Chord::Primary, make<cmd::Copy> },
        KeyBinding { std::nullopt, "x", Chord::Primary, make<cmd::Cut> },
        KeyBinding { std::nullopt, "v", Chord::Primary, make<cmd::Paste> },
        KeyBinding { std::nullopt, "z", Chord::Primary, make<cmd::UndoTrash> },
        KeyBinding { std::nullopt, "h", Chord::Primary, make<cmd::ToggleHidden> },
        KeyBinding { std::nullopt, "0", Chord::Primary, make<cmd::ResetZoom> },
        KeyBinding { std::nullopt, "+", Chord::Primary, make<cmd::ZoomBy, 1> },
        KeyBinding { std::nullopt, "=", Chord::Primary, make<cmd::ZoomBy, 1> },
        KeyBinding { std::nullopt, "-", Chord::Primary, make<cmd::ZoomBy, -1> },
        KeyBinding { std::nullopt, "_", Chord::Primary, make<cmd::ZoomBy, -1> },
    };
    // clang-format on

    bool chord_matches(Chord chord, ui::Modifiers const& modifiers)
    {
        switch (chord) {
        case Chord::Any:
            return true;
        case Chord::Alt:
            // Alt must be held without the primary modifier or Shift, so Alt+Shift+Left runs
            // nothing from the table.
            return modifiers.alt && !modifiers.primary() && !modifiers.shift;
        case Chord::Primary:
            // Shift is not checked here, so a row such as primary with "+" still matches when
            // Shift was needed to type the plus sign.
            return modifiers.primary();
        case Chord::PrimaryShift:
            return modifiers.primary() && modifiers.shift;
        }
        // Reached only for a value outside the listed chords.
        return false;
    }

    bool text_matches(std::string_view wanted, std::string const& typed)
    {
        // A single lowercase letter also accepts its uppercase form: the "n" row matches typed
        // "N", which Shift produces alongside primary. Only typed text of exactly one character
        // can match.
        if (wanted.size() == 1 && wanted[0] >= 'a' && wanted[0] <= 'z')
            return typed.size() == 1 && (typed[0] == wanted[0] || typed[0] == wanted[0] - 'a' + 'A');
        // Any other text, such as "?" or "_", must equal the typed text exactly.
        return typed == wanted;
    }

}

std::span<KeyBinding const> key_bindings() { return bindings; }

std::optional<Command> key_command(ui::KeyPressed const& key)
{
    for (auto const& binding : bindings) {
        // Rows with a key ignore the typed text, and rows without one look at the text only.
        bool const matches = binding.key ? key.is(*binding.key) : text_matches(binding.text, key.text);
        // The first row whose key and chord both match wins, so table order settles any overlap.
        if (matches && chord_matches(binding.chord, key.modifiers))
            return binding.make();
    }
    return std::nullopt;
}

}
