#include "fileops/transfer.h"

#include "fileops/copy_tree.h"
#include "fileops/detail/transfer_steps.h"
#include "fileops/name_allocation.h"
#include "fileops/staging.h"
#include "fileops/transfer_primitives.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include <spdlog/spdlog.h>
#include <sys/stat.h>

namespace files::fileops {

namespace {

    namespace fs = std::filesystem;

    // What one transfer works with, computed once from its arguments.
    struct Transfer {
        fs::path const& source;
        fs::path const& destination;
        TransferMode mode;
        MessageResolver const& resolve;
        DestinationName name;
    };

    base::Result<fs::path> canonical_path(fs::path const& path)
    {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        if (!resolved)
            return base::fail_last_errno();
        return fs::path(resolved.get());
    }

    base::Result<void> refuse_folder_into_itself(fs::path const& source, fs::path const& destination)
    {
        auto canonical_source = TRY(canonical_path(source));
        auto canonical_destination = TRY(canonical_path(destination));
        if (is_within(canonical_destination, canonical_source))
            return base::fail(std::string(into_itself_text));
        return {};
    }

    bool already_in_folder(fs::path const& source, fs::path const& destination)
    {
        auto parent = parent_folder(source);
        if (!parent)
            return false;
        auto canonical_parent = canonical_path(*parent);
        auto canonical_destination = canonical_path(destination);
        return canonical_parent && canonical_destination && *canonical_parent == *canonical_destination;
    }

    std::unexpected<base::Error> names_exhausted(Transfer const& transfer)
    {
        return base::fail(transfer.resolve(Message { "files-destination-names-exhausted",
            { { "name", transfer.name.name }, { "path", path_text(transfer.destination) } } }));
    }

    // A move that needs no copy: one rename to the first free name. An empty
    // result means the rename is not possible here and the caller copies. When
    // every name is taken the move fails at once: copying, deleting the source
    // and then restoring it from the copy would only cost the source its times,
    // owner and extended attributes.
    base::Result<std::optional<fs::path>> move_by_rename(Transfer const& transfer)
    {
        for (int attempt = 1; attempt <= max_name_attempts; ++attempt) {
            auto candidate = transfer.destination / candidate_name(transfer.name, attempt);
            if (!TRY(destination_available(candidate, transfer.resolve)))
                continue;
            auto renamed = rename_no_replace(transfer.source, candidate);
            if (renamed)
                return candidate;
            if (!renamed.error().is_errno(EEXIST))
                return std::optional<fs::path> {};
        }
        return names_exhausted(transfer);
    }

    // Publishes the staged payload under the first free name.
    base::Result<fs::path> place(Transfer const& transfer, TransferStaging const& staging)
    {
        return rename_to_free_name(staging.payload(), transfer.destination, transfer.name, transfer.resolve);
    }

    // The failure `error`, extended with the place where the item's data
    // stays because `why` kept it from being cleared away.
    TransferError kept_at(
        base::Error const& error, std::string_view retained_text, fs::path const& place, base::Error const& why)
    {
        return TransferError(
            base::Error::from_text(error.text() + std::string(retained_text) + path_text(place) + ": " + why.text()),
            place);
    }

    // Removes the staging folder after a failure; when it cannot be removed,
    // the failure names the staged data it keeps.
    std::unexpected<TransferError> discard_staging(TransferStaging& staging, base::Error error)
    {
        if (auto removed = staging.remove(); !removed)
            return std::unexpected(kept_at(error, staging_retained_text, staging.payload(), removed.error()));
        return std::unexpected(TransferError(std::move(error)));
    }

    // Takes a published copy back into staging after the source could not be
    // quarantined, so the source stays the only visible item.
    std::unexpected<TransferError> unpublish(TransferStaging& staging, fs::path const& placed, base::Error error)
    {
        if (auto taken = rename_no_replace(placed, staging.payload()); !taken) {
            (void)staging.remove();
            return std::unexpected(kept_at(error, copy_kept_text, placed, taken.error()));
        }
        return discard_staging(staging, std::move(error));
    }

    fs::path complete(TransferStaging& staging, fs::path placed)
    {
        if (auto removed = staging.remove(); !removed)
            spdlog::warn("empty Files transfer staging container could not be removed; path=\"{}\" error=\"{}\"",
                path_text(staging.folder()), removed.error().text());
        return placed;
    }

    TransferResult<fs::path> finish_copy(Transfer const& transfer, TransferStaging& staging)
    {
        auto placed = place(transfer, staging);
        if (!placed)
            return discard_staging(staging, std::move(placed).error());
        detail::reached(detail::TransferStep::Published);
        return complete(staging, std::move(*placed));
    }

    // The copy is published before the source is touched, and the source is
    // deleted only once it is out of sight in its quarantine: a process killed
    // at any point leaves the whole item visible at the source, at the
    // destination or at both, and its private folders name their owner.
    TransferResult<fs::path> finish_move(Transfer const& transfer, TransferStaging& staging)
    {
        auto placed = place(transfer, staging);
        if (!placed)
            return discard_staging(staging, std::move(placed).error());
        detail::reached(detail::TransferStep::Published);
        auto quarantine = quarantine_source(transfer.source, *placed);
        if (!quarantine)
            return unpublish(staging, *placed, std::move(quarantine).error());
        if (auto removed = remove_quarantine(*quarantine); !removed)
            return std::unexpected(
                kept_at(removed.error(), quarantine_retained_text, quarantine->path, removed.error()));
        detail::reached(detail::TransferStep::SourceRemoved);
        return complete(staging, std::move(*placed));
    }

    TransferResult<fs::path> run(Transfer const& transfer)
    {
        TRY(destination_available(transfer.destination / transfer.name.name, transfer.resolve));
        if (transfer.mode == TransferMode::Move) {
            if (auto moved = TRY(move_by_rename(transfer)))
                return *moved;
        }
        auto staging = TRY(TransferStaging::create(transfer.destination, transfer.source));
        if (auto copied = copy_tree(transfer.source, staging.payload()); !copied)
            return discard_staging(staging, std::move(copied).error());
        if (auto marked = staging.mark_copied(); !marked)
            return discard_staging(staging, std::move(marked).error());
        detail::reached(detail::TransferStep::Copied);
        switch (transfer.mode) {
        case TransferMode::Copy:
            return finish_copy(transfer, staging);
        case TransferMode::Move:
            return finish_move(transfer, staging);
        }
        return base::fail_errno(EINVAL);
    }

}

base::Result<fs::path> rename_to_free_name(
    fs::path const& from, fs::path const& folder, DestinationName const& name, MessageResolver const& resolve)
{
    for (int attempt = 1; attempt <= max_name_attempts; ++attempt) {
        auto candidate = folder / candidate_name(name, attempt);
        if (!TRY(destination_available(candidate, resolve)))
            continue;
        auto renamed = rename_no_replace(from, candidate);
        if (renamed)
            return candidate;
        if (!renamed.error().is_errno(EEXIST))
            return std::unexpected(std::move(renamed).error());
    }
    return base::fail(resolve(
        Message { "files-destination-names-exhausted", { { "name", name.name }, { "path", path_text(folder) } } }));
}

TransferResult<fs::path> transfer_item(
    fs::path const& source, fs::path const& destination_folder, TransferMode mode, MessageResolver const& resolve)
{
    struct stat status { };
    if (::lstat(source.c_str(), &status) != 0)
        return base::fail_last_errno();
    if (S_ISDIR(status.st_mode))
        TRY_VOID(refuse_folder_into_itself(source, destination_folder));
    auto last = last_component(source);
    if (!last)
        return base::fail(resolve(Message { "files-source-no-name", {} }));
    if (mode == TransferMode::Move && already_in_folder(source, destination_folder))
        return base::fail(std::string(already_in_folder_text));
    return run(Transfer { source, destination_folder, mode, resolve, split_name(lossy_utf8(last->native())) });
}

TransferResult<fs::path> copy_item(
    fs::path const& source, fs::path const& destination_folder, MessageResolver const& resolve)
{
    return transfer_item(source, destination_folder, TransferMode::Copy, resolve);
}

TransferResult<fs::path> move_item(
    fs::path const& source, fs::path const& destination_folder, MessageResolver const& resolve)
{
    return transfer_item(source, destination_folder, TransferMode::Move, resolve);
}

}
