#pragma once

// Reading one local folder into entries, and filtering the result.

#include "base/result.h"
#include "model/entry.h"
#include "model/folder_digest.h"

#include <filesystem>
#include <span>
#include <stop_token>
#include <vector>

namespace files::model {

enum class WorkspaceMetadata : std::uint8_t { Read, Skip };

// The folder's items in enumeration order ("." and ".." never appear). Fails
// only when the folder cannot be opened, with the OS error text and errno.
// An item whose status cannot be read is kept as a file of size 0 with no
// time. With WorkspaceMetadata::Read the seven workspace fields are read from
// each item's attributes; an undecodable attribute leaves its field absent.
[[nodiscard]] base::Result<std::vector<Entry>> list_directory(
    std::filesystem::path const& folder, WorkspaceMetadata metadata);

// A folder's entries together with the digest of what was read, so a later
// re-read can tell whether anything changed without listing again.
struct FolderListing {
    std::vector<Entry> entries;
    FolderDigest digest;
};

// list_directory with the digest (of every item, hidden ones too). Stops
// with ECANCELED soon after `stop` is requested.
[[nodiscard]] base::Result<FolderListing> read_directory(
    std::filesystem::path const& folder, WorkspaceMetadata metadata, std::stop_token stop = {});

// Reads the folder's items and their status only, as a listing would, and
// digests them without keeping any. Fails when the folder cannot be opened,
// and with ECANCELED when `stop` is requested.
[[nodiscard]] base::Result<FolderDigest> folder_digest(std::filesystem::path const& folder, std::stop_token stop = {});

// True when `path` equals one of the roots or lies beneath one, compared
// component by component.
bool is_inside_roots(std::filesystem::path const& path, std::span<std::filesystem::path const> roots);

// list_directory with workspace metadata read exactly when the folder is
// inside one of `workspace_roots` (the explorer hands in the roots it has
// resolved).
[[nodiscard]] base::Result<std::vector<Entry>> list_location(
    std::filesystem::path const& folder, std::span<std::filesystem::path const> workspace_roots);

// list_location with the digest, stopping as read_directory does.
[[nodiscard]] base::Result<FolderListing> read_location(std::filesystem::path const& folder,
    std::span<std::filesystem::path const> workspace_roots, std::stop_token stop = {});

// Removes, in place and keeping order, every entry whose name begins with a
// full stop.
void hide_dot_entries(std::vector<Entry>& entries);

}
