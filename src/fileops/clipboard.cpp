/*
 * Copy and Cut fill the private Clipboard, Paste and drop turn it into transfers, and each command
 * reports its result as a message id with count arguments. Each item is transferred on its own, so
 * one failure is recorded and the rest still go ahead; failures keep the item's path, the error
 * text and any place where the data was retained.
 */
#include "fileops/clipboard.h"

#include "fileops/name_allocation.h"
#include "fileops/transfer.h"

#include <utility>

namespace files::fileops {

namespace {

    // Replaces whatever the clipboard held; the count is the number of newly held items.
    Message fill_clipboard(Clipboard& clipboard, std::vector<std::filesystem::path> selected, bool cut, char const* id)
    {
        clipboard.items = std::move(selected);
        clipboard.cut = cut;
        return Message { id, { count_argument("count", clipboard.items.size()) } };
    }

    TransferFailure transfer_failure(std::filesystem::path const& item, TransferError const& error)
    {
        return { item, error.text(), error.retained() };
    }

    // Names the target by its last component, or by the whole path when it has none.
    std::string destination_text(std::filesystem::path const& target)
    {
        auto name = last_component(target);
        return path_text(name ? *name : target);
    }

}

Message copy_to_clipboard(Clipboard& clipboard, std::vector<std::filesystem::path> selected)
{
    return fill_clipboard(clipboard, std::move(selected), false, "files-copied");
}

Message cut_to_clipboard(Clipboard& clipboard, std::vector<std::filesystem::path> selected)
{
    return fill_clipboard(clipboard, std::move(selected), true, "files-cut");
}

// Two failures read as "paste failed: /a: text; /b: text".
base::Result<void> PasteOutcome::invocation_result() const
{
    if (failures.empty())
        return {};
    std::string text = "paste failed: ";
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (i > 0)
            text += "; ";
        text += path_text(failures[i].item) + ": " + failures[i].text;
    }
    return base::fail(std::move(text));
}

std::optional<PasteOutcome> paste_clipboard(
    Clipboard& clipboard, std::filesystem::path const& folder, MessageResolver const& resolve)
{
    // An empty clipboard yields no outcome at all, so no notice is shown.
    if (clipboard.items.empty())
        return std::nullopt;
    PasteOutcome outcome;
    auto mode = clipboard.cut ? TransferMode::Move : TransferMode::Copy;
    for (auto const& item : clipboard.items) {
        if (auto transferred = transfer_item(item, folder, mode, resolve); !transferred)
            outcome.failures.push_back(transfer_failure(item, transferred.error()));
        else
            outcome.pasted.push_back(std::move(*transferred));
    }
    auto total = clipboard.items.size();
    // After a cut paste the clipboard keeps only the failed items, so pasting again retries just
    // those.
    if (clipboard.cut) {
        clipboard.items.clear();
        for (auto const& failure : outcome.failures)
            clipboard.items.push_back(failure.item);
    }
    // With 5 items and 2 failures the notice carries count 3 and failed 2.
    if (outcome.failures.empty()) {
        outcome.notice = Message { "files-pasted", { count_argument("count", total) } };
    } else {
        outcome.notice = Message { "files-pasted-with-failures",
            { count_argument("count", total - outcome.failures.size()),
                count_argument("failed", outcome.failures.size()) } };
    }
    return outcome;
}

DropSkip drop_skip_reason(std::filesystem::path const& item, std::filesystem::path const& target)
{
    // AlreadyInFolder is tested first, so an item that is both in the target and related to it
    // reports that reason.
    if (auto parent = parent_folder(item); parent && same_path(*parent, target))
        return DropSkip::AlreadyInFolder;
    if (same_path(item, target))
        return DropSkip::IsTarget;
    if (is_within(target, item))
        return DropSkip::ContainsTarget;
    return DropSkip::None;
}

DropOutcome drop_move(
    std::vector<std::filesystem::path>& dragged, std::filesystem::path const& target, MessageResolver const& resolve)
{
    // The dragged list is emptied before any move, whatever the outcome.
    auto items = std::exchange(dragged, {});
    DropOutcome outcome;
    for (auto const& item : items) {
        // Skipped items count neither as moved nor as failed.
        if (drop_skip_reason(item, target) != DropSkip::None)
            continue;
        if (auto moved = move_item(item, target, resolve); moved)
            ++outcome.moved;
        else
            outcome.failures.push_back(transfer_failure(item, moved.error()));
    }
    // The folder is re-read only when at least one item actually moved.
    outcome.reload_folder = outcome.moved > 0;
    auto destination = destination_text(target);
    if (!outcome.failures.empty()) {
        outcome.notice = Message { "files-moved-with-failures",
            { count_argument("moved", outcome.moved), { "destination", destination },
                count_argument("failed", outcome.failures.size()) } };
    } else if (outcome.moved > 0) {
        outcome.notice = Message { "files-moved-to-folder",
            { count_argument("count", outcome.moved), { "destination", destination } } };
    } else {
        outcome.notice = Message { "files-nothing-to-move", {} };
    }
    return outcome;
}

}
