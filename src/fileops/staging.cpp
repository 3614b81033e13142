#include "fileops/staging.h"

#include "fileops/copy_tree.h"
#include "fileops/detail/transfer_steps.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer_owner.h"
#include "fileops/transfer_primitives.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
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
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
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
    if (auto removed = remove_folder(); !removed)
        spdlog::warn("Files transfer staging cleanup failed during unwinding; path=\"{}\" error=\"{}\"",
            path_text(m_folder), removed.error().text());
}

namespace {

    // Makes folder/<prefix><uuid> with mode 0700, a new UUID for each name
    // that is taken, and writes the owner record into it.
    base::Result<std::filesystem::path> make_private_folder(std::filesystem::path const& folder,
        std::string_view prefix, std::string_view exhausted_text, std::filesystem::path const& source,
        std::optional<std::filesystem::path> const& published)
    {
        for (int attempt = 0; attempt < private_name_attempts; ++attempt) {
            auto made = folder / (std::string(prefix) + random_uuid());
            if (::mkdir(made.c_str(), 0700) == 0) {
                // mkdir applies the umask; the folder is private whatever it is.
                ::chmod(made.c_str(), 0700);
                if (auto recorded = write_transfer_record(made, source, published); !recorded) {
                    (void)remove_private_path(made);
                    return std::unexpected(std::move(recorded).error());
                }
                detail::reached(detail::TransferStep::PrivateFolderMade);
                return made;
            }
            if (errno != EEXIST)
                return base::fail_last_errno();
        }
        return base::fail(std::string(exhausted_text));
    }

}

base::Result<TransferStaging> TransferStaging::create(
    std::filesystem::path const& destination_folder, std::filesystem::path const& source)
{
    return TransferStaging(
        TRY(make_private_folder(destination_folder, staging_prefix, staging_exhausted_text, source, std::nullopt)));
}

base::Result<void> TransferStaging::mark_copied()
{
    auto marker = m_folder / copied_marker_name;
    int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return base::fail_last_errno();
    ::close(fd);
    return {};
}

base::Result<void> TransferStaging::remove()
{
    m_retained = true;
    return remove_folder();
}

base::Result<void> TransferStaging::remove_folder() const
{
    return remove_transfer_folder(m_folder, PayloadOwner::Transfer);
}

base::Result<void> remove_transfer_folder(std::filesystem::path const& folder, PayloadOwner owner)
{
    auto payload = folder / payload_name;
    TRY_VOID(owner == PayloadOwner::Transfer ? remove_private_path(payload) : remove_path(payload));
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
    SourceQuarantine quarantine;
    quarantine.folder
        = TRY(make_private_folder(*parent, quarantine_prefix, quarantine_exhausted_text, source, published));
    quarantine.payload = quarantine.folder / payload_name;
    if (auto renamed = rename_no_replace(source, quarantine.payload); !renamed) {
        (void)remove_private_path(quarantine.folder);
        return std::unexpected(std::move(renamed).error());
    }
    detail::reached(detail::TransferStep::Quarantined);
    return quarantine;
}

base::Result<void> remove_quarantine(SourceQuarantine const& quarantine)
{
    return remove_transfer_folder(quarantine.folder, PayloadOwner::Person);
}

}
