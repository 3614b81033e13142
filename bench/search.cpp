// Prints what the records search costs over 100,000 records with realistic
// names and paths: the median and worst time of two-word queries and of a
// query typed one letter at a time, the memory the catalogue holds, and the
// worst time of publishing one page of 32 records (the work a frame does),
// each beside a plain linear scan that folds and searches every record's
// text per query, measured in the same run.

#include "collab/records_provider.h"
#include "ui/search_catalog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;
using files::collaboration::RecordHit;

// Elapsed time in milliseconds as a double, so the sub-millisecond times of single searches keep
// their fractions.
double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the vector by value, so sorting leaves the caller's samples in order. For an even count it
// returns the upper of the two middle values: 50 samples give the element at index 25. An empty
// vector gives 0.
double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

// Builds `count` records from the fixed seed 42, so every run searches the same names and paths,
// and timings can be compared between runs.
std::vector<RecordHit> make_records(std::size_t count)
{
    std::vector<std::string> const teams { "Marketing", "Finanzen", "Engineering", "Design", "Vertrieb", "Legal",
        "Research", "Personal", "Operations", "Support", "Café Team", "Übersetzung" };
    std::vector<std::string> const projects { "Apollo", "Nordlicht", "Q3 Planning", "Website Relaunch", "Onboarding",
        "Jahresabschluss", "Mobile App", "Brand Refresh", "Audit 2026", "Customer Portal", "Größenanalyse" };
    std::vector<std::string> const words { "budget", "report", "quarterly", "meeting", "notes", "draft", "final",
        "contract", "invoice", "summary", "roadmap", "Grüße", "Angebot", "Präsentation", "review", "minutes",
        "proposal", "photo", "screenshot", "design", "sketch", "plan", "Übersicht", "Rechnung", "Protokoll" };
    std::vector<std::string> const extensions { ".pdf", ".docx", ".xlsx", ".txt", ".md", ".png", ".jpg", ".odt",
        ".pptx", ".csv" };
    std::mt19937_64 random(42);
    // Picks an element by `random()` modulo the list size. The returned reference points into a
    // list that outlives the loop.
    auto pick = [&](auto const& list) -> std::string const& { return list[random() % list.size()]; };
    std::vector<RecordHit> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The index `i` is part of every name, so no two records share a name even when the random
        // words repeat.
        std::string name = pick(words) + "-" + pick(words) + "-" + std::to_string(2020 + random() % 8) + "-"
            + std::to_string(i) + pick(extensions);
        auto path = std::filesystem::path("/home/ada/Workspace") / pick(teams) / pick(projects) / name;
        collab::Uuid id;
        // The first eight bytes of the id hold `i` in big-endian order, which makes every id
        // unique and ordered by record. The last eight bytes are random.
        for (int b = 0; b < 8; ++b) {
            id.bytes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(i >> (8 * (7 - b)));
            id.bytes[static_cast<std::size_t>(8 + b)] = static_cast<std::uint8_t>(random());
        }
        records.push_back(RecordHit { name, path, id, false });
    }
    return records;
}

// The baseline: every record's search text folded and searched per query.
std::size_t linear_scan(std::vector<std::string> const& texts, std::string const& query)
{
    // Splits the folded query on spaces and skips empty pieces, so "final  draft" with two spaces
    // still gives two words. A record counts once, and only if its text holds every word.
    auto folded_query = ui::fold_for_search(query);
    std::vector<std::string> words;
    for (std::size_t start = 0; start < folded_query.size();) {
        // `find` returns npos when no space remains, and `min` turns that into the end of the
        // string, which ends the loop.
        auto end = std::min(folded_query.find(' ', start), folded_query.size());
        if (end > start)
            words.push_back(folded_query.substr(start, end - start));
        start = end + 1;
    }
    std::size_t found = 0;
    for (auto const& text : texts) {
        // Each text is folded again on every query, with nothing kept between calls. That is the
        // cost this baseline measures.
        auto folded = ui::fold_for_search(text);
        found += std::ranges::all_of(words, [&](auto const& w) { return folded.find(w) != std::string::npos; });
    }
    return found;
}

}

int main()
{
    constexpr std::size_t count = 100000;
    auto records = make_records(count);

    malloc_trim(0);
    // `uordblks` is the number of heap bytes in use, so its growth across the page loop is the
    // provider's memory.
    auto before = mallinfo2().uordblks;
    std::vector<double> page_times;
    files::collaboration::RecordsProvider provider;
    provider.reset_to(0, {});
    // 100,000 records in pages of 32 make 3,125 full pages, since 3,125 × 32 = 100,000. Each
    // `add_page` call is timed alone.
    for (std::size_t at = 0; at < records.size(); at += 32) {
        std::vector<RecordHit> page(records.begin() + static_cast<std::ptrdiff_t>(at),
            records.begin() + static_cast<std::ptrdiff_t>(std::min(at + 32, records.size())));
        auto start = Clock::now();
        provider.add_page(0, page);
        page_times.push_back(ms_since(start));
    }
    auto held = mallinfo2().uordblks - before;

    // The catalogue alone, without the provider's map of published hits.
    std::size_t catalogue_only = 0;
    {
        malloc_trim(0);
        auto start = mallinfo2().uordblks;
        // The catalogue is built and destroyed inside its own scope. Its memory is measured apart
        // from the provider's, and it is freed before the searches start.
        ui::SearchCatalog catalogue;
        for (auto const& hit : records)
            catalogue.upsert(files::collaboration::record_search_result(hit));
        catalogue_only = mallinfo2().uordblks - start;
    }

    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (auto const& hit : records)
        texts.push_back(hit.name + '\x1f' + hit.path.string());

    std::vector<std::string> const two_words { "quarterly report", "budget 2027", "grusse angebot", "apollo invoice",
        "final draft", "nordlicht protokoll", "meeting notes", "design sketch", "rechnung 2024", "cafe roadmap" };
    std::vector<double> catalogue_two;
    std::vector<double> scan_two;
    std::size_t hits = 0;
    // Five rounds of ten queries give 50 samples for each side. Every result count is added to
    // `hits`, which is printed at the end.
    for (int round = 0; round < 5; ++round) {
        for (auto const& query : two_words) {
            auto start = Clock::now();
            hits += provider.search(query).size();
            catalogue_two.push_back(ms_since(start));
            start = Clock::now();
            hits += linear_scan(texts, query);
            scan_two.push_back(ms_since(start));
        }
    }

    std::vector<std::string> const typed { "quarterly", "grusse", "präsentation", "nordlicht", "invoice" };
    std::vector<double> catalogue_typed;
    std::vector<double> scan_typed;
    for (int round = 0; round < 3; ++round) {
        for (auto const& word : typed) {
            for (std::size_t length = 1; length <= word.size(); ++length) {
                // Only whole characters are typed.
                if (length < word.size() && (static_cast<unsigned char>(word[length]) & 0xC0) == 0x80)
                    continue;
                auto so_far = word.substr(0, length);
                auto start = Clock::now();
                hits += provider.search(so_far).size();
                catalogue_typed.push_back(ms_since(start));
                // The linear scan runs only in the first round. `scan_typed` therefore holds one
                // sample per prefix, while the catalogue gets three.
                if (round == 0) {
                    start = Clock::now();
                    hits += linear_scan(texts, so_far);
                    scan_typed.push_back(ms_since(start));
                }
            }
        }
    }

    // `hits` adds the results of both the provider and the scan, so it counts every matching query
    // result twice over.
    std::printf("records: %zu (results seen: %zu)\n", count, hits);
    std::printf("provider memory: %.1f MB, of which the catalogue alone %.1f MB\n",
        static_cast<double>(held) / (1024.0 * 1024.0), static_cast<double>(catalogue_only) / (1024.0 * 1024.0));
    std::printf("publishing a page of 32: median %.3f ms, worst %.3f ms\n", median(page_times),
        *std::ranges::max_element(page_times));
    std::printf("two-word query: catalogue median %.3f ms (worst %.3f), linear scan median %.3f ms\n",
        median(catalogue_two), *std::ranges::max_element(catalogue_two), median(scan_two));
    std::printf("typed a letter at a time: catalogue median %.3f ms (worst %.3f), linear scan median %.3f ms\n",
        median(catalogue_typed), *std::ranges::max_element(catalogue_typed), median(scan_typed));
    return 0;
}
