#pragma once

// The availability commands as batches of control writes, one attribute
// write per eligible selected item, on the calling thread: the file system
// only takes the request, so a write returns at once, and what it did shows
// in the projections of the next listing.
//
// Freeing local space never risks the only copy on its own: it asks for a
// plain eviction, which the file system refuses with EBUSY when it cannot
// prove a durable copy elsewhere. Those items come back as the confirmation
// list, and only evict_destructively, run for that list once the person
// confirmed, asks for an eviction without that proof.

#include "availability/eligibility.h"
#include "fileops/transfer_message.h"
#include "model/entry.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace files::availability {

struct BatchOutcome {
    // How many selected items the command acted on.
    std::size_t eligible { 0 };
    // One text per item the file system refused: the path as shown, ": "
    // and the system's error text.
    std::vector<std::string> failures;
    // Free local space only: the items whose eviction needs the person's
    // confirmation, in selection order.
    std::vector<std::filesystem::path> awaiting_confirmation;
    // What the status line says.
    fileops::Message notice;

    // Something was written, so the folder is read again.
    bool wrote() const { return eligible > 0; }
};

// Runs the command over the selected entries (in selection order): nothing
// is written when none is eligible.
BatchOutcome run_batch(BatchCommand command, std::span<model::Entry const* const> selected);

// Asks for the eviction of each path without proof of another copy. The one
// place that writes that request; only the confirmation of the destructive
// eviction sheet calls it, with exactly the paths the sheet listed.
BatchOutcome evict_destructively(std::span<std::filesystem::path const> paths);

// The failure text of one item: the path as shown, ": ", the error's text.
std::string failure_text(std::filesystem::path const& path, std::string const& error);

}
