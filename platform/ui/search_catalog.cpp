/*
 * Keeps search results in memory and answers ranked, paged queries over them. Each upsert folds
 * the result's search text once with fold_for_search and stores it with the byte offset where the
 * title part ends and a 64-bit byte mask; queries are folded the same way and split into words.
 * page_after, run under the one mutex by each query method, filters entries by mask, scores them
 * with score_text, orders the best page by Rank and builds a cursor from the last rank delivered.
 * Every change bumps a serial and drops the cached scan, so cursors and the narrowing cache can
 * tell the catalogue moved on.
 */
#include "ui/search_catalog.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <tuple>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ui {

namespace {

    // U+001F passes through folding unchanged, so its byte offset in the folded text still marks
    // where the title part ends.
    constexpr char title_end_mark = '\x1f';

    // Lets fold_for_search skip ICU when every byte is below 0x80.
    bool is_ascii(std::string_view text)
    {
        return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    // Letters and digits, and every byte of a non-ASCII character.
    bool is_word_byte(char c)
    {
        auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')
            || (byte >= 'A' && byte <= 'Z');
    }

    // A match at `position` starts a word when nothing or a non-word byte precedes it: in
    // "foo-bar", position 4 starts a word and position 5 does not.
    bool starts_word(std::string_view text, std::size_t position)
    {
        return position == 0 || !is_word_byte(text[position - 1]);
    }

    // One bit per byte value modulo 64: a text can only match a query whose
    // bits it all has.
    std::uint64_t byte_mask(std::string_view text)
    {
        std::uint64_t mask = 0;
        // Bytes that share a value modulo 64 share a bit ('a' is 0x61 and '!' is 0x21, both bit
        // 33), so the mask can let a non-matching text through to scoring. Spaces are left out
        // because they only separate query words.
        for (char c : text)
            if (c != ' ')
                mask |= std::uint64_t { 1 } << (static_cast<unsigned char>(c) & 63);
        return mask;
    }

    // Splits on ASCII whitespace and drops empty runs: "  ab  c" gives "ab" and "c". The views
    // point into `folded`, which must outlive them.
    std::vector<std::string_view> query_words(std::string_view folded)
    {
        std::vector<std::string_view> words;
        std::size_t start = 0;
        while (start < folded.size()) {
            auto end = folded.find_first_of(" \t\n\r\f\v", start);
            if (end == std::string_view::npos)
                end = folded.size();
            if (end > start)
                words.push_back(folded.substr(start, end - start));
            start = end + 1;
        }
        return words;
    }

    // Greedy left to right, each letter searched after the previous one: "gse" is found in
    // "grusse", "sg" is not.
    bool is_subsequence(std::string_view word, std::string_view text)
    {
        std::size_t at = 0;
        for (char c : word) {
            at = text.find(c, at);
            if (at == std::string_view::npos)
                return false;
            ++at;
        }
        return true;
    }

    // How well one query word matches: 0 a word start in the title, 1 a word
    // start elsewhere, 2 inside a word of the title, 3 inside a word
    // elsewhere, 4 scattered over the title; else nothing.
    std::optional<std::uint32_t> word_tier(std::string_view word, std::string_view text, std::size_t title_end)
    {
        std::optional<std::uint32_t> best;
        // Every occurrence is tried, overlapping ones included, and the lowest tier kept; tier 0
        // cannot be beaten, so the search stops there. For "port" in "report" plus U+001F plus
        // "port", the hit inside the title word gives 2 and the word start after the title gives
        // 1, so the result is 1.
        for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
            std::uint32_t tier = (starts_word(text, at) ? 0 : 2) + (at < title_end ? 0 : 1);
            if (!best || tier < *best)
                best = tier;
            if (tier == 0)
                break;
        }
        // Scattered letters count in the title only: over a long path
        // almost any few letters appear in order.
        if (!best && is_subsequence(word, text.substr(0, title_end)))
            best = 4;
        return best;
    }

}

std::string fold_for_search(std::string_view text)
{
    // Pure ASCII only needs A to Z lowered; it has no accents to strip.
    if (is_ascii(text)) {
        std::string folded(text);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    // ICU lengths are int32_t, so longer input is cut to INT32_MAX bytes.
    auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length));
    // Full default folding, then NFD splits precomposed letters into a base and combining marks:
    // "É" folds to "é" and decomposes to "e" plus U+0301.
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    auto const* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status))
        decomposed = nfd->normalize(unicode, status);
    // If the normalizer is unavailable or fails, the folded text is used undecomposed, so
    // precomposed accents then stay.
    if (U_FAILURE(status))
        decomposed = unicode;
    icu::UnicodeString bare;
    // Walks by code point (one or two UTF-16 units) and drops every nonspacing mark, leaving "e"
    // in the example above.
    for (std::int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    std::string folded;
    bare.toUTF8String(folded);
    return folded;
}

// `folded` is the folded search text, or the title when that was empty; `title_end` is the byte
// offset of its first U+001F, or its length.
struct SearchCatalog::Entry {
    SearchResult result; // without its search text, which lives on folded
    std::string folded;
    std::size_t title_end { 0 };
    std::uint64_t mask { 0 };
};

// Lower ranks first: the score, then the folded title, then the id.
struct SearchCatalog::Rank {
    std::uint32_t score { 0 };
    // Views into an entry's strings during a scan, or into a cursor's strings in next_page, so a
    // Rank must not outlive the call that made it.
    std::string_view key;
    std::string_view id;
    bool operator<(Rank const& other) const
    {
        return std::tie(score, key, id) < std::tie(other.score, other.key, other.id);
    }
};

// `matches` lists every entry that scored for `query`, whatever the cursor, so a later narrowing
// query can rescan only those.
struct SearchCatalog::Scan {
    std::string query;
    std::uint64_t serial { 0 };
    std::vector<std::size_t> matches;
};

namespace {

    // 0 for a title equal to the query; else the worst word's tier first,
    // then the sum over the words.
    std::optional<std::uint32_t> score_text(std::string_view folded_query, std::vector<std::string_view> const& words,
        std::string_view text, std::size_t title_end)
    {
        // An exact title match scores 0, above everything. Otherwise the worst tier picks a band
        // of 64 and the capped sum orders within it: tiers 0 and 1 give (1 + 1) * 64 + 1 = 129,
        // all tiers 0 give 64, so a worse worst word always ranks lower.
        if (text.substr(0, title_end) == folded_query)
            return 0;
        std::uint32_t worst = 0;
        std::uint32_t sum = 0;
        for (auto word : words) {
            auto tier = word_tier(word, text, title_end);
            if (!tier)
                return std::nullopt;
            worst = std::max(worst, *tier);
            sum = std::min<std::uint32_t>(sum + *tier, 63);
        }
        return (worst + 1) * 64 + sum;
    }

}

SearchCatalog::SearchCatalog() = default;
SearchCatalog::~SearchCatalog() = default;

// Cursors and stats compare against the serial; the scan cache is dropped because its entry
// indices may no longer hold.
void SearchCatalog::changed()
{
    ++m_serial;
    m_last_scan.reset();
}

void SearchCatalog::upsert(SearchResult result)
{
    Entry entry;
    // Folding is done before taking the lock, so queries do not wait on ICU.
    entry.folded = fold_for_search(result.search_text.empty() ? result.title : result.search_text);
    entry.title_end = std::min(entry.folded.find(title_end_mark), entry.folded.size());
    entry.mask = byte_mask(entry.folded);
    // The raw search text is dropped; the comparison below uses the result without it plus the
    // folded text.
    result.search_text.clear();
    result.search_text.shrink_to_fit();
    entry.result = std::move(result);

    std::scoped_lock lock(m_mutex);
    if (auto found = m_by_id.find(entry.result.id); found != m_by_id.end()) {
        auto index = found->second;
        auto& slot = m_entries[index];
        // An identical upsert returns before changed(), so the serial and existing cursors stay
        // current.
        if (slot.result == entry.result && slot.folded == entry.folded)
            return;
        // The map's key is a view of the slot's id string, so it is erased before the slot is
        // overwritten and added again from the new id.
        m_by_id.erase(found);
        slot = std::move(entry);
        m_by_id.emplace(slot.result.id, index);
    } else {
        // A deque append leaves existing entries in place, so the id views in m_by_id stay valid.
        m_entries.push_back(std::move(entry));
        m_by_id.emplace(m_entries.back().result.id, m_entries.size() - 1);
    }
    changed();
}

bool SearchCatalog::remove(std::string_view id)
{
    std::scoped_lock lock(m_mutex);
    auto found = m_by_id.find(id);
    if (found == m_by_id.end())
        return false;
    auto index = found->second;
    m_by_id.erase(found);
    // The last entry moves into the hole to keep indices dense; its key views its old storage, so
    // it is keyed again after the move. Ranking never uses the index, so result order is
    // unaffected.
    auto last = m_entries.size() - 1;
    if (index != last) {
        m_by_id.erase(m_entries[last].result.id);
        m_entries[index] = std::move(m_entries[last]);
        m_by_id.emplace(m_entries[index].result.id, index);
    }
    m_entries.pop_back();
    changed();
    return true;
}

void SearchCatalog::clear()
{
    std::scoped_lock lock(m_mutex);
    // Clearing an empty catalogue leaves the serial alone.
    if (m_entries.empty())
        return;
    m_by_id.clear();
    m_entries.clear();
    changed();
}

SearchPage SearchCatalog::page_after(
    std::string const& folded, Rank const* after, std::size_t page_size, std::size_t count, std::size_t delivered) const
{
    SearchPage page;
    count = std::min(count, max_results);
    // Count 50, delivered 40 and page_size 20 leave a page of 10; a spent count gives an empty
    // page without scanning.
    page_size = std::min({ page_size, max_results, count > delivered ? count - delivered : 0 });
    auto words = query_words(folded);
    // A blank query neither scans nor touches the scan cache.
    if (words.empty() || page_size == 0)
        return page;
    auto query_mask = byte_mask(folded);

    // Typing one more letter narrows the last query's matches: only those
    // need testing again.
    bool narrows = m_last_scan && m_last_scan->serial == m_serial && folded.starts_with(m_last_scan->query);
    auto scan = std::make_unique<Scan>();
    scan->query = folded;
    scan->serial = m_serial;
    std::vector<std::pair<Rank, std::size_t>> ranked;
    auto consider = [&](std::size_t index) {
        auto const& entry = m_entries[index];
        if ((entry.mask & query_mask) != query_mask)
            return;
        auto score = score_text(folded, words, entry.folded, entry.title_end);
        if (!score)
            return;
        scan->matches.push_back(index);
        Rank rank { *score, std::string_view(entry.folded).substr(0, entry.title_end), entry.result.id };
        // Only ranks strictly after the cursor's go on the page; the match is already recorded for
        // the cache.
        if (after && !(*after < rank))
            return;
        ranked.emplace_back(rank, index);
    };
    if (narrows) {
        for (auto index : m_last_scan->matches)
            consider(index);
    } else {
        for (std::size_t index = 0; index < m_entries.size(); ++index)
            consider(index);
    }
    m_last_scan = std::move(scan);

    auto take = std::min(page_size, ranked.size());
    auto by_rank = [](auto const& a, auto const& b) { return a.first < b.first; };
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(take), ranked.end(), by_rank);
    page.results.reserve(take);
    for (std::size_t i = 0; i < take; ++i) {
        page.results.push_back(m_entries[ranked[i].second].result);
    }
    // A cursor is issued only when matches remain and the count allows more; it copies the last
    // rank's views into strings so it outlives the lock.
    if (take < ranked.size() && delivered + take < count && take > 0) {
        auto const& last = ranked[take - 1].first;
        page.next = SearchCursor { folded, count, delivered + take, m_serial, last.score, std::string(last.key),
            std::string(last.id) };
    }
    return page;
}

std::vector<SearchResult> SearchCatalog::search_limited(std::string_view query, std::size_t limit) const
{
    auto folded = fold_for_search(query);
    std::scoped_lock lock(m_mutex);
    return page_after(folded, nullptr, limit, max_results, 0).results;
}

SearchPage SearchCatalog::query_page(std::string_view query, std::size_t page_size, std::size_t count) const
{
    auto folded = fold_for_search(query);
    std::scoped_lock lock(m_mutex);
    return page_after(folded, nullptr, page_size, count, 0);
}

SearchPage SearchCatalog::next_page(SearchCursor const& cursor, std::size_t page_size) const
{
    // `cursor.query` is already folded, so it is not folded again.
    Rank after { cursor.score, cursor.key, cursor.id };
    std::scoped_lock lock(m_mutex);
    return page_after(cursor.query, &after, page_size, cursor.count, cursor.delivered);
}

SearchStats SearchCatalog::stats() const
{
    std::scoped_lock lock(m_mutex);
    return { m_entries.size(), m_serial };
}

bool SearchCatalog::cursor_is_current(SearchCursor const& cursor) const
{
    std::scoped_lock lock(m_mutex);
    return cursor.serial == m_serial;
}

}
