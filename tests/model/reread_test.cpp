/*
 * Tests the model code behind rereading a folder. It checks the refresh interval chosen for a
 * folder size, the order fingerprint of a listing, and how entries are identified by record id or
 * by path. It checks how apply_reread swaps in a fresh listing and moves the selection by that
 * identity, and how LocalDateTime turns an instant and offset into calendar fields. Entries come
 * from the entry_builders helpers, whose paths start with "/listing/". The selection cases rely on
 * EntryIdentity: an entry keeps its selection only if the fresh listing holds an entry with a
 * matching identity.
 */
#include "entry_builders.h"
#include "model/fingerprint.h"
#include "model/reread.h"

#include <gtest/gtest.h>

namespace files::model {
namespace {

    using namespace testing;
    using namespace std::chrono_literals;

    // The cases sit on both sides of each threshold at 512, 4096 and 20000 entries, so moving a
    // bound by one fails a case. For example, 511 entries give 750 ms and 512 give 3 s. An empty
    // folder uses the shortest interval, and a million entries stay capped at 30 s.
    TEST(RefreshInterval, GrowsWithTheFolderSize)
    {
        struct Case {
            std::size_t count;
            std::chrono::milliseconds interval;
        };
        Case const cases[] = {
            { 0, 750ms },
            { 511, 750ms },
            { 512, 3s },
            { 4095, 3s },
            { 4096, 12s },
            { 19999, 12s },
            { 20000, 30s },
            { 1000000, 30s },
        };
        for (auto const& test_case : cases) {
            // The count is printed with a failure, so the failing row of the table can be told
            // apart.
            SCOPED_TRACE(test_case.count);
            EXPECT_EQ(refresh_interval(test_case.count), test_case.interval);
        }
    }

    // Each later case differs from "folder then file" in one way only: the order of the entries,
    // the is_dir flag of "docs", or the bytes of the name. A change to any of them must change the
    // digest. The expected hex strings are fixed, so any change to how names and kinds are laid
    // out as bytes breaks this test.
    TEST(ListingOrderHash, FingerprintsNamesAndKindsInOrder)
    {
        // Expected digests computed independently from the byte layout.
        struct Case {
            char const* label;
            std::vector<Entry> entries;
            char const* digest;
        };
        Case const cases[] = {
            { "empty list", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
            { "folder then file", { folder("docs"), file("a.txt") },
                "4c3c68fa02e21f5659916dae9806b3c91ae4104434dbcde1d3e8d377777e6d0c" },
            { "swapped", { file("a.txt"), folder("docs") },
                "588a43d80056bf4ff4d956178f5a0a72dc67f1e106405bf84a29692da9150948" },
            { "kind flag counts", { file("docs"), file("a.txt") },
                "8069fd8e15c3438c8ce6e81164a14b2bff0e4150f4f753c8a90477dee5240073" },
            { "replaced name bytes", { file("b\xEF\xBF\xBD") },
                "87179e2ffd3a7a432ce402239b5071e75fd956187c6d075d9b86318d10271020" },
        };
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.label);
            EXPECT_EQ(listing_order_hash(test_case.entries), test_case.digest);
        }
    }

    // An entry with a record id matches only an entry with the same record id. This holds whatever
    // the names, and it holds even against a plain entry at the same path. Entries without a
    // record id match by path.
    TEST(EntryIdentity, RecordIdsAndPathsMatchOnlyTheirOwnKind)
    {
        Entry plain = file("a");
        Entry recorded = file("a");
        recorded.edit_workspace().record_id = record(1);
        Entry same_record_elsewhere = file("renamed");
        same_record_elsewhere.edit_workspace().record_id = record(1);
        Entry other_record = file("a");
        other_record.edit_workspace().record_id = record(2);
        Entry slashed = file("a");
        // The doubled slash must compare equal to "/listing/a", so paths are compared component by
        // component rather than as raw text.
        slashed.path = "/listing//a";

        struct Case {
            char const* label;
            Entry const& a;
            Entry const& b;
            bool matches;
        };
        Case const cases[] = {
            { "same path", plain, file("a"), true },
            { "path compared by components", plain, slashed, true },
            { "different path", plain, file("b"), false },
            { "record survives a rename", recorded, same_record_elsewhere, true },
            { "different records at one path", recorded, other_record, false },
            { "record never matches a path", recorded, plain, false },
        };
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.label);
            auto const a = EntryIdentity::of(test_case.a);
            auto const b = EntryIdentity::of(test_case.b);
            EXPECT_EQ(a.matches(b), test_case.matches);
            // key() must be equal exactly when matches() is true. Otherwise a hash lookup on key()
            // would pair entries that matches() rejects, or miss pairs it accepts.
            EXPECT_EQ(a.key() == b.key(), test_case.matches) << "hash key must agree with matches()";
        }
    }

    // Takes the entry by value, so a builder temporary can be tagged inline inside a case table.
    Entry with_record(Entry entry, std::uint8_t tag)
    {
        entry.edit_workspace().record_id = record(tag);
        return entry;
    }

    // A fresh listing equal in every field must yield no outcome. The data() check catches current
    // being moved from or swapped with the fresh vector.
    TEST(ApplyReread, UnchangedListingReplacesNothing)
    {
        std::vector<Entry> current = { folder("d"), file("a", 3), with_record(file("w"), 9) };
        auto const* storage = current.data();
        auto outcome = apply_reread(current, std::vector<Entry>(current), SelectionIndices { { 1 }, 1 });
        EXPECT_FALSE(outcome.has_value());
        EXPECT_EQ(current.data(), storage) << "the list object must be left alone";
    }

    // Only the modified time differs, and it goes from absent to 5 seconds with zero offset. This
    // must still count as a change, and the new value must land in current.
    TEST(ApplyReread, AnyFieldChangeCountsAsAChange)
    {
        std::vector<Entry> current = { file("a", 3) };
        auto fresh = current;
        fresh[0].modified = LocalDateTime { 5, 0, 0 };
        auto outcome = apply_reread(current, std::move(fresh), SelectionIndices {});
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(current[0].modified.has_value());
    }

    // SelectionIndices holds the selected positions and then the primary position. In "items
    // move", "0" is inserted at the front, so positions 0 and 2 become 1 and 3 and the primary
    // goes from 0 to 1. In "stale indices", 5 is past the end of the old one-entry list. It is
    // dropped even though the fresh list is longer.
    TEST(ApplyReread, SelectionFollowsIdentity)
    {
        struct Case {
            char const* label;
            std::vector<Entry> before;
            SelectionIndices selection;
            std::vector<Entry> after;
            SelectionIndices expected;
        };
        std::vector<Case> const cases = {
            { "workspace file renamed outside keeps its selection", { file("a"), with_record(file("report"), 7) },
                { { 1 }, 1 }, { file("a"), file("new"), with_record(file("report-final"), 7) }, { { 2 }, 2 } },
            { "plain file renamed outside loses its selection", { file("a"), file("b") }, { { 1 }, 1 },
                { file("a"), file("c") }, { {}, std::nullopt } },
            { "items move to new positions", { file("a"), file("b"), file("c") }, { { 0, 2 }, 0 },
                { file("0"), file("a"), file("b"), file("c") }, { { 1, 3 }, 1 } },
            { "vanished primary drops, others stay", { file("a"), file("b"), file("c") }, { { 0, 1 }, 1 },
                { file("a"), file("c") }, { { 0 }, std::nullopt } },
            { "stale indices are ignored", { file("a") }, { { 0, 5 }, 5 }, { file("a"), file("z") },
                { { 0 }, std::nullopt } },
        };
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.label);
            auto current = test_case.before;
            auto outcome = apply_reread(current, std::vector<Entry>(test_case.after), test_case.selection);
            ASSERT_TRUE(outcome.has_value());
            // Whenever an outcome is returned, current must equal the fresh listing exactly.
            EXPECT_EQ(current, test_case.after);
            EXPECT_EQ(outcome->selected, test_case.expected.selected);
            EXPECT_EQ(outcome->primary, test_case.expected.primary);
        }
    }

    // 1700000000 seconds is 22:13:20 UTC, so +3600 gives 23:13:20 and −28800 gives 14:13:20 on the
    // same day. −1 must give the last second of 1969, which needs rounding toward minus infinity
    // for negative instants. 951782400 checks a leap day.
    TEST(LocalDateTime, CalendarFieldsComeFromInstantAndOffset)
    {
        struct Case {
            std::int64_t seconds;
            std::int32_t offset;
            LocalDateTime::Calendar expected;
        };
        Case const cases[] = {
            { 0, 0, { 1970, 1, 1, 0, 0, 0 } },
            { -1, 0, { 1969, 12, 31, 23, 59, 59 } },
            { 951782400, 0, { 2000, 2, 29, 0, 0, 0 } },
            { 1700000000, 3600, { 2023, 11, 14, 23, 13, 20 } },
            { 1700000000, -28800, { 2023, 11, 14, 14, 13, 20 } },
        };
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.seconds);
            auto const calendar = LocalDateTime { test_case.seconds, 0, test_case.offset }.calendar();
            EXPECT_EQ(calendar.year, test_case.expected.year);
            EXPECT_EQ(calendar.month, test_case.expected.month);
            EXPECT_EQ(calendar.day, test_case.expected.day);
            EXPECT_EQ(calendar.hour, test_case.expected.hour);
            EXPECT_EQ(calendar.minute, test_case.expected.minute);
            EXPECT_EQ(calendar.second, test_case.expected.second);
        }
    }

    TEST(LocalDateTime, ConversionUsesTheProcessTimeZone)
    {
        // getenv's pointer may be invalidated by setenv, so the old value is copied into a string
        // before TZ is changed.
        char const* saved = getenv("TZ");
        std::string const previous = saved ? saved : "";
        setenv("TZ", "XST-2", 1); // two hours east of UTC, no daylight saving
        // tzset makes the C library reread TZ; without it, the conversion could still use the old
        // zone.
        tzset();
        auto const local = to_local_date_time(1700000000, 5);
        // TZ is restored before any expectation, so later tests run in the original zone even when
        // a check here fails.
        if (saved)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        // Two hours east is 2 × 3600 = 7200 seconds. The instant and nanoseconds must pass through
        // unchanged.
        EXPECT_EQ(local.utc_offset_seconds, 7200);
        EXPECT_EQ(local.unix_seconds, 1700000000);
        EXPECT_EQ(local.nanoseconds, 5U);
        EXPECT_EQ(local.calendar().hour, 0U); // 22:13:20 UTC + 2 h
    }

}
}
