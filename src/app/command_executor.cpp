/*
 * Carries out local file commands on the ExplorerState. Each handler calls a fileops operation and
 * re-reads the current folder when the outcome says the folder changed. It then turns the
 * outcome's message into the notice through the i18n catalogue. Every Trash outcome goes through
 * show_trash_outcome, which may also open a confirmation Sheet, and confirm_sheet later runs what
 * that sheet carries. Creating a folder or file re-reads the folder with the new item selected and
 * opens the inline rename session, which commit_rename or cancel_rename closes. Handlers that
 * return base::Result let an action invocation answer with the failure text.
 */
#include "app/command_executor.h"

#include "app/availability.h"
#include "app/history.h"
#include "app/listing_job.h"
#include "app/navigation.h"
#include "app/nearby.h"
#include "base/path_compare.h"
#include "fileops/archive.h"
#include "fileops/archive_commands.h"
#include "fileops/create_rename.h"
#include "fileops/create_rename_notices.h"
#include "fileops/trash_ops.h"
#include "i18n/translate.h"
#include "ui/desktop.h"

#include <algorithm>
#include <system_error>

namespace files::app {

namespace {

    // Pairs each named argument with its value for the catalogue. std::visit unpacks whichever
    // alternative the value holds, so each value keeps its own type rather than being turned into
    // text here.
    i18n::Arguments catalogue_arguments(fileops::Message const& message)
    {
        i18n::Arguments arguments;
        arguments.reserve(message.arguments.size());
        for (auto const& argument : message.arguments) {
            std::visit([&](auto const& value) { arguments.emplace_back(argument.name, value); }, argument.value);
        }
        return arguments;
    }

}

// Only whether archive_location finds an archive is tested; the location it finds is discarded.
bool is_archive_location(ExplorerState const& state)
{
    return fileops::archive_location(state.location.current_path).has_value();
}

std::string resolve_message(fileops::Message const& message)
{
    return i18n::translate_with(message.id, catalogue_arguments(message));
}

// Gives fileops the same translation as resolve_message, so the messages it builds into outcomes
// come out in the current locale.
fileops::MessageResolver message_resolver() { return resolve_message; }

void report(ExplorerState& state, fileops::Message const& message) { set_notice(state, resolve_message(message)); }

void reload_current_folder(ExplorerState& state, std::vector<std::filesystem::path> select_after)
{
    // The counter goes up once per call, before the re-read starts, whether the read then runs at
    // once or in the background.
    ++state.location.reads;
    // The read goes to the background only when a wake hook exists and the listing holds at least
    // command_reread_in_background_from entries. With a threshold of N and the hook set, a folder
    // of N entries is read in the background and one of N-1 is read at once. The two flags are
    // always opposite, and the reread's result is discarded.
    bool const in_background
        = state.location.load_hooks.wake && state.location.entries.size() >= command_reread_in_background_from;
    (void)reread(
        state, { .select_after = std::move(select_after), .after_command = in_background, .at_once = !in_background });
}

void copy_selection(ExplorerState& state)
{
    report(state, fileops::copy_to_clipboard(state.clipboard, state.selected_paths()));
}

void cut_selection(ExplorerState& state)
{
    report(state, fileops::cut_to_clipboard(state.clipboard, state.selected_paths()));
}

base::Result<void> paste_clipboard_here(ExplorerState& state)
{
    auto outcome = fileops::paste_clipboard(state.clipboard, state.location.current_path, message_resolver());
    // With no outcome nothing changes and no notice is set, yet the call still answers success.
    if (!outcome)
        return {};
    // What was pasted becomes the selection, so the next command acts on it.
    if (outcome->reload_folder)
        reload_current_folder(state, outcome->pasted);
    else if (!outcome->pasted.empty())
        select_paths(state, outcome->pasted);
    // The notice is set after the re-read or selection has been started, so it describes the state
    // the user now sees.
    report(state, outcome->notice);
    remember_failures(state, failure_details(outcome->failures));
    // The invocation's answer is taken from the outcome itself, after the state already shows the
    // result.
    return outcome->invocation_result();
}

void drop_on_folder(
    ExplorerState& state, std::vector<std::filesystem::path> dragged, std::filesystem::path const& target)
{
    // Unlike the paste, the drop outcome is not optional. The re-read is given no paths, so the
    // dropped items are not selected afterwards.
    auto outcome = fileops::drop_move(dragged, target, message_resolver());
    if (outcome.reload_folder)
        reload_current_folder(state);
    report(state, outcome.notice);
    remember_failures(state, failure_details(outcome.failures));
}

void extract_selected(ExplorerState& state)
{
    auto outcome = fileops::extract_selected_archives(state.selected_paths(), state.location.current_path);
    // The folder is re-read only when something was written; the notice is reported either way.
    if (outcome.wrote)
        reload_current_folder(state);
    report(state, outcome.notice);
}

void extract_browsed(ExplorerState& state)
{
    auto location = fileops::archive_location(state.location.current_path);
    // Outside an archive location the command does nothing and sets no notice.
    if (!location)
        return;
    // Only the archive file's path is passed, not the folder being browsed inside it.
    auto outcome = fileops::extract_browsed_archive(location->archive_path);
    if (outcome.wrote)
        reload_current_folder(state);
    report(state, outcome.notice);
}

void compress_selected(ExplorerState& state)
{
    auto outcome = fileops::compress_selection(state.selected_paths(), state.location.current_path);
    if (outcome.wrote)
        reload_current_folder(state);
    report(state, outcome.notice);
}

base::Result<void> open_terminal_here(ExplorerState& state)
{
    auto started = ui::desktop().start_program_in("terminal", state.location.current_path);
    // The system's error text is appended to the fixed prefix; no notice is set on this path.
    if (!started)
        return base::fail("could not open terminal: " + started.error().text());
    return {};
}

namespace {

    // Resolves the title, summary and loss messages, with the loss as the only detail line. Every
    // command other than EmptyTrash becomes a ConfirmPermanentDelete carrying the confirmation's
    // paths, and its in_place is left at the type's default.
    Sheet sheet_from(fileops::ConfirmationSheet const& confirmation)
    {
        Sheet sheet;
        sheet.title = resolve_message(confirmation.title);
        sheet.summary = resolve_message(confirmation.summary);
        sheet.detail_lines = { resolve_message(confirmation.loss) };
        if (confirmation.command == fileops::ConfirmCommand::EmptyTrash)
            sheet.confirm = ConfirmEmptyTrash {};
        else
            sheet.confirm = ConfirmPermanentDelete { confirmation.paths };
        return sheet;
    }

    // Applies a Trash outcome in a fixed order: re-read, sheet, notice, and then a redraw that is
    // requested even when nothing else changed.
    void show_trash_outcome(ExplorerState& state, fileops::TrashOutcome const& outcome)
    {
        if (outcome.reload == fileops::Reload::Yes)
            reload_current_folder(state);
        if (outcome.sheet)
            state.sheet = sheet_from(*outcome.sheet);
        if (outcome.notice)
            report(state, *outcome.notice);
        state.presentation.redraw = true;
    }

}

bool is_trash_folder(ExplorerState const& state, std::filesystem::path const& path)
{
    // False when no Trash folder is known; otherwise the native path strings are compared by
    // base::same_path.
    return state.environment.trash_folder && base::same_path(path.native(), state.environment.trash_folder->native());
}

bool is_trash_location(ExplorerState const& state) { return is_trash_folder(state, state.location.current_path); }

bool current_folder_exists(ExplorerState const& state)
{
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(state.location.current_path, ec);
}

base::Result<void> trash_selection(ExplorerState& state)
{
    auto const paths = state.selected_paths();
    auto outcome = fileops::move_to_trash(paths, state.location.current_path, state.trash_undo);
    show_trash_outcome(state, outcome);
    // Answers success unless the outcome both failed and carries a notice, so a failure without a
    // notice still answers success.
    if (!outcome.failed || !outcome.notice)
        return {};
    auto text = resolve_message(*outcome.notice);
    // The Trash stops at the item it could not take, which stays in place.
    auto stuck = std::ranges::find_if(paths, [](std::filesystem::path const& path) {
        std::error_code error;
        return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
    });
    if (stuck != paths.end())
        remember_failures(state, { { *stuck, text, std::nullopt, !trash_can_record(*stuck) } });
    // The failure text is returned even when no selected path was found still in place.
    return base::fail(std::move(text));
}

void undo_trash(ExplorerState& state) { show_trash_outcome(state, fileops::undo_move_to_trash(state.trash_undo)); }

void restore_selection(ExplorerState& state)
{
    show_trash_outcome(state, fileops::restore_selected(state.selected_paths(), state.trash_undo));
}

void request_permanent_delete(ExplorerState& state)
{
    // Moving items that are already in the Trash asks for permanent deletion.
    show_trash_outcome(
        state, fileops::move_to_trash(state.selected_paths(), state.location.current_path, state.trash_undo));
}

void request_empty_trash(ExplorerState& state) { show_trash_outcome(state, fileops::request_empty_trash()); }

void confirm_sheet(ExplorerState& state)
{
    if (!state.sheet)
        return;
    // The sheet is moved out and cleared before any handler runs, so a handler that opens a new
    // sheet is not overwritten; only the offer case at the end puts this one back.
    auto sheet = std::move(*state.sheet);
    state.sheet.reset();
    // Remembered failures are cleared only when the sheet carries a confirmation. A sheet without
    // one is simply closed.
    if (sheet.confirm)
        state.presentation.failures.clear();
    if (!sheet.confirm)
        return;
    if (auto const* eviction = std::get_if<ConfirmDestructiveEviction>(&*sheet.confirm)) {
        confirm_destructive_eviction(state, eviction->paths);
        return;
    }
    if (auto const* merge = std::get_if<ConfirmSafeMerge>(&*sheet.confirm))
        apply_safe_merge(state, *merge);
    else if (auto const* purge = std::get_if<ConfirmPermanentDelete>(&*sheet.confirm); purge && purge->in_place)
        show_trash_outcome(state, fileops::delete_permanently_in_place(purge->paths));
    else if (purge)
        show_trash_outcome(state, fileops::delete_permanently(purge->paths, state.trash_undo));
    else if (std::holds_alternative<ConfirmEmptyTrash>(*sheet.confirm))
        show_trash_outcome(state, fileops::empty_trash(state.trash_undo));
    else if (auto const* retry = std::get_if<ConfirmNearbyRetry>(&*sheet.confirm)) {
        // A failed retry becomes the notice; a successful one sets nothing here.
        if (auto retried = nearby_retry_transfer(state, retry->transfer); !retried)
            set_notice(state, retried.error().text());
    } else
        // An offer's confirmation opens the destination menu (the window's);
        // the sheet stays until a destination is chosen.
        state.sheet = std::move(sheet);
}

namespace {

    void open_rename_on(ExplorerState& state, std::filesystem::path const& path, fileops::ItemKind kind)
    {
        auto name = path.filename().string();
        // The initial selection length in the editor comes from rename_stem_length, which depends
        // on whether the item is a folder or a file.
        auto selection = fileops::rename_stem_length(name, kind);
        state.rename = RenameSession { path, std::move(name), selection };
        // Any notice is cleared when the editor opens.
        state.presentation.notice.reset();
        state.presentation.redraw = true;
    }

    base::Result<void> after_create(ExplorerState& state, fileops::CreateOutcome const& outcome, fileops::ItemKind kind)
    {
        report(state, outcome.notice);
        // The failure answer is the outcome's own error when present, otherwise the notice that
        // report has just set.
        if (!outcome.created)
            return base::fail(outcome.error.value_or(*state.presentation.notice));
        // The rename editor opens over what was made, so it is selected and
        // scrolled into view.
        reload_current_folder(state, { *outcome.created });
        // The editor is opened after the re-read has been started with the created item to select.
        open_rename_on(state, *outcome.created, kind);
        return {};
    }

}

base::Result<void> new_folder_here(ExplorerState& state, std::string const& name)
{
    return after_create(
        state, fileops::new_folder(state.location.current_path, name, message_resolver()), fileops::ItemKind::Folder);
}

base::Result<void> new_file_from_template_here(ExplorerState& state, std::filesystem::path const& template_path)
{
    return after_create(state,
        fileops::new_file_from_template(template_path, state.location.current_path, message_resolver()),
        fileops::ItemKind::File);
}

void begin_rename(ExplorerState& state)
{
    auto primary = state.selection.primary();
    // Does nothing when there is no primary selection or its index is beyond the current listing.
    if (!primary || *primary >= state.location.entries.size())
        return;
    auto const& entry = state.location.entries[*primary];
    // An entry that opens as a folder is renamed as a Folder, which decides the stem selection.
    open_rename_on(state, entry.path, entry.opens_as_folder() ? fileops::ItemKind::Folder : fileops::ItemKind::File);
}

void commit_rename(ExplorerState& state, std::string const& typed)
{
    // Without an open rename session the typed name is ignored.
    if (!state.rename)
        return;
    auto outcome = fileops::commit_rename(state.rename->target, typed, message_resolver());
    if (outcome.renamed)
        reload_current_folder(state, { *outcome.renamed });
    if (outcome.notice)
        report(state, *outcome.notice);
    // The session ends only when the outcome asks to close it; with StayOpen it keeps the session
    // so the name can be corrected.
    if (outcome.editor == fileops::RenameEditor::Close)
        cancel_rename(state);
}

void cancel_rename(ExplorerState& state)
{
    state.rename.reset();
    state.presentation.redraw = true;
}

base::Result<void> rename_entry(ExplorerState& state, std::filesystem::path const& path, std::string const& typed)
{
    // Needs no open session, and the re-read is not given the new path to select.
    auto outcome = fileops::commit_rename(path, typed, message_resolver());
    if (outcome.renamed)
        reload_current_folder(state);
    if (outcome.notice)
        report(state, *outcome.notice);
    // Fails only when the editor would stay open and a notice exists; every other outcome,
    // including one that renamed nothing, answers success.
    if (outcome.editor == fileops::RenameEditor::StayOpen && outcome.notice)
        return base::fail(*state.presentation.notice);
    return {};
}

}
