// The sharing items of the context menu and the sharing sheet, built from a
// file's share projection and the trusted people.

#include "i18n/format.h"
#include "i18n/translate.h"
#include "sharing/share_menu.h"
#include "sharing/sharing_sheet.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace files::sharing {
namespace {

    using collaboration::TrustedDevice;
    using collaboration::TrustedIdentities;
    using collaboration::TrustedPerson;
    using model::GrantStatus;
    using model::ShareGrant;

    // Every byte of the key is `fill`, so helpers given different fills build different keys that
    // tests can match against people and grants.
    Key32 key(std::uint8_t fill)
    {
        Key32 value {};
        value.fill(fill);
        return value;
    }

    // With `with_device` false the person keeps an empty device list, which is how the share menu
    // test makes a person who gets no offers; otherwise one "Laptop" device is built from the same
    // fill and key(200).
    TrustedPerson person(std::uint8_t fill, std::string name, bool with_device = true)
    {
        TrustedPerson result { key(fill), std::move(name), {} };
        if (with_device)
            result.devices.push_back(TrustedDevice { "Laptop", key(fill), key(200), {}, 0, std::nullopt });
        return result;
    }

    // Only byte 15 is set, so grants built with different `n` get ids that differ in their last
    // byte and id(n) names grant n in the expectations.
    Uuid id(std::uint8_t last)
    {
        Uuid value;
        value.bytes[15] = last;
        return value;
    }

    // Odd `n` gives Edit and even `n` gives View, so grant(1) can edit and grant(2) can only view;
    // the sheet test's expected permissions follow this parity.
    ShareGrant grant(std::uint8_t n, std::optional<Key32> who, GrantStatus status, std::optional<std::uint64_t> expiry)
    {
        ShareGrant result;
        result.grant_id = id(n);
        result.person = who;
        result.status = status;
        result.expires_at_ms = expiry;
        result.permission = n % 2 ? model::GrantPermission::Edit : model::GrantPermission::View;
        return result;
    }

    TEST(ShareMenu, SixteenPeopleWithDevicesThenTheLinks)
    {
        TrustedIdentities people;
        people.push_back(person(99, "Nobody's Device", false));
        for (std::uint8_t i = 0; i < 20; ++i)
            people.push_back(person(i, "Person " + std::to_string(100 + i)));
        // The first pushed person has no device, and the twenty after it are named "Person 100" to
        // "Person 119" in order.
        auto const items = share_offers(people);

        auto const share_with = [](std::string const& name) {
            return i18n::translate_with("files-share-with", { { "person", name } });
        };
        // 16 people, each "Share with" and eight composers; the person
        // without a device is skipped, and the last four are cut.
        ASSERT_EQ(items.size(), 16u * 9 + 13);
        EXPECT_EQ(items[0].label, share_with("Person 100"));
        EXPECT_EQ(items[9].label, share_with("Person 101"));
        // Index 15 * 9 = 135 is the heading of the sixteenth person with a device, "Person 115",
        // since each person takes nine items.
        EXPECT_EQ(items[15 * 9].label, share_with("Person 115"));
        // "Person 116" must not appear under any label, which shows the cut drops the whole person
        // and not just some of their items.
        EXPECT_EQ(
            std::ranges::count_if(items, [&](auto const& item) { return item.label == share_with("Person 116"); }), 0);
        // Within a person, items 1 to 4 are the View composers and items 5 to 8 the Edit ones,
        // with Day first and Never last in each group.
        EXPECT_EQ(items[1].change, share_with_person(key(0), Permission::View, Expiry::Day));
        EXPECT_EQ(items[4].change, share_with_person(key(0), Permission::View, Expiry::Never));
        EXPECT_EQ(items[8].change, share_with_person(key(0), Permission::Edit, Expiry::Never));

        // The links start right after the 144 person items: a one-time link, then 12 composers (2
        // permissions times 3 expiries times 2 use limits).
        auto const links = std::span(items).subspan(16 * 9);
        EXPECT_EQ(links[0].label, i18n::translate("files-copy-one-time-link"));
        EXPECT_EQ(links[0].change, ShareChange { OneTimeLink {} });
        auto const composer = [](Permission permission, Expiry expiry, Uses uses) {
            return ShareChange { ShareWithOptions { { std::nullopt, permission, expiry, uses } } };
        };
        // The order is permission, then expiry, then uses, with uses changing fastest: links[1] is
        // View, Day, one use and links[2] is the same with 10 uses.
        EXPECT_EQ(links[1].change, composer(Permission::View, Expiry::Day, OneUse {}));
        EXPECT_EQ(links[2].change, composer(Permission::View, Expiry::Day, BoundedUses { 10 }));
        EXPECT_EQ(links[3].change, composer(Permission::View, Expiry::Week, OneUse {}));
        // links[12], the last one, is Edit, Month, 10 uses.
        EXPECT_EQ(links[12].change, composer(Permission::Edit, Expiry::Month, BoundedUses { 10 }));
        // The composer label is built from translated choices, with the bounded use count passed
        // as the number 10.
        EXPECT_EQ(links[2].label,
            i18n::translate_with("files-share-composer-link",
                { { "permission", i18n::translate("files-share-choice-view") },
                    { "expiry", i18n::translate("files-share-choice-day") },
                    { "uses", i18n::translate_with("files-share-choice-bounded-uses", { { "count", 10 } }) } }));
    }

    TEST(ShareMenu, OneRevocationPerActiveGrant)
    {
        TrustedIdentities const people { person(1, "Ada") };
        model::ShareSummary summary;
        // Grants 1 to 3 are active: a link with no person, Ada's, and one for key(7), who is not
        // among the trusted people. Grants 4 and 5 are revoked and exhausted.
        summary.grants = { grant(1, std::nullopt, GrantStatus::Active, 5), grant(2, key(1), GrantStatus::Active, {}),
            grant(3, key(7), GrantStatus::Active, {}), grant(4, key(1), GrantStatus::Revoked, {}),
            grant(5, std::nullopt, GrantStatus::Exhausted, {}) };
        // Items come out as a heading without a change, followed by one revocation for each active
        // grant in grant order; revoked and exhausted grants get none.
        auto const items = grant_items(&summary, people, true);
        auto const revoke = [](std::string const& subject) {
            return i18n::translate_with("files-revoke-subject", { { "subject", subject } });
        };
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0], (ShareMenuItem { i18n::translate("files-sharing-access"), std::nullopt }));
        EXPECT_EQ(items[1], (ShareMenuItem { revoke(i18n::translate("files-shared-link")), RevokeGrant { id(1) } }));
        EXPECT_EQ(items[2], (ShareMenuItem { revoke("Ada"), RevokeGrant { id(2) } }));
        // A grantee who is not a trusted person is named by the short form of their key.
        EXPECT_EQ(items[3], (ShareMenuItem { revoke(collaboration::short_key(key(7))), RevokeGrant { id(3) } }));

        // Without the service only the sheet; without a projection nothing.
        EXPECT_EQ(grant_items(&summary, people, false).size(), 1u);
        EXPECT_TRUE(grant_items(nullptr, people, true).empty());
    }

    TEST(SharingSheet, OneLinePerGrantAndTheDevicesOfKnownPeople)
    {
        TrustedIdentities const people { person(1, "Ada") };
        model::ShareSummary summary;
        std::uint64_t const expiry = 1'700'000'000'000;
        // Statuses are mixed on purpose, because the sheet lists every grant whatever its status.
        summary.grants = { grant(1, std::nullopt, GrantStatus::Active, expiry),
            grant(2, key(1), GrantStatus::Active, {}), grant(3, key(7), GrantStatus::Expired, expiry),
            grant(4, key(1), GrantStatus::Revoked, {}), grant(5, std::nullopt, GrantStatus::Exhausted, expiry) };
        auto const sheet = sharing_sheet_text("report.txt", &summary, people);
        EXPECT_EQ(sheet.title, i18n::translate_with("files-sharing-title", { { "name", "report.txt" } }));
        // The count is 2 because only grants 1 and 2 are active.
        EXPECT_EQ(sheet.summary, i18n::translate_with("files-sharing-summary", { { "count", 2 } }));

        auto const line = [&](std::string subject, char const* permission, char const* status,
                              std::optional<std::uint64_t> expires) {
            return i18n::translate_with("files-share-grant-line",
                { { "subject", std::move(subject) }, { "permission", i18n::translate(permission) },
                    { "status", i18n::translate(status) },
                    { "expiry",
                        expires ? i18n::translate_with("files-expires", { { "time", i18n::format_epoch_ms(*expires) } })
                                : i18n::translate("files-no-expiry") } });
        };
        // A known person's grant line is followed by a line with their certified devices, even for
        // the revoked grant 4; key(7) is unknown and gets no such line.
        auto const devices = i18n::translate_with("files-certified-devices",
            { { "person", "Ada" }, { "devices", collaboration::describe_devices(people[0]).front() } });
        // A grant with no person reads as an anyone link, and its expiry is formatted from
        // milliseconds since the epoch; a grant with no expiry gets the "no expiry" text.
        std::vector<std::string> const expected {
            line(i18n::translate("files-anyone-link"), "files-can-edit", "files-grant-active", expiry),
            line("Ada", "files-can-view", "files-grant-active", {}),
            devices,
            line(collaboration::short_key(key(7)), "files-can-edit", "files-grant-expired", expiry),
            line("Ada", "files-can-view", "files-grant-revoked", {}),
            devices,
            line(i18n::translate("files-anyone-link"), "files-can-edit", "files-grant-exhausted", expiry),
        };
        EXPECT_EQ(sheet.lines, expected);
    }

    TEST(SharingSheet, NoGrantsOrNoProjectionIsNotShared)
    {
        model::ShareSummary const empty;
        // The cast gives both braced elements the same pointer type, because a plain nullptr would
        // be std::nullptr_t and the initializer list could not deduce one element type.
        for (auto const* summary : { &empty, static_cast<model::ShareSummary const*>(nullptr) }) {
            auto const sheet = sharing_sheet_text("a.txt", summary, {});
            EXPECT_EQ(sheet.summary, i18n::translate("files-not-shared"));
            EXPECT_TRUE(sheet.lines.empty());
        }
    }

}
}
