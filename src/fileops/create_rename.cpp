#include "fileops/create_rename.h"

#include "base/bidi_controls.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer_primitives.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>

#include <sys/stat.h>

namespace files::fileops {

namespace {

    bool equals_ascii_folded(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

    // Compressions that follow ".tar" in a name that is read as one extension.
    constexpr std::string_view tar_compressions[] = { "gz", "bz2", "xz", "zst", "lz", "lzma", "z" };

}

std::size_t rename_stem_length(std::string_view name, ItemKind kind)
{
    if (kind == ItemKind::Folder)
        return name.size();
    // Leading full stops make a name hidden, not an extension.
    auto const first = name.find_first_not_of('.');
    if (first == std::string_view::npos)
        return name.size();
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= first || dot + 1 == name.size())
        return name.size();
    auto const extension = name.substr(dot + 1);
    bool const compressed = std::any_of(std::begin(tar_compressions), std::end(tar_compressions),
        [&](std::string_view known) { return equals_ascii_folded(extension, known); });
    if (compressed) {
        auto const before = name.substr(0, dot);
        auto const inner = before.rfind('.');
        if (inner != std::string_view::npos && inner > first && equals_ascii_folded(before.substr(inner + 1), "tar"))
            return inner;
    }
    return dot;
}

namespace fs = std::filesystem;

namespace {

    std::string resolved(MessageResolver const& resolve, std::string id)
    {
        return resolve(Message { std::move(id), {} });
    }

    base::Result<fs::path> make_folder(fs::path const& folder, std::string const& name, MessageResolver const& resolve)
    {
        // Another program may take the chosen name before mkdir; mkdir never
        // replaces, so search again.
        for (int tries = 0; tries < 8; ++tries) {
            auto path = TRY(unique_child_path(folder, name, resolve));
            if (::mkdir(path.c_str(), 0777) == 0)
                return path;
            if (errno != EEXIST)
                return base::fail_errno(errno);
        }
        return base::fail_errno(EEXIST);
    }

    base::Result<fs::path> ordinary_rename(fs::path const& from, fs::path const& to)
    {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return base::fail_last_errno();
        return to;
    }

    bool is_link(struct stat const& info) { return S_ISLNK(info.st_mode); }

    // True when the folder lists an entry spelled exactly `name`.
    bool has_exact_entry(fs::path const& folder, std::string const& name)
    {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().filename().native() == name)
                return true;
        }
        return error.value() != 0;
    }

    // On a file system that ignores letter case, the target is the source itself:
    // the same file, and no entry of its own under the typed spelling. A second
    // hard link has an entry of its own and does not count, since renaming onto
    // it would silently do nothing.
    bool same_item_spelled_otherwise(
        struct stat const& source, struct stat const& target, fs::path const& folder, std::string const& name)
    {
        return source.st_dev == target.st_dev && source.st_ino == target.st_ino && !has_exact_entry(folder, name);
    }

    base::Result<fs::path> name_exists(std::string const& name, MessageResolver const& resolve)
    {
        return base::fail(resolve(Message { "files-name-exists", { { "name", name } } }));
    }

}

base::Result<std::string> validate_name(std::string_view typed, MessageResolver const& resolve)
{
    auto name = trim_white_space(typed);
    if (name.empty())
        return base::fail(resolved(resolve, "files-name-empty"));
    if (name.find('/') != std::string_view::npos || name == "." || name == "..")
        return base::fail(resolved(resolve, "files-name-slash"));
    if (name.find('\0') != std::string_view::npos)
        return base::fail(resolved(resolve, "files-name-nul"));
    if (base::holds_bidi_control(name))
        return base::fail(resolved(resolve, "files-name-bidi"));
    return std::string(name);
}

base::Result<fs::path> unique_child_path(
    fs::path const& folder, std::string const& name, MessageResolver const& resolve)
{
    auto parts = split_name(name);
    for (int attempt = 1; attempt <= max_name_attempts; ++attempt) {
        auto candidate = folder / candidate_name(parts, attempt);
        if (TRY(destination_available(candidate, resolve)))
            return candidate;
    }
    return base::fail(
        resolve(Message { "files-destination-names-exhausted", { { "name", name }, { "path", path_text(folder) } } }));
}

base::Result<fs::path> create_folder(fs::path const& folder, std::string_view typed, MessageResolver const& resolve)
{
    auto name = validate_name(typed, resolve);
    if (!name && trim_white_space(typed).empty())
        return base::fail(resolved(resolve, "files-folder-name-empty"));
    if (!name)
        return std::unexpected(name.error());
    return make_folder(folder, *name, resolve);
}

base::Result<fs::path> rename_item(fs::path const& path, std::string_view typed, MessageResolver const& resolve)
{
    auto name = TRY(validate_name(typed, resolve));
    auto parent = parent_folder(path);
    if (!parent || !last_component(path))
        return base::fail(resolved(resolve, "files-no-parent"));
    auto target = *parent / name;
    if (same_path(target, path))
        return target;

    struct stat target_info { };
    if (::lstat(target.c_str(), &target_info) != 0) {
        // Nothing there: take the name without replacing anything another
        // program may have put there since.
        auto renamed = rename_no_replace(path, target);
        if (!renamed && renamed.error().is_errno(EEXIST))
            return name_exists(name, resolve);
        if (!renamed && renamed.error().is_errno(EINVAL))
            return ordinary_rename(path, target);
        if (!renamed)
            return std::unexpected(renamed.error());
        return target;
    }
    struct stat source_info { };
    if (is_link(target_info) || ::lstat(path.c_str(), &source_info) != 0 || is_link(source_info))
        return name_exists(name, resolve);
    if (!same_item_spelled_otherwise(source_info, target_info, *parent, name))
        return name_exists(name, resolve);
    // The same item under another spelling: only a plain rename changes it.
    return ordinary_rename(path, target);
}

}
