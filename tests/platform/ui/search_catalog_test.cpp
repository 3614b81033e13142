/*
 * Tests SearchCatalog, which holds SearchResult entries keyed by id and answers queries folded for
 * case and accents, ranking matches from an exact title down to scattered letters. It checks
 * upsert and remove by id, the serial and entry count that stats() reports, a 256-result cap, and
 * paged queries whose cursors become stale when the catalogue changes. It also checks that a query
 * typed letter by letter finds the same results as a fresh catalogue.
 */
#include "ui/search_catalog.h"
#include "ui/search_provider.h"

#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using ui::SearchCatalog;
using ui::SearchResult;

// Builds a result whose only varying fields are id, title and the optional search text. The other
// three fields are fixed, so identical calls build identical results.
SearchResult result(std::string id, std::string title, std::string search_text = {})
{
    return SearchResult { std::move(id), std::move(title), "", "file", "open", std::move(search_text) };
}

// Keeps only the titles, in order, so a ranking can be compared as one list.
std::vector<std::string> titles(std::vector<SearchResult> const& results)
{
    std::vector<std::string> out;
    for (auto const& r : results)
        out.push_back(r.title);
    return out;
}

TEST(SearchCatalog, FoldsCaseAndAccents)
{
    struct Case {
        std::string text;
        std::string folded;
    };
    // Folding is more than lowercasing. Sharp s becomes "ss", accents are dropped, and final Greek
    // sigma stays "σ" after uppercase input. Empty input stays empty.
    for (auto const& c : std::vector<Case> {
             { "Grüße", "grusse" },
             { "ÉCOLE Normale", "ecole normale" },
             { "Ångström", "angstrom" },
             { "ΜΈΓΑΣ", "μεγασ" },
             { "İzmir", "izmir" },
             { "plain ascii 42", "plain ascii 42" },
             { "", "" },
         })
        EXPECT_EQ(ui::fold_for_search(c.text), c.folded) << c.text;
}

TEST(SearchCatalog, MatchesAndRanks)
{
    SearchCatalog catalog;
    catalog.upsert(result("1", "Grüße an Anna.txt"));
    catalog.upsert(result("2", "unreported costs"));
    catalog.upsert(result("3", "Report"));
    catalog.upsert(result("4", "rxexpxoxrxt"));
    catalog.upsert(result("5", "final report 2024"));
    // The search text after the \x1f separator holds "report" at a word start, but the title does
    // not. That places this entry after the title word-start matches and before the in-word match.
    catalog.upsert(result("6", "budget", "budget\x1f/home/ada/report/budget"));
    catalog.upsert(result("7", "Café menu"));
    // The letters of "report" appear here only scattered in the search text. Scattered letters are
    // matched in titles only, so this entry is in neither the "report" list nor the "rprt" list.
    catalog.upsert(result("8", "misc", "misc\x1f/r/e/p/o/r/t"));

    struct Case {
        std::string query;
        std::vector<std::string> expected;
    };
    for (auto const& c : std::vector<Case> {
             // Accents and sharp s fold both ways.
             { "grusse", { "Grüße an Anna.txt" } },
             { "GRÜSSE", { "Grüße an Anna.txt" } },
             { "cafe", { "Café menu" } },
             // The title equal to the query; word starts in titles; a word
             // start in the rest of the text; inside a word; scattered.
             { "report", { "Report", "final report 2024", "budget", "unreported costs", "rxexpxoxrxt" } },
             // Every word must match, in any order.
             { "report final", { "final report 2024" } },
             // Scattered letters are looked for in the title only.
             { "rprt", { "final report 2024", "Report", "rxexpxoxrxt", "unreported costs" } },
             { "anna gru", { "Grüße an Anna.txt" } },
             { "zebra", {} },
             { "   ", {} },
         })
        EXPECT_EQ(titles(catalog.search_limited(c.query, 10)), c.expected) << c.query;
}

TEST(SearchCatalog, UpsertReplacesAndRemoveDeletesById)
{
    SearchCatalog catalog;
    catalog.upsert(result("a", "alpha"));
    catalog.upsert(result("b", "beta"));
    catalog.upsert(result("c", "gamma"));
    // The serial lets the test tell an identical upsert from a real change.
    auto serial = catalog.stats().serial;
    catalog.upsert(result("b", "beta"));
    EXPECT_EQ(catalog.stats().serial, serial) << "an identical upsert changes nothing";
    // Reusing id "b" replaces the entry, so the count stays at 3 and the old title is no longer
    // found.
    catalog.upsert(result("b", "delta"));
    EXPECT_EQ(catalog.stats().entries, 3u);
    EXPECT_TRUE(catalog.search_limited("beta", 10).empty());
    EXPECT_EQ(titles(catalog.search_limited("delta", 10)), std::vector<std::string> { "delta" });

    // Removing the first moves the last into its place; both stay findable.
    EXPECT_TRUE(catalog.remove("a"));
    EXPECT_FALSE(catalog.remove("a"));
    EXPECT_TRUE(catalog.search_limited("alpha", 10).empty());
    EXPECT_EQ(titles(catalog.search_limited("gamma", 10)), std::vector<std::string> { "gamma" });
    // Upserting "c" after it was moved into a freed slot must replace that entry in place. The
    // count of 2 shows the id still points at the moved slot and no duplicate was added.
    catalog.upsert(result("c", "gamma ray"));
    EXPECT_EQ(titles(catalog.search_limited("ray", 10)), std::vector<std::string> { "gamma ray" });
    EXPECT_EQ(catalog.stats().entries, 2u);
    catalog.clear();
    EXPECT_EQ(catalog.stats().entries, 0u);
    EXPECT_TRUE(catalog.search_limited("gamma", 10).empty());
}

// Adds entries id0000 to id{count-1} titled "file 0000.txt" and up, all of which match "file".
SearchCatalog& many_files(SearchCatalog& catalog, int count)
{
    for (int i = 0; i < count; ++i)
        catalog.upsert(result(fmt::format("id{:04}", i), fmt::format("file {:04}.txt", i)));
    return catalog;
}

TEST(SearchCatalog, PagesAreStableAndCappedAt256)
{
    SearchCatalog catalog;
    many_files(catalog, 400);
    // 400 entries match, but a request for 1000 returns only 256.
    EXPECT_EQ(catalog.search_limited("file", 1000).size(), 256u);

    std::vector<std::string> paged;
    // Asks for pages of 100 with an overall limit of 1000. The 256 cap still holds, so the pages
    // come as 100, 100 and 56.
    auto page = catalog.query_page("file", 100, 1000);
    std::vector<std::size_t> sizes;
    while (true) {
        sizes.push_back(page.results.size());
        for (auto const& r : page.results)
            paged.push_back(r.title);
        if (!page.next)
            break;
        EXPECT_TRUE(catalog.cursor_is_current(*page.next));
        page = catalog.next_page(*page.next, 100);
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t> { 100, 100, 56 }));
    EXPECT_EQ(paged, titles(catalog.search_limited("file", 256)));

    // A page asked for after the catalogue changed continues after the last
    // result delivered: nothing repeats, and the cursor says it is stale.
    auto first = catalog.query_page("file", 10, 30);
    ASSERT_TRUE(first.next);
    // A new match arrives and a match not yet delivered is removed, both before the second page is
    // read.
    catalog.upsert(result("early", "file 0000 again"));
    catalog.remove("id0011");
    EXPECT_FALSE(catalog.cursor_is_current(*first.next));
    auto second = catalog.next_page(*first.next, 10);
    std::set<std::string> seen;
    for (auto const& r : first.results)
        seen.insert(r.id);
    for (auto const& r : second.results)
        EXPECT_TRUE(seen.insert(r.id).second) << r.id << " delivered twice";
    // The first page ended at id0009. The next page resumes at id0010, skips the removed id0011,
    // and does not include the new "early" entry.
    EXPECT_EQ(second.results.front().id, "id0010");
    EXPECT_EQ(second.results.at(1).id, "id0012");
    // The query's count holds over all its pages.
    auto third = catalog.next_page(*second.next, 100);
    // The page asked for 100, but only 10 remain of the query's 30, and no further cursor is
    // given.
    EXPECT_EQ(third.results.size(), 10u);
    EXPECT_FALSE(third.next);
}

TEST(SearchCatalog, TypingLetterByLetterFindsWhatAFreshQueryFinds)
{
    SearchCatalog catalog;
    many_files(catalog, 50);
    catalog.upsert(result("x", "breakfast"));
    catalog.upsert(result("y", "bread"));
    std::string typed;
    for (char c : std::string("bread")) {
        typed += c;
        // "Bremen" is added after "bre" is typed and before that search runs, so the live
        // catalogue holds it from the third letter on.
        if (typed == "bre")
            catalog.upsert(result("z", "Bremen")); // arrives between two letters
        SearchCatalog fresh;
        many_files(fresh, 50);
        fresh.upsert(result("x", "breakfast"));
        fresh.upsert(result("y", "bread"));
        // The fresh catalogue gets "Bremen" on the same letters as the live one, so both should
        // return identical lists at every step.
        if (typed.size() >= 3)
            fresh.upsert(result("z", "Bremen"));
        EXPECT_EQ(titles(catalog.search_limited(typed, 256)), titles(fresh.search_limited(typed, 256))) << typed;
    }
    EXPECT_EQ(titles(catalog.search_limited("bre", 10)), (std::vector<std::string> { "bread", "breakfast", "Bremen" }));
}

}
