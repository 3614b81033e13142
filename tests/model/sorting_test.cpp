/*
 * Tests sort_entries and lower_case_key. Folders come before files in both directions. Names
 * compare by their full Unicode lower-case form as raw bytes, with no accent folding and no
 * numeric ordering. Equal keys keep their input order whether ascending or descending. Other cases
 * cover sizes, times before 1970, missing times, MIME types, trash origins and deletion times.
 * Helpers build trashed entries and entries with equal names but distinct paths. A final test
 * sorts a large list and checks every adjacent pair.
 */
#include "entry_builders.h"
#include "model/sorting.h"

#include <gtest/gtest.h>

namespace files::model {
namespace {

    using namespace testing;

    // The origin path and an optional deletion time, given in seconds with zero offset, are set on
    // a plain file. When deleted is empty, the deletion time stays unset, which the "undated" case
    // uses.
    Entry trashed(std::string name, std::string origin, std::optional<std::int64_t> deleted)
    {
        Entry entry = file(std::move(name));
        TrashOrigin trash { std::move(origin), std::nullopt };
        if (deleted)
            trash.deleted = LocalDateTime { *deleted, 0, 0 };
        entry.trash = std::move(trash);
        return entry;
    }

    // Reduces a sorted list to its names in order, so each case can compare against a plain list
    // of strings.
    std::vector<std::string> names(std::vector<Entry> const& entries)
    {
        std::vector<std::string> out;
        for (auto const& entry : entries)
            out.push_back(entry.name);
        return out;
    }

    // A row of the table: the entries to sort, the key and direction, and the names expected
    // afterwards.
    struct SortCase {
        char const* label;
        std::vector<Entry> input;
        SortKey key;
        SortOrder order;
        std::vector<std::string> expected;
    };

    // Two entries with the same name text but distinct paths, to watch stability.
    Entry same_name(char const* name, char const* tag)
    {
        Entry entry = file(name);
        // The tag is appended to the path only, so "a" with tag "1" gets the path "/listing/a1"
        // while its name stays "a".
        entry.path += tag;
        return entry;
    }

    // "file10" sorts before "file2" because '1' (0x31) is below '2'. "Document 10" sorts before
    // "document 2" because both lower to the same text up to the ninth byte, where '1' < '2'.
    // Bytes of 0x80 and above sort after 'z' (0x7A), so bytes compare unsigned. Equal sizes keep
    // the order "second", "first" in both directions, so descending is not a reversed ascending
    // sort. A missing time sorts first ascending and last descending, as if it were the smallest
    // value.
    TEST(SortEntries, OrdersByTheRulesOfEachKey)
    {
        auto const asc = SortOrder::Ascending;
        auto const desc = SortOrder::Descending;
        std::vector<SortCase> const cases = {
            { "case-insensitive name", { file("B"), file("a"), file("C") }, SortKey::Name, asc, { "a", "B", "C" } },
            { "case-insensitive name, descending", { file("B"), file("a"), file("C") }, SortKey::Name, desc,
                { "C", "B", "a" } },
            { "digits compare as characters", { file("file2"), file("file10") }, SortKey::Name, asc,
                { "file10", "file2" } },
            { "folders first ascending", { file("alpha"), folder("zeta") }, SortKey::Name, asc, { "zeta", "alpha" } },
            { "folders first descending", { file("alpha"), folder("zeta") }, SortKey::Name, desc, { "zeta", "alpha" } },
            { "folders first by size", { file("big", 900), folder("dir"), file("small", 1) }, SortKey::Size, desc,
                { "dir", "big", "small" } },
            { "shorter prefix first", { file("abc"), file("ab") }, SortKey::Name, asc, { "ab", "abc" } },
            { "names alike in their first eight bytes", { file("document 2"), file("Document 10") }, SortKey::Name, asc,
                { "Document 10", "document 2" } },
            { "eight bytes before nine", { file("abcdefgha"), file("ABCDEFGH") }, SortKey::Name, asc,
                { "ABCDEFGH", "abcdefgha" } },
            { "bytes above ASCII after it", { file("\xC3\xA9t\xC3\xA9"), file("zoo") }, SortKey::Name, asc,
                { "zoo", "\xC3\xA9t\xC3\xA9" } },
            { "times before 1970 first",
                { modified_at(file("recent"), 100), modified_at(file("ancient"), -100), modified_at(file("epoch"), 0) },
                SortKey::Modified, asc, { "ancient", "epoch", "recent" } },
            // No accent folding: lower-case a-umlaut (C3 A4) sorts after every ASCII letter.
            { "no accent folding", { file("\xC3\x84rger"), file("bar") }, SortKey::Name, asc,
                { "bar", "\xC3\x84rger" } },
            // Full mapping: capital I with dot above lowers to "i" plus U+0307, so
            // it sorts after "i" followed by U+0307 and "a". The simple mapping
            // would give plain "iz" and put it first.
            { "full lower-case mapping",
                { file("\xC4\xB0z"),
                    file("i\xCC\x87"
                         "a") },
                SortKey::Name, asc,
                { "i\xCC\x87"
                  "a",
                    "\xC4\xB0z" } },
            { "equal sizes keep enumeration order", { file("second", 5), file("first", 5), file("tiny", 1) },
                SortKey::Size, asc, { "tiny", "second", "first" } },
            { "equal sizes keep enumeration order descending", { file("second", 5), file("first", 5), file("tiny", 1) },
                SortKey::Size, desc, { "second", "first", "tiny" } },
            { "missing time first ascending",
                { modified_at(file("new"), 200), file("untimed"), modified_at(file("old"), 100) }, SortKey::Modified,
                asc, { "untimed", "old", "new" } },
            { "missing time last descending",
                { modified_at(file("new"), 200), file("untimed"), modified_at(file("old"), 100) }, SortKey::Modified,
                desc, { "new", "old", "untimed" } },
            { "mime byte order",
                { file("notes.txt", 0, "text/plain"), file("shot.png", 0, "image/png"),
                    file("paper.pdf", 0, "application/pdf") },
                SortKey::Type, asc, { "paper.pdf", "shot.png", "notes.txt" } },
            { "origin ignores case, unknown first",
                { trashed("b", "/home/Zed/b", 1), trashed("a", "", 2), trashed("c", "/home/ann/c", 3) },
                SortKey::Origin, asc, { "a", "c", "b" } },
            { "deletion time, none last descending",
                { trashed("old", "/x/old", 100), trashed("undated", "/x/u", std::nullopt),
                    trashed("new", "/x/new", 200) },
                SortKey::Deleted, desc, { "new", "old", "undated" } },
        };
        // Each case sorts its own copy, so the table itself stays unchanged between rows.
        for (auto const& test_case : cases) {
            SCOPED_TRACE(test_case.label);
            auto entries = test_case.input;
            sort_entries(entries, test_case.key, test_case.order);
            EXPECT_EQ(names(entries), test_case.expected);
        }
    }

    // All three names lower to "a", so only stability decides. The paths must stay in input order
    // 1, 2, 3 for both directions.
    TEST(SortEntries, EqualNamesKeepTheirOrderInBothDirections)
    {
        for (auto order : { SortOrder::Ascending, SortOrder::Descending }) {
            std::vector<Entry> entries = { same_name("a", "1"), same_name("A", "2"), same_name("a", "3") };
            sort_entries(entries, SortKey::Name, order);
            ASSERT_EQ(entries.size(), 3U);
            EXPECT_EQ(entries[0].path, "/listing/a1");
            EXPECT_EQ(entries[1].path, "/listing/A2");
            EXPECT_EQ(entries[2].path, "/listing/a3");
        }
    }

    // Folder "z" comes first, then "a", then "b". The entry with a size, MIME type, time and
    // record id must arrive at index 2 equal in every field.
    TEST(SortEntries, SortingKeepsEveryFieldOfTheEntries)
    {
        Entry timed = modified_at(file("b", 7, "text/plain"), 42);
        timed.edit_workspace().record_id = record(3);
        std::vector<Entry> entries = { timed, folder("z"), file("a") };
        sort_entries(entries, SortKey::Name, SortOrder::Ascending);
        ASSERT_EQ(entries.size(), 3U);
        EXPECT_EQ(entries[2], timed);
    }

    TEST(LowerCaseKey, UsesTheFullUnicodeMapping)
    {
        // ASCII letters lower, while digits and spaces pass through as they are.
        EXPECT_EQ(lower_case_key("MiXeD 10"), "mixed 10");
        EXPECT_EQ(lower_case_key("\xC3\x84"
                                 "B"),
            "\xC3\xA4"
            "b"); // Ä → ä
        EXPECT_EQ(lower_case_key("\xC4\xB0"), "i\xCC\x87"); // İ → i + U+0307
        EXPECT_EQ(lower_case_key("\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1"); // ΣΑ → σα, not locale-aware
    }

}
}

namespace files::model {
namespace {

    // Long permutation cycles: the in-place reordering must still give a sorted,
    // stable result with every entry present once.
    TEST(SortEntries, LargeShuffledListEndsSortedAndStable)
    {
        // 7919 = 37 × 214 + 1, so (i × 7919) % 37 equals i % 37. That gives 37 sizes, each shared
        // by about 14 entries, so many ties test stability. Every eleventh entry is a folder.
        // Names are the indices, so the input order can be read back with stoul.
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < 500; ++i) {
            auto entry = testing::file(std::to_string(i), (i * 7919) % 37);
            entry.is_dir = i % 11 == 0;
            entries.push_back(std::move(entry));
        }
        for (auto order : { SortOrder::Ascending, SortOrder::Descending }) {
            auto sorted = entries;
            sort_entries(sorted, SortKey::Size, order);
            ASSERT_EQ(sorted.size(), entries.size());
            for (std::size_t i = 1; i < sorted.size(); ++i) {
                auto const& a = sorted[i - 1];
                auto const& b = sorted[i];
                SCOPED_TRACE(a.name + " then " + b.name);
                // A file directly before a folder means the folders-first rule broke somewhere in
                // the list.
                ASSERT_FALSE(!a.is_dir && b.is_dir) << "folders first";
                // The one pair that crosses from folders to files has no size order to check.
                if (a.is_dir != b.is_dir)
                    continue;
                // For equal sizes, the numeric names must rise, which shows the input order was
                // kept. Otherwise the size order must match the direction.
                if (a.size == b.size)
                    EXPECT_LT(std::stoul(a.name), std::stoul(b.name)) << "equal keys keep their order";
                else
                    EXPECT_EQ(a.size < b.size, order == SortOrder::Ascending);
            }
        }
    }

}
}
