#pragma once

// The private places a transfer works in: a staging folder inside the
// destination that holds the copy until it is published under its final name,
// and the quarantine name a moved source gets beside itself while it is
// deleted. Each comes with an owner record (transfer_owner.h), so that one
// left behind by a process that was killed can be recognised and put right.

#include "base/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace files::fileops {

inline constexpr std::string_view staging_prefix = ".kesu-transfer-";
inline constexpr std::string_view quarantine_prefix = ".kesu-transfer-source-";
inline constexpr std::string_view payload_name = "payload";
inline constexpr int private_name_attempts = 32;
inline constexpr std::string_view staging_exhausted_text = "could not allocate private transfer staging";
inline constexpr std::string_view quarantine_exhausted_text = "could not allocate private source quarantine";

// A fresh random UUID version 4 in lower-case hyphenated form.
std::string random_uuid();

// Owns one staging folder. Dropped while not retained, it removes the folder
// and only logs when that fails.
class TransferStaging {
public:
    // Creates destination_folder/.kesu-transfer-<uuid> with mode 0700, trying
    // a new UUID when the name is taken (at most 32 times), and records this
    // process as its owner and `source` as the item it will hold.
    [[nodiscard]] static base::Result<TransferStaging> create(
        std::filesystem::path const& destination_folder, std::filesystem::path const& source);

    TransferStaging(TransferStaging&& other) noexcept;
    TransferStaging& operator=(TransferStaging&&) = delete;
    TransferStaging(TransferStaging const&) = delete;
    ~TransferStaging();

    std::filesystem::path const& folder() const { return m_folder; }
    std::filesystem::path const& payload() const { return m_payload; }
    bool retained() const { return m_retained; }
    void set_retained() { m_retained = true; }

    // Notes in the folder that the payload holds the whole item.
    [[nodiscard]] base::Result<void> mark_copied();

    // Removes the staging folder now, its payload first, so that the owner
    // record goes last. Either way the record stops owning it: on failure
    // the folder stays and the caller names it to the user.
    [[nodiscard]] base::Result<void> remove();

private:
    explicit TransferStaging(std::filesystem::path folder);
    [[nodiscard]] base::Result<void> remove_folder() const;

    std::filesystem::path m_folder;
    std::filesystem::path m_payload;
    bool m_retained { false };
};

struct SourceQuarantine {
    // The source under its private name, and its owner record beside it
    // (the same name followed by owner_record_suffix).
    std::filesystem::path path;
    std::filesystem::path record;
};

// Writes the owner record, naming `published` as where the copy of the
// source now is, and renames the source, in its own folder, to
// .kesu-transfer-source-<uuid>: a rename within one folder, which a source
// folder without write permission allows as well. Fails with the OS text, "source has no parent
// directory" or quarantine_exhausted_text; the source is untouched then and
// no record is left.
[[nodiscard]] base::Result<SourceQuarantine> quarantine_source(
    std::filesystem::path const& source, std::filesystem::path const& published);

// Removes a staging folder: the payload first and the owner record last, so
// that a removal cut short still names its owner.
[[nodiscard]] base::Result<void> remove_staging_folder(std::filesystem::path const& folder);

// Removes a quarantined source, then its record.
[[nodiscard]] base::Result<void> remove_quarantine(SourceQuarantine const& quarantine);

}
