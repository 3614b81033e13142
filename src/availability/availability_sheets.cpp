/*
 * Builds the resolved texts of the availability sheet and of the destructive eviction sheet. Each
 * line is first chosen as a message id with arguments taken from the availability record, then
 * passed to the caller's resolver. The exception is the transfer line when the record holds an
 * error: that line is the error text itself, passed through display_name and visible_name. The
 * destructive sheet depends only on the item count and fixed ids.
 */
#include "availability/availability_sheets.h"

#include "model/display_name.h"
#include "model/visible_name.h"

namespace files::availability {

namespace {

    using fileops::Message;

    Message residency_line(model::AvailabilityRecord const& record)
    {
        // Resident leaves the switch and shares the final return, so any value outside the three
        // enumerators also reads as stored with its byte count.
        switch (record.residency) {
        case model::ResidencyState::NotResident:
            return { "files-not-stored", {} };
        case model::ResidencyState::Partial:
            return { "files-partly-stored", { fileops::count_argument("bytes", record.resident_bytes) } };
        case model::ResidencyState::Resident:
            break;
        }
        return { "files-stored", { fileops::count_argument("bytes", record.resident_bytes) } };
    }

    Message policy_line(model::AvailabilityRecord const& record)
    {
        if (record.policy == model::AvailabilityPolicy::Automatic)
            return { "files-automatic-storage", {} };
        // Any policy other than automatic reads as kept offline, with its own id when the policy
        // comes from a parent folder.
        return { record.policy_inherited ? "files-kept-offline-parent" : "files-kept-offline", {} };
    }

    Message replicas_line(model::AvailabilityRecord const& record)
    {
        // Unknown replicas give a fixed unverified line instead of the two counts.
        if (record.replicas == model::ReplicaState::Unknown)
            return { "files-replica-unverified", {} };
        return { "files-replica-counts",
            { fileops::count_argument("reachable", record.reachable_replicas),
                fileops::count_argument("durable", record.durable_replicas) } };
    }

    char const* phase_id(model::TransferPhase phase)
    {
        switch (phase) {
        case model::TransferPhase::Idle:
            return "files-transfer-idle";
        case model::TransferPhase::Queued:
            return "files-transfer-queued";
        case model::TransferPhase::Downloading:
            return "files-transfer-downloading";
        case model::TransferPhase::Uploading:
            return "files-transfer-uploading";
        case model::TransferPhase::Verifying:
            return "files-transfer-verifying";
        }
        return "files-transfer-idle";
    }

    // The file system's own words when it reported an error, shown so that
    // no control character in them can reorder the line.
    std::string transfer_line(model::AvailabilityRecord const& record, fileops::MessageResolver const& resolve)
    {
        if (record.last_error)
            return model::visible_name(model::display_name(*record.last_error));
        // The phase text is resolved first and inserted as the state argument of the outer
        // message, so the resolver runs twice for this line.
        return resolve({ "files-transfer-state", { { "state", resolve({ phase_id(record.phase), {} }) } } });
    }

}

SheetText availability_sheet(
    std::string_view name, model::AvailabilityRecord const& record, fileops::MessageResolver const& resolve)
{
    SheetText sheet;
    sheet.title
        = resolve({ "files-availability-title", { { "name", model::visible_name(model::display_name(name)) } } });
    // The order is fixed as residency, policy, replicas, transfer; the summary stays empty on this
    // sheet.
    sheet.lines = { resolve(residency_line(record)), resolve(policy_line(record)), resolve(replicas_line(record)),
        transfer_line(record, resolve) };
    return sheet;
}

SheetText destructive_eviction_sheet(std::size_t count, fileops::MessageResolver const& resolve)
{
    SheetText sheet;
    sheet.title = resolve({ "files-destructive-eviction-title", {} });
    sheet.summary = resolve({ "files-destructive-eviction-summary", { fileops::count_argument("count", count) } });
    // Three fixed warning lines; only the summary carries the count.
    sheet.lines = { resolve({ "files-destructive-eviction-no-replica", {} }),
        resolve({ "files-destructive-eviction-loss", {} }), resolve({ "files-destructive-eviction-protected", {} }) };
    return sheet;
}

}
