/*
 * Turns an availability command over a selection into one attribute write per eligible item, plus
 * a status notice. run_batch filters the entries through eligible, maps the command to an
 * attribute name and value, and writes each path through write_each. It then picks the notice:
 * failures come before pending confirmations, which come before success. Only free local space
 * sends EBUSY refusals to the confirmation list. evict_destructively later writes those paths with
 * the destructive value, and there an EBUSY refusal is an ordinary failure.
 */
#include "availability/availability_batch.h"

#include "collab/control_attributes.h"
#include "model/attribute_names.h"
#include "model/display_name.h"
#include "model/visible_name.h"

#include <cerrno>

namespace files::availability {

namespace {

    namespace attribute = model::attribute;

    // The attribute name and value that one command writes.
    struct Request {
        char const* attribute;
        char const* value;
    };

    Request request_of(BatchCommand command)
    {
        switch (command) {
        case BatchCommand::KeepOffline:
            return { attribute::pin, "pinned" };
        case BatchCommand::UseAutomaticStorage:
            return { attribute::pin, "automatic" };
        case BatchCommand::RetryTransfer:
            return { attribute::availability_control, "retry" };
        case BatchCommand::FreeLocalSpace:
            return { attribute::availability_control, "evict" };
        }
        // Reached only for a value outside the enumerators, and then behaves as keep offline.
        return { attribute::pin, "pinned" };
    }

    // The notices of a command: nothing eligible, some failed, all taken.
    struct Notices {
        char const* none;
        char const* failed;
        char const* taken;
    };

    Notices notices_of(BatchCommand command)
    {
        switch (command) {
        case BatchCommand::KeepOffline:
            return { "files-no-pin-needed", "files-offline-policy-failed", "files-keeping-offline" };
        case BatchCommand::UseAutomaticStorage:
            return { "files-no-direct-pin", "files-offline-policy-failed", "files-using-automatic" };
        case BatchCommand::RetryTransfer:
            return { "files-no-retryable-transfer", "files-retry-failed", "files-retrying-transfers" };
        case BatchCommand::FreeLocalSpace:
            return { "files-no-local-space-releasable", "files-free-local-space-failed", "files-freeing-local-space" };
        }
        return { "files-no-pin-needed", "files-offline-policy-failed", "files-keeping-offline" };
    }

    // Joins the texts with "; " between them, for example {"a: x", "b: y"} gives "a: x; b: y"; no
    // texts give an empty string.
    std::string joined(std::vector<std::string> const& texts)
    {
        std::string text;
        for (auto const& one : texts) {
            if (!text.empty())
                text += "; ";
            text += one;
        }
        return text;
    }

    // Every failure text goes into the single argument named errors.
    fileops::Message failed_notice(char const* id, std::vector<std::string> const& failures)
    {
        return { id, { { "errors", joined(failures) } } };
    }

    // Writes `value` to each path; with `confirm_on_busy`, a refusal with
    // EBUSY puts the path on the confirmation list instead of the failures.
    void write_each(BatchOutcome& outcome, std::span<std::filesystem::path const> paths, char const* name,
        char const* value, bool confirm_on_busy)
    {
        for (auto const& path : paths) {
            auto written = collaboration::write_control_attribute(path.string(), name, value);
            // A successful write records nothing; each refused path lands in exactly one of the
            // two lists.
            if (written)
                continue;
            if (confirm_on_busy && written.error().is_errno(EBUSY))
                outcome.awaiting_confirmation.push_back(path);
            else
                outcome.failures.push_back(failure_text(path, written.error().text()));
        }
    }

}

// The path's shown form, then ": " and the error text as given.
std::string failure_text(std::filesystem::path const& path, std::string const& error)
{
    return model::visible_name(model::display_name(path.string())) + ": " + error;
}

BatchOutcome run_batch(BatchCommand command, std::span<model::Entry const* const> selected)
{
    auto const notices = notices_of(command);
    std::vector<std::filesystem::path> paths;
    for (auto const* entry : selected) {
        if (eligible(command, *entry))
            paths.push_back(entry->path);
    }
    BatchOutcome outcome;
    // Counts the items attempted, not the writes that succeeded, so wrote() is true even when
    // every write failed.
    outcome.eligible = paths.size();
    // Nothing eligible, including an empty selection, returns before any write with the command's
    // none notice and eligible 0.
    if (paths.empty()) {
        outcome.notice = { notices.none, {} };
        return outcome;
    }
    auto const request = request_of(command);
    // Only FreeLocalSpace sets confirm_on_busy, so for the other commands EBUSY is an ordinary
    // failure.
    write_each(outcome, paths, request.attribute, request.value, command == BatchCommand::FreeLocalSpace);
    // With 3 eligible items, one failing and one busy, the failed notice is shown, but the busy
    // path still stays in awaiting_confirmation.
    if (!outcome.failures.empty())
        outcome.notice = failed_notice(notices.failed, outcome.failures);
    else if (!outcome.awaiting_confirmation.empty())
        outcome.notice = { "files-eviction-needs-confirmation", {} };
    else
        outcome.notice = { notices.taken, { fileops::count_argument("count", outcome.eligible) } };
    return outcome;
}

BatchOutcome evict_destructively(std::span<std::filesystem::path const> paths)
{
    BatchOutcome outcome;
    // No eligibility check runs here, so every given path is counted and written.
    outcome.eligible = paths.size();
    write_each(outcome, paths, attribute::availability_control, "evict-destructive", false);
    if (!outcome.failures.empty())
        outcome.notice = failed_notice("files-free-local-space-failed", outcome.failures);
    else
        outcome.notice = { "files-destructive-eviction-started", { fileops::count_argument("count", paths.size()) } };
    return outcome;
}

}
