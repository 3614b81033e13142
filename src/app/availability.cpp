/*
 * Connects the availability library to the explorer. Commands run over the selected entries, and
 * their results become a notice on the status line, a folder re-read when anything was written,
 * and sheets built from the library's texts.
 */
#include "app/availability.h"

#include "app/command_executor.h"
#include "app/explorer_state.h"
#include "app/navigation.h"
#include "availability/availability_batch.h"
#include "availability/availability_sheets.h"

namespace files::app {

namespace {

    Sheet sheet_from(availability::SheetText text)
    {
        Sheet sheet;
        sheet.title = std::move(text.title);
        sheet.summary = std::move(text.summary);
        sheet.detail_lines = std::move(text.lines);
        return sheet;
    }

    void show(ExplorerState& state, availability::BatchOutcome const& outcome)
    {
        if (outcome.wrote())
            reload_current_folder(state);
        report(state, outcome.notice);
    }

}

base::Result<void> run_availability_command(ExplorerState& state, availability::BatchCommand command)
{
    // Selection indices past the end of the current listing are skipped rather than indexed.
    std::vector<model::Entry const*> selected;
    for (auto index : state.selection.selected()) {
        if (index < state.location.entries.size())
            selected.push_back(&state.location.entries[index]);
    }
    auto outcome = availability::run_batch(command, selected);
    // The items the file system wants confirmed are kept in the sheet's confirm action. This way
    // confirm_destructive_eviction later receives exactly those paths.
    if (!outcome.awaiting_confirmation.empty()) {
        auto sheet = sheet_from(
            availability::destructive_eviction_sheet(outcome.awaiting_confirmation.size(), message_resolver()));
        sheet.confirm = ConfirmDestructiveEviction { std::move(outcome.awaiting_confirmation) };
        state.sheet = std::move(sheet);
    }
    // The notice and the re-read happen before the result is decided, so they appear even when the
    // command fails.
    show(state, outcome);
    // Writing nothing counts as a failure. Otherwise, any failed item makes the command fail with
    // the notice text that report has just set.
    if (!outcome.wrote())
        return base::fail("file operation could not be applied");
    if (!outcome.failures.empty())
        return base::fail(*state.presentation.notice);
    return {};
}

void open_availability_sheet(ExplorerState& state)
{
    auto primary = state.selection.primary();
    // Nothing opens when there is no primary entry, or when its index is beyond the listing.
    if (!primary || *primary >= state.location.entries.size())
        return;
    auto const& entry = state.location.entries[*primary];
    if (!entry.workspace().availability)
        return;
    state.sheet
        = sheet_from(availability::availability_sheet(entry.name, *entry.workspace().availability, message_resolver()));
}

void confirm_destructive_eviction(ExplorerState& state, std::vector<std::filesystem::path> const& paths)
{
    show(state, availability::evict_destructively(paths));
}

}
