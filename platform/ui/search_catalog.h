#pragma once

// What an application offers the desktop's search: a catalogue of results,
// each pointing at one action of a published resource, answered from memory
// without touching the file system.
//
// Matching is Unicode-aware: text and query are case folded and stripped of
// accents ("grusse" finds "Grüße"). Every word of the query must match; a
// match at the start of a word ranks above one inside a word, and both above
// a scattered one (the word's letters in order, with gaps, in the title). The
// title part of the search text (up to the first U+001F) ranks above the
// rest. Pages are stable: a cursor continues after the last result it
// delivered, whatever was added or removed meanwhile, and tells whether the
// catalogue changed since. No query answers more than 256 results in all.

#include "ui/actions.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

struct SearchResult {
    // Also the address of the resource whose action the result points at.
    std::string id;
    std::string title;
    std::string subtitle;
    // A toolkit icon name ("folder", "remote-folder", "image" …).
    std::string icon;
    // The operation of the resource's action the result invokes.
    std::string operation;
    // What a query matches: the title when empty. A U+001F ends the part
    // that ranks as the title.
    std::string search_text;

    ActionAddress action() const { return { id, operation }; }
    bool operator==(SearchResult const&) const = default;
};

// Where a query's next page starts: after the last result delivered.
struct SearchCursor {
    std::string query;
    // How many results the query may deliver in all, and how many it did.
    std::size_t count { 0 };
    std::size_t delivered { 0 };
    // The catalogue's change counter when the page was answered.
    std::uint64_t serial { 0 };
    // The rank of the last result delivered.
    std::uint32_t score { 0 };
    std::string key;
    std::string id;
    bool operator==(SearchCursor const&) const = default;
};

struct SearchPage {
    std::vector<SearchResult> results;
    // Absent when the query has nothing more to deliver.
    std::optional<SearchCursor> next;
};

struct SearchStats {
    std::size_t entries { 0 };
    // Changes with every upsert or removal that changes the catalogue.
    std::uint64_t serial { 0 };
    bool operator==(SearchStats const&) const = default;
};

// The form text is matched in: case folded (full folding, so "ß" becomes
// "ss"), decomposed, with combining marks removed.
std::string fold_for_search(std::string_view text);

class SearchCatalog {
public:
    static constexpr std::size_t max_results = 256;

    SearchCatalog();
    ~SearchCatalog();
    SearchCatalog(SearchCatalog const&) = delete;
    SearchCatalog& operator=(SearchCatalog const&) = delete;

    // Adds the result, or replaces the one with the same id.
    void upsert(SearchResult result);
    // True when a result with that id was there.
    bool remove(std::string_view id);
    void clear();

    // The best `limit` results (at most 256), best first.
    std::vector<SearchResult> search_limited(std::string_view query, std::size_t limit) const;
    // The first page of `query`: `page_size` results, the query delivering at
    // most `count` over all its pages (each at most 256).
    SearchPage query_page(std::string_view query, std::size_t page_size, std::size_t count) const;
    // The page after `cursor`, continuing its query.
    SearchPage next_page(SearchCursor const& cursor, std::size_t page_size) const;

    SearchStats stats() const;
    // True while nothing was upserted or removed since the cursor's page.
    bool cursor_is_current(SearchCursor const& cursor) const;

private:
    struct Entry;
    struct Rank;
    struct Scan;

    SearchPage page_after(std::string const& folded, Rank const* after, std::size_t page_size, std::size_t count,
        std::size_t delivered) const;
    void changed();

    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
    // Keyed by the id inside each entry; removal moves the last entry into
    // the hole and keys it again.
    std::unordered_map<std::string_view, std::size_t> m_by_id;
    std::uint64_t m_serial { 0 };
    // The candidates of the last query, reused while the next query only
    // extends it: typing one more letter can only narrow the matches.
    mutable std::unique_ptr<Scan> m_last_scan;
};

}
