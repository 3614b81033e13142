#pragma once

// Creating and renaming items in a local folder: the check of a typed name,
// the choice of a free name for a new item, New Folder and rename. Failures
// carry the text the user reads: a message resolved through `resolve`, or the
// OS error text.

#include "base/result.h"
#include "base/white_space.h"
#include "fileops/transfer_message.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace files::fileops {

enum class ItemKind : std::uint8_t { File, Folder };

// Names are trimmed of Unicode white space by the one rule in base.
using base::trim_white_space;

// The typed text trimmed of Unicode white space at both ends. Fails with
// files-name-empty when nothing is left, and with files-name-slash when it
// holds "/" or is not one normal path component ("." or ".."), and with
// files-name-nul when it holds a NUL character, and with files-name-bidi when
// it holds a character that would reorder how the name reads (base/bidi_controls.h).
// Where the part of a name that a rename starts with selected ends, in bytes:
// the stem of a file ("Budget" of "Budget.ods", "archive" of
// "archive.tar.gz"), the whole name of a folder, of a dot-file without a
// further extension (".profile") and of a name without one.
std::size_t rename_stem_length(std::string_view name, ItemKind kind);

[[nodiscard]] base::Result<std::string> validate_name(std::string_view typed, MessageResolver const& resolve);

// The first path among folder/name and the numbered "stem n.extension" names
// at which nothing exists. Fails with files-destination-inspect-failed when a
// candidate cannot be inspected and files-destination-names-exhausted when
// every name is taken.
[[nodiscard]] base::Result<std::filesystem::path> unique_child_path(
    std::filesystem::path const& folder, std::string const& name, MessageResolver const& resolve);

// Creates a folder (mode 0777 before the umask, parents not created) under
// the first free name for the typed one and returns its path. A blank name
// fails with files-folder-name-empty.
[[nodiscard]] base::Result<std::filesystem::path> create_folder(
    std::filesystem::path const& folder, std::string_view typed, MessageResolver const& resolve);

// Renames an item within its folder and returns its new path. Never replaces
// another item: an occupied name fails with files-name-exists, unless the
// target is the item itself under another spelling (a change of letter case
// on a file system that ignores case).
[[nodiscard]] base::Result<std::filesystem::path> rename_item(
    std::filesystem::path const& path, std::string_view typed, MessageResolver const& resolve);

}
