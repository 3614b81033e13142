#pragma once

// The points between the file-system steps of a transfer. A test installs a
// hook to stop the process at any of them and then checks that what is left
// on disk can be put right; nothing else sets it.

namespace files::fileops::detail {

enum class TransferStep {
    // The staging folder exists with its owner record, or the owner record
    // of the source's quarantine has been written.
    PrivateFolderMade,
    // One more entry was copied, or removed, inside a tree.
    EntryCopied,
    EntryRemoved,
    // The whole item is in staging.
    Copied,
    // The staged copy has its final name.
    Published,
    // The source is inside its quarantine folder.
    Quarantined,
    // The quarantine folder is gone.
    SourceRemoved,
};

using TransferStepHook = void (*)(TransferStep);

// Installs `hook` (nullptr for none) for the whole process.
void set_transfer_step_hook(TransferStepHook hook);
void reached(TransferStep step);

}
