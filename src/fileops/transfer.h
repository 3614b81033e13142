#pragma once

// Copies and moves one item into a destination folder without ever
// overwriting: the item gets the first free name among its own and the
// numbered "stem n.extension" names. A copy is built in a private staging
// folder and published by one rename, so a partial tree is never visible
// under its final name. A move is one rename when the file system allows it;
// otherwise the source is copied and the copy published, and only then is
// the source set aside and removed. If it cannot be set aside, the copy is
// taken back and the source stays as it was.

#include "base/result.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer_message.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace files::fileops {

enum class TransferMode {
    Copy,
    Move,
};

inline constexpr std::string_view into_itself_text = "cannot copy or move a folder into itself";
inline constexpr std::string_view already_in_folder_text = "the item is already in this folder";
inline constexpr std::string_view staging_retained_text = "; private staging retained at ";
inline constexpr std::string_view copy_kept_text = "; the copy was kept at ";
inline constexpr std::string_view quarantine_retained_text = "; partial source quarantine retained at ";

// Why a transfer failed, and where it kept the item's data when it had to
// leave it somewhere of its own: a private staging folder it could not
// remove, a published copy it could not take back, or a quarantined source
// it could not delete. The text names that place as well, after one of the
// texts above, for those who only read text. It is an Error, so whoever only
// needs the text reads it as one.
class TransferError : public base::Error {
public:
    // A failure that kept nothing anywhere. Implicit, so that the steps'
    // errors pass up through TRY unchanged.
    TransferError(base::Error error)
        : base::Error(std::move(error))
    {
    }
    TransferError(base::Error error, std::filesystem::path retained)
        : base::Error(std::move(error))
        , m_retained(std::move(retained))
    {
    }

    std::optional<std::filesystem::path> const& retained() const { return m_retained; }

private:
    std::optional<std::filesystem::path> m_retained;
};

template<typename T> using TransferResult = std::expected<T, TransferError>;

// Transfers `source` into `destination_folder` and returns the new item's
// path. The failure text is the one the user reads: a fixed English text, a
// message resolved through `resolve`, or the OS error text, with any private
// folder left behind named in it and given as the error's retained path.
[[nodiscard]] TransferResult<std::filesystem::path> transfer_item(std::filesystem::path const& source,
    std::filesystem::path const& destination_folder, TransferMode mode, MessageResolver const& resolve);

// Renames `from` into `folder` under the first free name among `name` and its
// numbered forms, never replacing anything, and returns the new path. Fails
// with the OS text, files-destination-inspect-failed or
// files-destination-names-exhausted.
[[nodiscard]] base::Result<std::filesystem::path> rename_to_free_name(std::filesystem::path const& from,
    std::filesystem::path const& folder, DestinationName const& name, MessageResolver const& resolve);

[[nodiscard]] TransferResult<std::filesystem::path> copy_item(std::filesystem::path const& source,
    std::filesystem::path const& destination_folder, MessageResolver const& resolve);

[[nodiscard]] TransferResult<std::filesystem::path> move_item(std::filesystem::path const& source,
    std::filesystem::path const& destination_folder, MessageResolver const& resolve);

}
