/*
 * Carries out the explorer's extract and compress commands and words their results as catalogue
 * messages. Destination names come from the archive or selection name with archive suffixes
 * stripped, and a number is added until no entry of that name exists. Each command returns a
 * message and, when something was written, a true flag, so a failure in one archive of a selection
 * does not hide the others that were extracted.
 */
#include "fileops/archive_commands.h"

#include "base/utf8.h"
#include "fileops/archive.h"
#include "fileops/archive_names.h"

#include <limits>

#include <sys/stat.h>

namespace files::fileops {

using namespace archive_detail;

namespace {

    bool something_exists(std::filesystem::path const& path)
    {
        // Anything lstat can see, a dangling link included, or any failure other than ENOENT
        // counts as taken, so a destination is only chosen where nothing is in the way.
        struct stat status { };
        return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
    }

    void remove_suffix_repeatedly(std::string& name, std::string_view suffix)
    {
        while (name.ends_with(suffix))
            name.resize(name.size() - suffix.size());
    }

    // Counts above the largest std::int64_t are reported as that largest value.
    std::int64_t saturated(std::uint64_t count)
    {
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(std::min(count, largest));
    }

    Message message(std::string id, std::vector<MessageArgument> arguments = {})
    {
        return Message { std::move(id), std::move(arguments) };
    }

}

std::string extraction_base_name(std::filesystem::path const& archive_path)
{
    std::string name = archive_path.filename().string();
    if (!base::is_valid_utf8(name))
        return "Archive";
    // With this order, "photos.tar.gz" becomes "photos" and "x.gz.gz" becomes "x", but "a.gz.tar"
    // becomes "a.gz", because .gz is only stripped before .tar.
    remove_suffix_repeatedly(name, ".gz");
    remove_suffix_repeatedly(name, ".tar");
    remove_suffix_repeatedly(name, ".zip");
    // ".zip.zip" would leave nothing, and an empty name is the parent itself.
    return name.empty() ? "Archive" : name;
}

std::filesystem::path extraction_destination(std::filesystem::path const& parent, std::string const& base)
{
    auto candidate = parent / base;
    // "photos" is tried first, then "photos 2", "photos 3" and so on.
    for (std::uint64_t n = 2; something_exists(candidate); ++n)
        candidate = parent / (base + " " + std::to_string(n));
    return candidate;
}

std::string compression_base_name(std::vector<std::filesystem::path> const& selection)
{
    // Several items, or none, are named "Archive"; so is a single item whose stem is empty, a dot
    // name, or not valid UTF-8.
    if (selection.size() != 1)
        return "Archive";
    std::string name = selection.front().filename().string();
    std::string stem(name_stem(name));
    if (stem.empty() || stem == "." || stem == ".." || !base::is_valid_utf8(stem))
        return "Archive";
    return stem;
}

std::filesystem::path compression_target(std::filesystem::path const& folder, std::string const& base)
{
    auto candidate = folder / (base + ".zip");
    // As with extraction, "Report.zip" is followed by "Report 2.zip" and so on.
    for (std::uint64_t n = 2; something_exists(candidate); ++n)
        candidate = folder / (base + " " + std::to_string(n) + ".zip");
    return candidate;
}

ArchiveOutcome extract_selected_archives(
    std::vector<std::filesystem::path> const& selection, std::filesystem::path const& current_folder)
{
    std::uint64_t count = 0;
    std::string failures;
    bool any = false;
    bool wrote = false;
    for (auto const& archive_path : selection) {
        // Unsupported files in the selection are passed over; `any` records whether at least one
        // archive was seen.
        if (!is_supported_archive(archive_path))
            continue;
        any = true;
        // A bare file name has no parent path, so it is extracted into the current folder.
        auto parent = archive_path.has_parent_path() ? archive_path.parent_path() : current_folder;
        auto destination = extraction_destination(parent, extraction_base_name(archive_path));
        auto files = extract_archive(archive_path, destination);
        if (files) {
            wrote = true;
            std::uint64_t sum = 0;
            // The overflow check pins the total at the largest 64-bit value instead of letting it
            // wrap.
            count
                = __builtin_add_overflow(count, files->size(), &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
            continue;
        }
        if (!failures.empty())
            failures += "; ";
        // The file name rather than the whole path, so that the reason still
        // fits on the status line.
        failures += archive_path.filename().string() + ": " + files.error().text();
    }
    // When the selection holds no supported archive, the user is asked to select one instead of
    // being told that zero files were extracted.
    if (!any)
        return { message("files-archive-select") };
    if (failures.empty())
        return { message("files-archive-extracted", { { "count", saturated(count) } }), wrote };
    return { message("files-archive-extracted-partial", { { "count", saturated(count) }, { "failures", failures } }),
        wrote };
}

ArchiveOutcome extract_browsed_archive(std::filesystem::path const& archive_path)
{
    // No current folder is passed in here, so a bare name extracts into ".".
    auto parent = archive_path.has_parent_path() ? archive_path.parent_path() : std::filesystem::path(".");
    auto files = extract_archive(archive_path, extraction_destination(parent, extraction_base_name(archive_path)));
    if (!files)
        return { message("files-archive-extract-failed", { { "error", files.error().text() } }) };
    return { message("files-archive-extracted", { { "count", saturated(files->size()) } }), true };
}

ArchiveOutcome compress_selection(
    std::vector<std::filesystem::path> const& selection, std::filesystem::path const& current_folder)
{
    if (selection.empty())
        return { message("files-archive-select-compress") };
    // The archive always goes into the current folder, wherever the selected items are.
    auto target = compression_target(current_folder, compression_base_name(selection));
    auto created = create_zip(target, selection);
    if (!created)
        return { message("files-archive-create-failed", { { "error", created.error().text() } }) };
    return { message("files-archive-created", { { "name", target.filename().string() } }), true };
}

}
