// The checks a share request passes before anything is sent, and the
// expiry it carries.

#include "sharing/share_options.h"

#include <limits>

#include <gtest/gtest.h>

namespace files::sharing {
namespace {

    // A fixed clock and one day in milliseconds (24 * 60 * 60 * 1000).
    constexpr std::uint64_t now = 1'700'000'000'000;
    constexpr std::uint64_t day = 86'400'000;
    Uuid const record = *Uuid::parse("8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10");

    // Returns a Key32 with every byte set to fill.
    Key32 key(std::uint8_t fill)
    {
        Key32 value {};
        value.fill(fill);
        return value;
    }

    TEST(ShareOptions, LinkUsesAndExpiry)
    {
        struct Row {
            char const* name;
            ShareOptions options;
            std::optional<std::uint32_t> use_limit; // when accepted
            char const* refusal; // when refused
        };
        // For links, OneUse is accepted with a use limit of 1, and BoundedUses is accepted from 2
        // to 1000. One bounded use, 1001 uses, unlimited uses, no expiry or a named recipient are
        // each refused with their own message id.
        Row const rows[] = {
            { "one use", { std::nullopt, Permission::View, Expiry::Day, OneUse {} }, 1, nullptr },
            { "bounded 1", { std::nullopt, Permission::View, Expiry::Day, BoundedUses { 1 } }, std::nullopt,
                "files-share-invalid-uses" },
            { "bounded 2", { std::nullopt, Permission::View, Expiry::Day, BoundedUses { 2 } }, 2, nullptr },
            { "bounded 1000", { std::nullopt, Permission::Edit, Expiry::Week, BoundedUses { 1000 } }, 1000, nullptr },
            { "bounded 1001", { std::nullopt, Permission::View, Expiry::Day, BoundedUses { 1001 } }, std::nullopt,
                "files-share-invalid-uses" },
            { "unlimited", { std::nullopt, Permission::View, Expiry::Day, UnlimitedUses {} }, std::nullopt,
                "files-share-invalid-uses" },
            { "never expires", { std::nullopt, Permission::View, Expiry::Never, OneUse {} }, std::nullopt,
                "files-share-link-needs-expiry" },
            { "with a recipient", { key(7), Permission::View, Expiry::Day, OneUse {} }, std::nullopt,
                "files-share-invalid-options" },
        };
        for (auto const& row : rows) {
            SCOPED_TRACE(row.name);
            auto link = link_request(record, row.options, now);
            // Refused rows check the message id and skip the request checks.
            if (row.refusal) {
                ASSERT_FALSE(link.has_value());
                EXPECT_EQ(link.error(), row.refusal);
                continue;
            }
            ASSERT_TRUE(link.has_value()) << link.error();
            EXPECT_EQ(link->use_limit, row.use_limit);
            EXPECT_EQ(link->record_id, record);
            EXPECT_EQ(link->permission, static_cast<std::uint8_t>(row.options.permission));
            // The expiry is now plus the chosen expiry's duration, for example now + 86'400'000
            // for Expiry::Day.
            EXPECT_EQ(link->expires_at_ms, now + *expiry_duration_ms(row.options.expiry));
        }
    }

    TEST(ShareOptions, PersonDevicesAreSortedSentOnceAndBounded)
    {
        // A person share to key(9) with edit permission, a month's expiry and no use limit.
        ShareOptions const options { key(9), Permission::Edit, Expiry::Month, UnlimitedUses {} };

        std::vector<Key32> const twice { key(5), key(5) };
        auto once = person_request(record, options, twice, now);
        ASSERT_TRUE(once.has_value());
        EXPECT_EQ(once->devices, std::vector<Key32> { key(5) });
        EXPECT_EQ(once->person, key(9));
        // Edit is sent as permission 1.
        EXPECT_EQ(once->permission, 1);
        // Expiry::Month is 30 days: 1'700'000'000'000 + 2'592'000'000.
        EXPECT_EQ(once->expires_at_ms, now + 30 * day);

        // Devices are sorted and deduplicated: {3, 1, 2, 1} becomes {1, 2, 3}.
        std::vector<Key32> const unsorted { key(3), key(1), key(2), key(1) };
        EXPECT_EQ(
            person_request(record, options, unsorted, now)->devices, (std::vector<Key32> { key(1), key(2), key(3) }));

        // 33 distinct keys are refused and 32 are accepted, so at most 32 devices may be sent.
        std::vector<Key32> many;
        for (int i = 0; i < 33; ++i)
            many.push_back(key(static_cast<std::uint8_t>(i)));
        EXPECT_EQ(person_request(record, options, many, now).error(), "files-share-invalid-options");
        many.pop_back();
        EXPECT_EQ(person_request(record, options, many, now)->devices.size(), 32u);
        // 33 keys of which two are the same are 32 devices.
        many.push_back(key(0));
        // The bound applies after duplicates are removed, so 32 distinct keys plus a repeat of
        // key(0) still pass.
        EXPECT_EQ(person_request(record, options, many, now)->devices.size(), 32u);

        // A person share needs at least one device.
        EXPECT_EQ(person_request(record, options, {}, now).error(), "files-share-invalid-options");
    }

    TEST(ShareOptions, PersonSharesHaveNoUseLimitAndMayNeverExpire)
    {
        std::vector<Key32> const devices { key(1) };
        // Person shares refuse OneUse and BoundedUses alike.
        for (Uses uses : { Uses { OneUse {} }, Uses { BoundedUses { 10 } } }) {
            ShareOptions const limited { key(9), Permission::View, Expiry::Day, uses };
            EXPECT_EQ(person_request(record, limited, devices, now).error(), "files-share-invalid-options");
        }
        ShareOptions const never { key(9), Permission::View, Expiry::Never, UnlimitedUses {} };
        auto share = person_request(record, never, devices, now);
        ASSERT_TRUE(share.has_value());
        EXPECT_EQ(share->expires_at_ms, std::nullopt);
        // Without a recipient, a person request is refused.
        ShareOptions const no_one { std::nullopt, Permission::View, Expiry::Day, UnlimitedUses {} };
        EXPECT_EQ(person_request(record, no_one, devices, now).error(), "files-share-invalid-options");
    }

    TEST(ShareOptions, ExpirySaturatesAndAClockBeforeTheEpochIsZero)
    {
        constexpr auto max = std::numeric_limits<std::uint64_t>::max();
        // max - day + day is exactly max. One more would overflow, so the sum is clamped to max.
        EXPECT_EQ(expires_at_ms(Expiry::Day, max - day), max);
        EXPECT_EQ(expires_at_ms(Expiry::Day, max - day + 1), max);
        // From an epoch of 0, a week is 604'800'000 ms and a month is 2'592'000'000 ms, which is
        // 30 days.
        EXPECT_EQ(expires_at_ms(Expiry::Week, 0), 604'800'000u);
        EXPECT_EQ(expires_at_ms(Expiry::Month, 0), 2'592'000'000u);
        EXPECT_EQ(expires_at_ms(Expiry::Never, now), std::nullopt);

        using namespace std::chrono;
        // A time before the epoch gives 0 instead of wrapping around.
        EXPECT_EQ(epoch_ms(system_clock::time_point(-seconds(5))), 0u);
        // 2 s plus 1'999'999 ns is 2001.999999 ms, which is truncated to 2001.
        EXPECT_EQ(epoch_ms(system_clock::time_point(seconds(2) + nanoseconds(1'999'999))), 2001u);
    }

}
}
