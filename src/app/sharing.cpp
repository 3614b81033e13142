/*
 * The explorer's sharing flow runs in three stages. start_share gathers the selected entry, the
 * endpoint lookup, the identities and the clock into a context, has the change prepared, and
 * starts one background job that wakes the desktop when it ends. adopt_share_effect can tie that
 * job to a pending desktop effect. On each pass, poll_share_job takes the finished outcome, copies
 * any link, sets the notice, re-reads the file's share projection on success and answers the tied
 * effect. The shared state is state.features.sharing.job together with state.effect.
 */
#include "app/sharing.h"

#include "app/effects.h"
#include "app/explorer_state.h"
#include "app/navigation.h"
#include "collab/share_endpoint.h"
#include "model/workspace_metadata.h"
#include "sharing/share_menu.h"
#include "sharing/sharing_sheet.h"
#include "ui/desktop.h"

#include <chrono>

namespace files::app {

namespace {

    constexpr char share_failed_code[] = "files.share_failed";

    model::Entry const* selected_entry(ExplorerState const& state)
    {
        // Only an in-range primary entry of a selection of exactly one counts; with two items
        // selected, or with a stale index past the listing, the result is null.
        auto const primary = state.selection.primary();
        if (state.selection.size() != 1 || !primary || *primary >= state.location.entries.size())
            return nullptr;
        return &state.location.entries[*primary];
    }

    // No endpoint for the file under the workspace roots means sharing is not offered for it.
    std::optional<std::filesystem::path> endpoint_of(ExplorerState const& state, std::filesystem::path const& file)
    {
        return collaboration::share_service_endpoint(file, state.environment.workspace_roots);
    }

    // The menus and badges show the new grants at once: the listed entry
    // takes the projection as the file system now shows it.
    void reread_share_projection(ExplorerState& state, std::filesystem::path const& file)
    {
        // The summary is read once and moved into the first entry whose path matches; the loop
        // stops there.
        auto summary = model::read_share_summary(file.native());
        for (auto& entry : state.location.entries) {
            if (entry.path != file.native())
                continue;
            entry.edit_workspace().share = model::OptionalRecord<model::ShareSummary>(std::move(summary));
            // A re-read that started before this is older than what is shown.
            ++state.location.listing_serial;
            break;
        }
    }

}

bool sharing_offered(ExplorerState const& state, model::Entry const& entry)
{
    // A file qualifies only if it is not a folder, has a workspace record id, and resolves to a
    // share endpoint.
    return !entry.is_dir && entry.workspace().record_id && endpoint_of(state, entry.path);
}

base::Result<void> start_share(ExplorerState& state, sharing::ShareChange const& change)
{
    auto& sharing = state.features.sharing;
    sharing::ShareContext context;
    // Tells prepare_share whether a share job already exists.
    context.job_running = sharing.job.has_value();
    // Without a single selected entry the context keeps its default target.
    if (auto const* entry = selected_entry(state))
        context.target = sharing::ShareTarget { entry->path, entry->workspace().record_id, entry->is_dir };
    // The lambda captures state by reference.
    context.endpoint = [&](std::filesystem::path const& file) { return endpoint_of(state, file); };
    context.people = &state.features.identities;
    context.now_ms = sharing::epoch_ms(std::chrono::system_clock::now());
    auto prepared = sharing::prepare_share(change, context);
    // The notice is set from the error before the error is moved into the returned failure;
    // reversing the two would show a moved-from error.
    if (!prepared) {
        set_notice(state, prepared.error());
        return base::fail(std::move(prepared.error()));
    }
    set_notice(state, prepared->progress);
    // The wake callback lets the desktop run a pass, so poll_share_job can pick up the outcome.
    sharing.job = sharing::start_share_job(std::move(*prepared), [] { ui::desktop().wake(); });
    return {};
}

bool adopt_share_effect(ExplorerState& state, ui::InvocationId const& id)
{
    auto& job = state.features.sharing.job;
    // Refuses when there is no job, when the job already answers an effect, or when another effect
    // is active.
    if (!job || job->answers_effect || state.effect)
        return false;
    (void)mark_effect_in_flight(state, id);
    job->answers_effect = true;
    return true;
}

bool poll_share_job(ExplorerState& state)
{
    auto& job = state.features.sharing.job;
    if (!job)
        return false;
    // take yields nothing until the job has finished, and then nothing in the state changes.
    auto outcome = job->slot->take();
    if (!outcome)
        return false;
    // The flag is copied first because reset destroys the job that holds it.
    bool const answers_effect = job->answers_effect;
    job.reset();
    auto result = sharing::describe_outcome(*outcome, state.features.identities);
    // A clipboard that refuses the text is not reported apart: the notice
    // still says the link was copied.
    if (result.link)
        ui::desktop().copy_text(*result.link);
    set_notice(state, result.notice);
    if (result.succeeded)
        reread_share_projection(state, outcome->file);
    // The effect is answered only while it is still open; one that has already finished keeps its
    // earlier answer.
    if (answers_effect && state.effect && !state.effect->finished) {
        auto answer = result.succeeded ? ui::EffectResult::succeeded()
                                       : ui::EffectResult::failed(share_failed_code, result.notice, false);
        (void)state.effect->slot->fill(EffectOutcome { std::move(answer), std::nullopt, false, {} });
        (void)poll_effect(state);
    }
    state.presentation.redraw = true;
    return true;
}

void open_sharing_sheet(ExplorerState& state)
{
    auto const* entry = selected_entry(state);
    if (!entry)
        return;
    auto const& share = entry->workspace().share;
    // A file without a share projection passes null to the sheet text.
    auto text = sharing::sharing_sheet_text(entry->name, share ? &*share : nullptr, state.features.identities);
    Sheet sheet;
    sheet.title = std::move(text.title);
    sheet.summary = std::move(text.summary);
    sheet.detail_lines = std::move(text.lines);
    state.sheet = std::move(sheet);
}

SharingMenu sharing_menu_entries(ExplorerState const& state, model::Entry const& entry)
{
    // Items that carry a change become Share commands; the others open the sharing sheet.
    auto const as_entries = [](std::vector<sharing::ShareMenuItem> items) {
        std::vector<MenuEntry> entries;
        entries.reserve(items.size());
        for (auto& item : items) {
            std::optional<Command> command
                = item.change ? Command(cmd::Share { std::move(*item.change) }) : Command(cmd::OpenSharingSheet {});
            entries.push_back(MenuEntry { std::move(item.label), std::move(command), ui::MenuCheck::None });
        }
        return entries;
    };
    SharingMenu menu;
    // Offers appear only for reachable files, while grants are listed either way, with
    // reachability passed on.
    bool const reachable = sharing_offered(state, entry);
    if (reachable)
        menu.offers = as_entries(sharing::share_offers(state.features.identities));
    auto const& share = entry.workspace().share;
    auto grants = as_entries(sharing::grant_items(share ? &*share : nullptr, state.features.identities, reachable));
    if (!grants.empty()) {
        // The first is the sharing sheet; the revocations follow it.
        menu.access.push_back(std::move(grants.front()));
        // The items after the first are moved into the revocations.
        menu.revocations.assign(std::make_move_iterator(grants.begin() + 1), std::make_move_iterator(grants.end()));
    }
    return menu;
}

}
