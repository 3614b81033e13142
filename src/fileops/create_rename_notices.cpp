/*
 * Turns the create and rename calls into outcomes for the explorer. Each forwards to
 * create_folder, create_from_template or rename_item and maps the result onto a notice id, with
 * the raw error text kept apart. commit_rename skips the disk for an unchanged name.
 */
#include "fileops/create_rename_notices.h"

#include "fileops/create_rename.h"
#include "fileops/create_rename_templates.h"
#include "fileops/name_allocation.h"
#include "fileops/transfer_message.h"

namespace files::fileops {

namespace fs = std::filesystem;

namespace {

    // The failure text becomes the notice's "error" parameter.
    Message failure(std::string id, std::string error)
    {
        return Message { std::move(id), { { "error", std::move(error) } } };
    }

}

CreateOutcome new_folder(fs::path const& folder, std::string const& default_name, MessageResolver const& resolve)
{
    auto created = create_folder(folder, default_name, resolve);
    if (!created)
        return { std::nullopt, failure("files-new-folder-failed", created.error().text()), created.error().text() };
    return { *created, Message { "files-created-folder", {} }, std::nullopt };
}

CreateOutcome new_file_from_template(
    fs::path const& template_path, fs::path const& folder, MessageResolver const& resolve)
{
    auto created = create_from_template(template_path, folder, resolve);
    if (!created)
        return { std::nullopt, failure("files-new-file-failed", created.error().text()), created.error().text() };
    return { *created, Message { "files-created-file", {} }, std::nullopt };
}

RenameOutcome commit_rename(fs::path const& path, std::string_view typed, MessageResolver const& resolve)
{
    auto current = last_component(path);
    // With no last component there is nothing to compare, so rename_item runs and reports the
    // failure.
    if (current) {
        auto const& name = current->native();
        // The untrimmed current name meets the trimmed typed text, so for a current name " a" with
        // " a" typed, rename_item still runs and names it "a".
        if (lossy_utf8(name) == name && trim_white_space(typed) == name)
            return { RenameEditor::Close, std::nullopt, std::nullopt };
    }
    auto renamed = rename_item(path, typed, resolve);
    if (!renamed)
        return { RenameEditor::StayOpen, std::nullopt, failure("files-rename-failed", renamed.error().text()) };
    return { RenameEditor::Close, *renamed, Message { "files-renamed", {} } };
}

}
