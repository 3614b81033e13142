/*
 * Turns Nearby Send events into English status-bar lines, appending whatever staging problems the
 * event reports.
 */
#include "nearby_send/status_text.h"

namespace files::nearby_send {

namespace {

    // Appends each reported problem in a fixed order, each after "; ". A private staging location
    // without a reason still ends in ": ", because the reason defaults to the empty string.
    std::string with_staging(std::string text, StagingProblems const& staging)
    {
        if (staging.source_restoration_failed)
            text += "; source restoration failed: " + *staging.source_restoration_failed;
        if (staging.staged_data_retained)
            text += "; staged data retained at " + *staging.staged_data_retained;
        if (staging.private_staging_location)
            text += "; private staging retained at " + *staging.private_staging_location + ": "
                + staging.private_staging_reason.value_or("");
        return text;
    }

}

std::string unavailable_text(std::string const& reason) { return "Nearby Send unavailable: " + reason; }

std::string event_status(Event const& event)
{
    // Offer and Withdrawn events have no status line and fall through to the empty string; Message
    // events skip the staging suffix.
    switch (event.kind) {
    case EventKind::Queued:
        return with_staging("Queued " + event.item + " for " + event.device, event.staging);
    case EventKind::Sending:
        return with_staging("Sending " + event.item + " · " + std::to_string(event.percent) + "%", event.staging);
    case EventKind::Failed:
        return with_staging("Nearby Send failed: " + event.reason + " · retry available", event.staging);
    case EventKind::Cancelled:
        return with_staging("Nearby Send cancelled: " + event.detail, event.staging);
    case EventKind::Completed:
        return with_staging("Nearby Send completed: " + event.detail, event.staging);
    case EventKind::Offer:
    case EventKind::Withdrawn:
        break;
    case EventKind::Message:
        return "Nearby Send: " + event.message;
    }
    return {};
}

}
