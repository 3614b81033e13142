/*
 * Checks which glyph and tone badge_for picks for an entry, one table row per rule, from link
 * kinds down to replica counts. with sets an entry's sync state and availability record, link sets
 * its link kind, and resident builds a resident record with a given policy, replica state and
 * durable count; each row names the badge it expects, or none.
 */
#include "views/badges.h"
#include "views/view_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace files::views;
using namespace files::model;
using view_fixtures::availability;

// One table row: a label for the trace, the entry, and the expected badge, left empty when the
// entry should get none.
struct Case {
    char const* what;
    Entry entry;
    std::optional<Badge> badge;
};

// std::nullopt for either argument leaves that part absent; with both absent the plain-file row
// expects no badge.
Entry with(std::optional<SyncState> sync, std::optional<AvailabilityRecord> record)
{
    Entry entry = view_fixtures::file("/w", "a.txt");
    entry.edit_workspace().sync = sync;
    entry.edit_workspace().availability = std::move(record);
    return entry;
}

Entry link(LinkKind kind)
{
    Entry entry = view_fixtures::file("/w", "a.txt");
    entry.link = kind;
    return entry;
}

// Residency is fixed to Resident here, so in these rows only the policy and the replicas can
// decide the badge.
AvailabilityRecord resident(AvailabilityPolicy policy, ReplicaState replicas, std::uint32_t durable)
{
    AvailabilityRecord record = availability(ResidencyState::Resident);
    record.policy = policy;
    record.replicas = replicas;
    record.durable_replicas = durable;
    return record;
}

TEST(Badges, FirstMatchingRuleWins)
{
    using G = BadgeGlyph;
    // Quiet online-only is reached three ways below: a projected sync state, a not-resident record
    // over a local sync state, and an idle not-resident record.
    Badge const quiet_online { G::OnlineOnly, BadgeTone::Quiet };
    AvailabilityRecord failed_download = availability(ResidencyState::Partial, TransferPhase::Downloading);
    failed_download.last_error = "disk full";
    // Pinned with two Known copies would give its own badge on its own; the Uploading phase is
    // added to show that the phase is checked first.
    AvailabilityRecord pinned_uploading = resident(AvailabilityPolicy::Pinned, ReplicaState::Known, 2);
    pinned_uploading.phase = TransferPhase::Uploading;

    // Where two rules could apply, the later one loses, as in record over sync, error over phase
    // and phase over pin; Attention marks broken links, transfers, pins and a Known count of zero,
    // while Unknown replicas get the Quiet form of Unreplicated.
    Case const cases[] = {
        { "plain file", with(std::nullopt, std::nullopt), std::nullopt },
        { "link to a folder", link(LinkKind::ToFolder), Badge { G::Link, BadgeTone::Quiet } },
        { "link to a file", link(LinkKind::ToOther), Badge { G::Link, BadgeTone::Quiet } },
        { "broken link", link(LinkKind::Broken), Badge { G::BrokenLink, BadgeTone::Attention } },
        { "sync local", with(SyncState::Local, std::nullopt), Badge { G::Local, BadgeTone::Quiet } },
        { "sync projected", with(SyncState::Projected, std::nullopt), quiet_online },
        { "sync downloading", with(SyncState::Downloading, std::nullopt),
            Badge { G::Downloading, BadgeTone::Attention } },
        // A record outranks the sync state.
        { "record over sync", with(SyncState::Local, availability(ResidencyState::NotResident)), quiet_online },
        { "error over phase", with(std::nullopt, failed_download), Badge { G::Error, BadgeTone::Attention } },
        { "queued", with(std::nullopt, availability(ResidencyState::Resident, TransferPhase::Queued)),
            Badge { G::Pending, BadgeTone::Attention } },
        { "verifying", with(std::nullopt, availability(ResidencyState::Resident, TransferPhase::Verifying)),
            Badge { G::Pending, BadgeTone::Attention } },
        { "phase over pin", with(std::nullopt, pinned_uploading), Badge { G::Uploading, BadgeTone::Attention } },
        { "downloading phase",
            with(std::nullopt, availability(ResidencyState::NotResident, TransferPhase::Downloading)),
            Badge { G::Downloading, BadgeTone::Attention } },
        { "idle not resident", with(std::nullopt, availability(ResidencyState::NotResident)), quiet_online },
        { "idle partly resident", with(std::nullopt, availability(ResidencyState::Partial)),
            Badge { G::Downloading, BadgeTone::Quiet } },
        { "pinned", with(std::nullopt, resident(AvailabilityPolicy::Pinned, ReplicaState::Known, 3)),
            Badge { G::Pinned, BadgeTone::Attention } },
        { "durable copies", with(std::nullopt, resident(AvailabilityPolicy::Automatic, ReplicaState::Known, 1)),
            Badge { G::Replicated, BadgeTone::Quiet } },
        { "no durable copy", with(std::nullopt, resident(AvailabilityPolicy::Automatic, ReplicaState::Known, 0)),
            Badge { G::Unreplicated, BadgeTone::Attention } },
        { "copies unknown", with(std::nullopt, resident(AvailabilityPolicy::Automatic, ReplicaState::Unknown, 0)),
            Badge { G::Unreplicated, BadgeTone::Quiet } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The optionals are compared whole, so both glyph and tone must match, and an unexpected
        // badge fails as much as a missing one.
        EXPECT_EQ(badge_for(c.entry), c.badge);
    }
}

}
