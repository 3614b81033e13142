/*
 * Connects the explorer to the collaborative record loader and its search provider. Batches go to
 * the provider under a generation number: a reset batch starts a new generation, and other batches
 * add pages to the current one. The functions here also run the loader's index watcher, handle the
 * reveal action by navigating or selecting, and refill the places provider.
 */
#include "app/record_search.h"

#include "app/explorer_state.h"
#include "app/navigation.h"
#include "base/path_compare.h"
#include "collab/record_search.h"

namespace files::app {

// The roots are copied into the loader before the first batch. The current generation is reused
// without incrementing.
void start_record_search(ExplorerState& state)
{
    auto& search = state.features.records;
    search.loader.roots = state.environment.workspace_roots;
    auto batch = collaboration::next_batch(search.loader);
    search.provider->reset_to(search.generation, batch.records);
}

void step_record_search(ExplorerState& state)
{
    auto& search = state.features.records;
    auto batch = collaboration::next_batch(search.loader);
    // The generation is incremented before replacing the results, so the reset results are
    // published under the new number.
    if (batch.reset)
        search.provider->reset_to(++search.generation, batch.records);
    else
        search.provider->add_page(search.generation, batch.records);
    if (batch.incomplete)
        set_notice(state, collaboration::record_search_refresh_notice);
}

bool record_search_has_work(ExplorerState const& state)
{
    return collaboration::has_work(state.features.records.loader);
}

// The watcher's return value is discarded.
void watch_record_search(ExplorerState& state)
{
    (void)collaboration::watch_record_indexes(state.features.records.loader, state.environment.workspace_roots);
}

// Fails with the provider's error when the payload names no record. Otherwise the reveal either
// navigates to the record's folder or selects the record in the listing.
ui::InvokeResult reveal_record(ExplorerState& state, std::string_view payload)
{
    auto hit = state.features.records.provider->reveal_target(payload);
    if (!hit)
        return ui::InvokeResult::failed(hit.error());
    auto folder = hit->path.parent_path();
    // If the record is in another folder, navigation lists that folder with the record's path
    // preselected, and the call returns at once.
    if (hit->path.has_parent_path() && !base::same_path(folder, state.location.current_path)) {
        // The record is selected once its folder is listed.
        navigate(state, folder, state.location.load_hooks, { hit->path });
        return ui::InvokeResult::handled();
    }
    // In the current folder, the first entry matching by record id or by path is selected and
    // scrolled to. If nothing matches, the selection is left as it was and the call still answers
    // handled.
    for (std::size_t i = 0; i < state.location.entries.size(); ++i) {
        auto const& entry = state.location.entries[i];
        if (entry.workspace().record_id == hit->record_id || base::same_path(entry.path, hit->path.native())) {
            state.selection.select_only(i);
            state.presentation.reveal_primary = true;
            state.presentation.redraw = true;
            break;
        }
    }
    return ui::InvokeResult::handled();
}

void refresh_places_search(ExplorerState& state)
{
    state.features.places_search->refill(
        favorites::sidebar_places(state.environment.favourites, state.environment.system_places));
}

}
