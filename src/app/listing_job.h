#pragma once

// Reading the shown folder: the first read of a location (a load) and the
// periodic re-read. Where the explorer has a wake function, a read runs on a
// worker of its own while the interface keeps drawing, and its result is
// applied in one step at the next synchronisation; a newer read stops and
// drops an older one. Without one (tests, screenshot scenes) a read runs at
// once, through the same steps.

#include "base/result.h"
#include "base/result_slot.h"
#include "model/entry.h"
#include "model/folder_digest.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace files::app {

struct ExplorerState;

enum class ListingKind : std::uint8_t { Load, Reread };

// Everything a read needs, copied out of the explorer's state so the worker
// touches nothing else.
struct ListingRequest {
    ListingKind kind { ListingKind::Load };
    std::filesystem::path path;
    bool trash { false };
    bool show_hidden { false };
    model::SortKey sort_key { model::SortKey::Name };
    model::SortOrder order { model::SortOrder::Ascending };
    std::vector<std::filesystem::path> workspace_roots;
    // Loads only: lists a location inside an archive, or answers nothing.
    std::function<std::optional<base::Result<std::vector<model::Entry>>>(std::filesystem::path const&)> list_archive;
    // Re-reads only: the digest of the listing on show, when it has one.
    std::optional<model::FolderDigest> known_digest;
};

struct ListingResult {
    // Empty when a re-read found the folder unchanged.
    base::Result<std::vector<model::Entry>> listed { std::vector<model::Entry> {} };
    // What a local folder's listing was read from.
    std::optional<model::FolderDigest> digest;
    bool unchanged { false };
    bool inside_archive { false };
    // What bringing back interrupted transfers did, for the notice.
    std::string recovered;
};

// The read in flight.
struct ListingInFlight {
    ListingKind kind { ListingKind::Load };
    // The listing serial it was started against: a re-read whose serial no
    // longer matches read a listing that has since been replaced.
    std::uint64_t serial { 0 };
    std::shared_ptr<base::ResultSlot<ListingResult>> slot;
    std::stop_source stop;
    // The order the worker sorts in.
    model::SortKey sort_key { model::SortKey::Name };
    model::SortOrder order { model::SortOrder::Ascending };
    // What a load selects once it lands (the folder just left, going up).
    std::vector<std::filesystem::path> select_after;
    // A load that fails leaves the folder empty instead of showing why.
    bool quiet_failure { false };
    // A re-read a command asked for: the window counts as busy until it
    // lands, so whoever waits for the command sees its result.
    bool after_command { false };
};

struct ListingOptions {
    std::vector<std::filesystem::path> select_after;
    bool quiet_failure { false };
    bool after_command { false };
    // Read and apply before returning even where a worker could read.
    bool at_once { false };
};

// From this many entries a command's re-read runs on the worker.
inline constexpr std::size_t command_reread_in_background_from = 10000;

// Reads as the request says; the worker's whole task. Loads first bring back
// into sight what a transfer killed in the folder left hidden.
[[nodiscard]] ListingResult run_listing(ListingRequest const& request, std::stop_token const& stop);

// A request for the current state's folder, sort and filters.
[[nodiscard]] ListingRequest listing_request(ExplorerState const& state, ListingKind kind);

// Stops and forgets the read in flight, if any.
void cancel_listing(ExplorerState& state);

// Starts a read, replacing any in flight; without a wake function (or with
// `at_once`) it runs and is applied before this returns, and answers
// whether the shown listing changed.
bool start_listing(ExplorerState& state, ListingRequest request, ListingOptions options = {});

// Applies the result of `flight`: a load replaces the listing (or shows
// why it failed), a re-read replaces it only when something changed,
// keeping the selection by identity. True when the shown listing changed.
bool apply_listing(ExplorerState& state, ListingInFlight const& flight, ListingResult result);

// Applies a finished read. True when the shown listing changed.
bool poll_listing(ExplorerState& state);

// Hands a listing that is no longer shown to a thread that frees it, so
// dropping a million entries does not hold up the interface.
void discard_listing(std::vector<model::Entry>&& entries);

// Waits, a few seconds at most, until no worker of any explorer reads or
// frees a listing.
void wait_for_listing_workers();

}
