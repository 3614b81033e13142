#pragma once

// One section of the desktop's search: a titled catalogue of results and the
// answer to activating one of them. The desktop's search may call a provider
// from its own thread; the catalogue locks itself, and `activate` must too.

#include "ui/actions.h"
#include "ui/search_catalog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class SearchProvider {
public:
    virtual ~SearchProvider() = default;

    // A stable name ("places", "records" …) that automation addresses the
    // provider by.
    virtual std::string id() const = 0;
    virtual std::string title() const = 0;
    virtual SearchCatalog const& catalog() const = 0;
    // The resource carrying the action that the result's operation names, or
    // nothing for an operation the provider does not answer or a result it
    // no longer knows.
    virtual std::optional<Resource> activate(std::string_view result_id, std::string_view operation) const = 0;

    SearchStats stats() const { return catalog().stats(); }
    bool cursor_is_current(SearchCursor const& cursor) const { return catalog().cursor_is_current(cursor); }
    std::vector<SearchResult> search(std::string_view query) const
    {
        return catalog().search_limited(query, SearchCatalog::max_results);
    }
    std::vector<SearchResult> search_limited(std::string_view query, std::size_t limit) const
    {
        return catalog().search_limited(query, std::min(limit, SearchCatalog::max_results));
    }
    SearchPage query_page(std::string_view query, std::size_t page_size, std::size_t count) const
    {
        return catalog().query_page(
            query, std::min(page_size, SearchCatalog::max_results), std::min(count, SearchCatalog::max_results));
    }
    SearchPage next_page(SearchCursor const& cursor, std::size_t page_size) const
    {
        return catalog().next_page(cursor, std::min(page_size, SearchCatalog::max_results));
    }
};

}
