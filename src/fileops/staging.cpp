/*
 * Makes and removes the private folders and names that a transfer works in. TransferStaging owns a
 * randomly named staging folder holding an owner record, a payload and, once complete, a copied
 * marker; unless retained, its destructor deletes them. quarantine_source writes the owner record
 * before renaming the source beside itself, so the source is never set aside without one.
 */
#include "fileops/staging.h"

#include "fileops/copy_tree.h"
#include "fileops/detail/transfer_steps.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer_owner.h"
#include "fileops/transfer_primitives.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::fileops {

namespace {

    void fill_random(std::array<std::uint8_t, 16>& bytes)
    {
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            auto count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
            if (count > 0)
                filled += static_cast<std::size_t>(count);
            // EINTR only: getrandom without flags blocks until the pool is ready.
        }
    }

}

std::string random_uuid()
{
    std::array<std::uint8_t, 16> bytes {};
    fill_random(bytes);
    // Version and variant bits: byte 6 gets high nibble 4 (0xAB becomes 0x4B), byte 8 gets top
    // bits 10 (0xFF becomes 0xBF).
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping: 32 hex digits plus 4
        // hyphens, the 36 reserved characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

TransferStaging::TransferStaging(std::filesystem::path folder)
    : m_folder(std::move(folder))
    , m_payload(m_folder / payload_name)
{
}

// The moved-from object is marked retained, so its destructor leaves the folder to the new owner.
TransferStaging::TransferStaging(TransferStaging&& other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_payload(std::move(other.m_payload))
    , m_retained(std::exchange(other.m_retained, true))
{
}

TransferStaging::~TransferStaging()
{
    if (m_retained)
        return;
    // A destructor returns nothing, so a failed removal is only logged and the folder stays on
    // disk.
    if (auto removed = remove_folder(); !removed)
        spdlog::warn("Files transfer staging cleanup failed during unwinding; path=\"{}\" error=\"{}\"",
            path_text(m_folder), removed.error().text());
}

namespace {

    // Makes folder/.kesu-transfer-<uuid> with mode 0700, a new UUID for each
    // name that is taken, and writes the owner record into it.
    base::Result<std::filesystem::path> make_staging_folder(
        std::filesystem::path const& folder, std::filesystem::path const& source)
    {
        for (int attempt = 0; attempt < private_name_attempts; ++attempt) {
            auto made = folder / (std::string(staging_prefix) + random_uuid());
            if (::mkdir(made.c_str(), 0700) == 0) {
                // mkdir applies the umask; the folder is private whatever it is.
                ::chmod(made.c_str(), 0700);
                // If the record cannot be written, the folder is removed again and the record's
                // error returned.
                if (auto recorded = write_transfer_record(made / owner_record_name, source); !recorded) {
                    (void)remove_private_path(made);
                    return std::unexpected(std::move(recorded).error());
                }
                detail::reached(detail::TransferStep::PrivateFolderMade);
                return made;
            }
            // EEXIST means the UUID name is taken, so another is drawn; any other mkdir error ends
            // the search.
            if (errno != EEXIST)
                return base::fail_last_errno();
        }
        return base::fail(std::string(staging_exhausted_text));
    }

}

base::Result<TransferStaging> TransferStaging::create(
    std::filesystem::path const& destination_folder, std::filesystem::path const& source)
{
    return TransferStaging(TRY(make_staging_folder(destination_folder, source)));
}

base::Result<void> TransferStaging::mark_copied()
{
    auto marker = m_folder / copied_marker_name;
    // O_EXCL fails when the marker already exists and O_NOFOLLOW refuses a link in its place; the
    // empty file's existence is the note.
    int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return base::fail_last_errno();
    ::close(fd);
    return {};
}

base::Result<void> TransferStaging::remove()
{
    // Retained is set before removing, so the destructor never tries again, even when this removal
    // fails.
    m_retained = true;
    return remove_folder();
}

base::Result<void> TransferStaging::remove_folder() const { return remove_staging_folder(m_folder); }

base::Result<void> remove_staging_folder(std::filesystem::path const& folder)
{
    // Each step returns on its first failure, leaving the later entries, the owner record among
    // them, in place.
    TRY_VOID(remove_private_path(folder / payload_name));
    TRY_VOID(remove_path(folder / copied_marker_name));
    TRY_VOID(remove_path(folder / owner_record_name));
    return remove_private_path(folder);
}

base::Result<SourceQuarantine> quarantine_source(
    std::filesystem::path const& source, std::filesystem::path const& published)
{
    auto parent = parent_folder(source);
    if (!parent)
        return base::fail(std::string(source_no_parent_text));
    for (int attempt = 0; attempt < private_name_attempts; ++attempt) {
        SourceQuarantine quarantine;
        quarantine.path = *parent / (std::string(quarantine_prefix) + random_uuid());
        quarantine.record = quarantine.path;
        quarantine.record += owner_record_suffix;
        // The record comes first, so that the source is never set aside
        // without one; a record whose item never arrived is removed.
        if (auto recorded = write_transfer_record(quarantine.record, source, published); !recorded) {
            // An existing record at this name means the UUID is taken; a new one is drawn.
            if (recorded.error().is_errno(EEXIST))
                continue;
            return std::unexpected(std::move(recorded).error());
        }
        detail::reached(detail::TransferStep::PrivateFolderMade);
        auto renamed = rename_no_replace(source, quarantine.path);
        if (renamed) {
            detail::reached(detail::TransferStep::Quarantined);
            return quarantine;
        }
        (void)remove_path(quarantine.record);
        if (!renamed.error().is_errno(EEXIST))
            return std::unexpected(std::move(renamed).error());
    }
    return base::fail(std::string(quarantine_exhausted_text));
}

base::Result<void> remove_quarantine(SourceQuarantine const& quarantine)
{
    // The record goes only after the item, so a failure here leaves the record naming the
    // quarantined source.
    TRY_VOID(remove_path(quarantine.path));
    return remove_path(quarantine.record);
}

}
