/*
 * Reads the shown folder, either inline or on a detached thread, and applies the result to the
 * explorer's state. listing_request copies what a read needs out of the state. start_listing
 * cancels any read in flight and either runs run_listing at once or hands it to a worker that
 * fills a shared result slot. poll_listing takes that result and routes it through apply_listing
 * to the load or the re-read path. One process-wide counter covers every detached thread,
 * including those that only free large listings, so wait_for_listing_workers can wait for all of
 * them.
 */
#include "app/listing_job.h"

#include "app/command_executor.h"
#include "app/explorer_state.h"
#include "app/navigation.h"
#include "app/record_search.h"
#include "app/trash_browsing.h"
#include "fileops/transfer_recovery.h"
#include "i18n/translate.h"
#include "model/listing.h"
#include "model/reread.h"
#include "model/sorting.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace files::app {

namespace {

    // Threads that read or free listings and have not finished; an explorer
    // that goes away waits for them, so none outlives what it uses.
    std::atomic<int> running_workers { 0 };

    // The counter goes up before the thread exists. If creating the thread throws, it goes down
    // again and the exception is rethrown, so the count never includes a thread that never ran.
    template<typename Work> void run_detached(Work work)
    {
        running_workers.fetch_add(1);
        try {
            std::thread([work = std::move(work)]() mutable {
                {
                    // Whatever the work holds is gone before it counts as done.
                    auto own = std::move(work);
                    own();
                }
                running_workers.fetch_sub(1);
            }).detach();
        } catch (...) {
            running_workers.fetch_sub(1);
            throw;
        }
    }

    // Below this many entries freeing a listing costs less than a thread.
    constexpr std::size_t entries_worth_a_thread = 4096;

    // The paths to select come from the options given to start_listing and may be empty.
    void select_after(ExplorerState& state, ListingInFlight const& flight)
    {
        if (!flight.select_after.empty())
            select_paths(state, flight.select_after);
    }

    // A success installs the new entries and digest, a quiet failure leaves an empty listing, and
    // any other failure records why. Every outcome then ends the loading state, bumps the
    // generation and serial counters, and schedules the next refresh.
    bool apply_load(ExplorerState& state, ListingInFlight const& flight, ListingResult result)
    {
        if (!result.recovered.empty())
            set_notice(state, std::move(result.recovered));
        if (result.listed) {
            // std::exchange installs the new entries and passes the old vector to discard_listing,
            // which frees a large one off the interface thread.
            discard_listing(std::exchange(state.location.entries, std::move(*result.listed)));
            state.location.listing_digest = result.digest;
            // The order asked for may have changed while the worker read.
            if (flight.sort_key != state.view.sort_key || flight.order != state.view.sort_order())
                model::sort_entries(state.location.entries, state.view.sort_key, state.view.sort_order());
        } else if (flight.quiet_failure) {
            // The clear is needed because a large listing is moved out by discard_listing, which
            // leaves this vector in a moved-from state.
            discard_listing(std::move(state.location.entries));
            state.location.entries.clear();
            state.location.listing_digest.reset();
        } else {
            discard_listing(std::move(state.location.entries));
            set_load_failure(state, result.listed.error());
            state.location.listing_digest.reset();
        }
        // The read-only notice is skipped when a load error is recorded.
        if (!state.location.load_error && result.inside_archive)
            set_notice(state, i18n::translate("files-archive-read-only"));
        state.location.loading = false;
        ++state.location.load_generation;
        // Bumping the serial makes any re-read started against the old listing stale, so
        // apply_reread will not show it.
        ++state.location.listing_serial;
        state.presentation.redraw = true;
        // Counted from the end of the load, so a long load is not followed
        // by a second one at once.
        state.location.next_refresh_at = ui::Clock::now() + model::refresh_interval(state.location.entries.size());
        // The paths are selected only on a load that has no error recorded.
        if (!state.location.load_error)
            select_after(state, flight);
        step_record_search(state);
        return true;
    }

    // The shown listing is replaced only when the read still matches the listing on show and its
    // content differs. The selection is then carried over to the new entries.
    bool apply_reread(ExplorerState& state, ListingInFlight const& flight, ListingResult result)
    {
        // Answers false without calling select_after, so a stale re-read selects nothing.
        if (flight.serial != state.location.listing_serial) {
            // The listing was re-sorted or replaced while this read ran: read
            // again at the next chance rather than showing a stale order.
            state.location.next_refresh_at = ui::Clock::now();
            return false;
        }
        // Either the worker found the digest unchanged or the read failed. In both cases the shown
        // listing stays, and a failed re-read shows no error.
        if (result.unchanged || !result.listed) {
            select_after(state, flight);
            return false;
        }
        auto& fresh = *result.listed;
        // Where both sides carry a digest it tells; elsewhere (the Trash)
        // the entries are compared.
        bool const unchanged = result.digest && state.location.listing_digest
            ? *result.digest == *state.location.listing_digest
            : fresh == state.location.entries;
        if (unchanged) {
            discard_listing(std::move(fresh));
            select_after(state, flight);
            return false;
        }
        // The selection holds indices into the old entries, so it is captured before those entries
        // are replaced and remapped afterwards.
        auto remembered = model::remember_selection(
            state.location.entries, { state.selection.selected(), state.selection.primary() });
        discard_listing(std::exchange(state.location.entries, std::move(fresh)));
        state.location.listing_digest = result.digest;
        ++state.location.listing_serial;
        auto remapped = model::remap_selection(remembered, state.location.entries);
        state.selection.assign(remapped.selected, remapped.primary);
        state.presentation.redraw = true;
        select_after(state, flight);
        return true;
    }

}

// The order of steps is fixed. A load first brings back interrupted transfers and then tries the
// archive hook. Anything not inside an archive is read either as the Trash or as a folder.
ListingResult run_listing(ListingRequest const& request, std::stop_token const& stop)
{
    ListingResult result;
    if (request.kind == ListingKind::Load) {
        result.recovered = fileops::recover_interrupted_transfers(request.path, message_resolver());
        if (request.list_archive) {
            // A hook that answers nothing leaves inside_archive false, so the path falls through
            // to an ordinary read. A hook that answers with an error still counts as inside an
            // archive.
            if (auto archived = request.list_archive(request.path)) {
                result.inside_archive = true;
                result.listed = std::move(*archived);
            }
        }
    }
    if (!result.inside_archive) {
        if (request.trash) {
            result.listed = list_trash_entries();
        } else {
            // Only re-reads carry a known digest. When the folder digest equals it, the function
            // returns early with unchanged set and listed left as its default empty vector.
            if (request.known_digest) {
                // An unchanged folder costs its status reads and nothing else.
                auto digest = model::folder_digest(request.path, stop);
                if (digest && *digest == *request.known_digest) {
                    result.unchanged = true;
                    return result;
                }
            }
            auto read = model::read_location(request.path, request.workspace_roots, stop);
            if (read) {
                // The synchronising file system can change what it projects
                // (a download finished, a share made) without touching any
                // status: a workspace folder is always listed and compared.
                if (!model::is_inside_roots(request.path, request.workspace_roots))
                    result.digest = read->digest;
                result.listed = std::move(read->entries);
            } else {
                result.listed = std::unexpected(read.error());
            }
        }
    }
    // Hiding and sorting happen on the worker, so apply_load re-sorts only when the order changed
    // while the read ran.
    if (result.listed) {
        if (!request.show_hidden)
            model::hide_dot_entries(*result.listed);
        model::sort_entries(*result.listed, request.sort_key, request.order);
    }
    return result;
}

ListingRequest listing_request(ExplorerState const& state, ListingKind kind)
{
    ListingRequest request;
    request.kind = kind;
    request.path = state.location.current_path;
    request.trash = is_trash_folder(state, state.location.current_path);
    request.show_hidden = state.view.show_hidden;
    request.sort_key = state.view.sort_key;
    request.order = state.view.sort_order();
    request.workspace_roots = state.environment.workspace_roots;
    // Only loads carry the archive hook, and only re-reads carry the digest of the listing on
    // show.
    switch (kind) {
    case ListingKind::Load:
        request.list_archive = state.location.load_hooks.list_archive;
        break;
    case ListingKind::Reread:
        request.known_digest = state.location.listing_digest;
        break;
    }
    return request;
}

bool apply_listing(ExplorerState& state, ListingInFlight const& flight, ListingResult result)
{
    switch (flight.kind) {
    case ListingKind::Load:
        return apply_load(state, flight, std::move(result));
    case ListingKind::Reread:
        return apply_reread(state, flight, std::move(result));
    }
    // Reached only for a kind outside the enumeration.
    return false;
}

void cancel_listing(ExplorerState& state)
{
    if (!state.location.listing)
        return;
    // The stop request lets the worker's digest and directory reads end early. Resetting drops
    // this side's slot, so a late result is never polled; the worker keeps its own reference until
    // it finishes.
    state.location.listing->stop.request_stop();
    state.location.listing.reset();
}

bool start_listing(ExplorerState& state, ListingRequest request, ListingOptions options)
{
    cancel_listing(state);
    ListingInFlight flight;
    flight.kind = request.kind;
    // The serial is recorded before the read starts, so apply_reread can tell that the listing was
    // replaced in between.
    flight.serial = state.location.listing_serial;
    flight.sort_key = request.sort_key;
    flight.order = request.order;
    flight.select_after = std::move(options.select_after);
    flight.quiet_failure = options.quiet_failure;
    flight.after_command = options.after_command;
    // Without a wake function, or when at_once is asked for, the read runs inline. It uses a
    // default stop token that never requests stop and goes through the same apply path.
    if (options.at_once || !state.location.load_hooks.wake) {
        auto result = run_listing(request, {});
        return apply_listing(state, flight, std::move(result));
    }
    flight.slot = base::ResultSlot<ListingResult>::create(state.location.load_hooks.wake);
    // The worker captures the slot, the request and a stop token, never the state, so it does not
    // depend on the explorer.
    run_detached([slot = flight.slot, request = std::move(request), stop = flight.stop.get_token()] {
        (void)slot->fill(run_listing(request, stop));
    });
    state.location.listing = std::move(flight);
    // A background read reports no change yet; poll_listing reports the change later.
    return false;
}

bool poll_listing(ExplorerState& state)
{
    if (!state.location.listing)
        return false;
    // take answers nothing until the worker has filled the slot.
    auto result = state.location.listing->slot->take();
    if (!result)
        return false;
    // The flight is moved out and the member cleared before applying, so the result is applied
    // once and no read counts as in flight during apply_listing.
    auto flight = std::move(*state.location.listing);
    state.location.listing.reset();
    return apply_listing(state, flight, std::move(*result));
}

void discard_listing(std::vector<model::Entry>&& entries)
{
    // A 100-entry listing is cleared right here. A 5000-entry one is moved into a thread whose
    // empty lambda destroys it when the thread ends.
    if (entries.size() < entries_worth_a_thread) {
        entries.clear();
        return;
    }
    run_detached([doomed = std::move(entries)] {});
}

void wait_for_listing_workers()
{
    // Polls every millisecond and gives up after five seconds even if workers remain.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running_workers.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}
