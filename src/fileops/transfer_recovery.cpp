#include "fileops/transfer_recovery.h"

#include "fileops/name_allocation.h"
#include "fileops/staging.h"
#include "fileops/transfer.h"
#include "fileops/transfer_owner.h"
#include "fileops/transfer_primitives.h"

#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::fileops {

namespace {

    namespace fs = std::filesystem;

    bool exists_without_following(fs::path const& path)
    {
        struct stat status { };
        return ::lstat(path.c_str(), &status) == 0;
    }

    // Only a real folder of our own that nobody else may enter can have been
    // made by one of our transfers; anything else is not ours to touch.
    bool private_folder_of_ours(fs::path const& path)
    {
        struct stat status { };
        return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
            && (status.st_mode & 077) == 0;
    }

    std::string display_name(fs::path const& path)
    {
        auto last = last_component(path);
        return last ? lossy_utf8(last->native()) : path_text(path);
    }

    struct Recovery {
        fs::path const& folder;
        MessageResolver const& resolve;
        std::vector<std::string> said;

        void say(std::string id, std::vector<MessageArgument> arguments)
        {
            said.push_back(resolve(Message { std::move(id), std::move(arguments) }));
        }

        void failed(std::string const& name, std::string const& error, fs::path const& kept)
        {
            say("files-recovery-failed", { { "name", name }, { "error", error }, { "path", path_text(kept) } });
        }

        void remove_staging(fs::path const& path, std::string const& name)
        {
            if (auto removed = remove_staging_folder(path); !removed)
                failed(name, removed.error().text(), path);
        }

        void remove_record(fs::path const& record, std::string const& name)
        {
            if (auto removed = remove_path(record); !removed)
                failed(name, removed.error().text(), record);
        }

        // A copy that never reached its final name.
        void staging(fs::path const& path, TransferRecord const& record)
        {
            auto payload = path / payload_name;
            auto name = display_name(record.source);
            if (!exists_without_following(payload))
                return remove_staging(path, name);
            if (exists_without_following(record.source)) {
                if (auto removed = remove_private_path(payload); !removed)
                    return failed(name, removed.error().text(), payload);
                say("files-recovery-removed-copy", { { "name", name } });
                return remove_staging(path, name);
            }
            bool whole = exists_without_following(path / copied_marker_name);
            auto placed = rename_to_free_name(payload, folder, split_name(name), resolve);
            if (!placed)
                return failed(name, placed.error().text(), payload);
            say(whole ? "files-recovery-published" : "files-recovery-published-partial",
                { { "name", display_name(*placed) } });
            remove_staging(path, name);
        }

        // A moved source set aside for deletion, found by its record.
        void quarantine(fs::path const& item, fs::path const& record_path, TransferRecord const& record)
        {
            auto name = display_name(record.source);
            if (!exists_without_following(item))
                return remove_record(record_path, name);
            if (record.published && exists_without_following(*record.published)) {
                if (auto removed = remove_path(item); !removed)
                    return failed(name, removed.error().text(), item);
                say("files-recovery-finished-move", { { "name", name }, { "path", path_text(*record.published) } });
                return remove_record(record_path, name);
            }
            // Put back beside the quarantine, whatever path the record names.
            auto restored = rename_to_free_name(item, folder, split_name(name), resolve);
            if (!restored)
                return failed(name, restored.error().text(), item);
            say("files-recovery-restored", { { "name", display_name(*restored) } });
            remove_record(record_path, name);
        }
    };

}

std::string recover_interrupted_transfers(fs::path const& folder, MessageResolver const& resolve)
{
    Recovery recovery { folder, resolve, {} };
    // Runs on every listing, so only the names are read, nothing is
    // inspected unless it carries the private prefix.
    std::vector<fs::path> found;
    if (DIR* stream = ::opendir(folder.c_str())) {
        while (auto const* entry = ::readdir(stream)) {
            if (std::string_view(entry->d_name).starts_with(staging_prefix))
                found.push_back(folder / entry->d_name);
        }
        ::closedir(stream);
    }
    for (auto const& path : found) {
        auto const name = path.filename().native();
        if (name.starts_with(quarantine_prefix)) {
            // A quarantined source is handled through its record; one
            // without a record is not ours to touch.
            if (!name.ends_with(owner_record_suffix))
                continue;
            auto record = read_transfer_record(path);
            if (record && !owner_alive(*record)) {
                auto item = path.parent_path() / name.substr(0, name.size() - owner_record_suffix.size());
                recovery.quarantine(item, path, *record);
            }
            continue;
        }
        if (!private_folder_of_ours(path))
            continue;
        auto record = read_transfer_record(path / owner_record_name);
        if (!record) {
            // Made and not yet recorded, or emptied and not yet removed: an
            // empty folder goes, and a live transfer that meets that fails
            // cleanly. Anything with content and no record is left alone.
            (void)::rmdir(path.c_str());
            continue;
        }
        if (!owner_alive(*record))
            recovery.staging(path, *record);
    }
    std::string text;
    for (auto const& sentence : recovery.said) {
        if (!text.empty())
            text += ' ';
        text += sentence;
    }
    return text;
}

}
