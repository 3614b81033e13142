#pragma once

// The "Collaborative files" section of the desktop's search: every record the
// loader delivered, found by name and path, revealed in the explorer. The
// explorer publishes pages under a generation; a page of an older generation
// is dropped, and a new generation replaces every result.

#include "collab/record_search.h"
#include "ui/search_provider.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files::collaboration {

inline constexpr char reveal_record_action[] = "files.reveal-record";

class RecordsProvider final : public ui::SearchProvider {
public:
    RecordsProvider();

    // Publishes `records` when `generation` is the one published.
    void add_page(std::uint64_t generation, std::vector<RecordHit> const& records);
    // Replaces every result with `records` under a new `generation`; the
    // generation already published changes nothing.
    void reset_to(std::uint64_t generation, std::vector<RecordHit> const& records);

    std::string id() const override { return "records"; }
    std::string title() const override { return m_title; }
    ui::SearchCatalog const& catalog() const override { return m_catalog; }
    // For "reveal" on a published result: the record's resource with its
    // reveal action.
    std::optional<ui::Resource> activate(std::string_view result_id, std::string_view operation) const override;

    // What revealing the record named by `payload` (its id as a JSON string)
    // shows: the published hit whose file still carries that record id, or
    // the refusal text.
    std::expected<RecordHit, std::string> reveal_target(std::string_view payload) const;

private:
    std::string m_title;
    ui::SearchCatalog m_catalog;
    mutable std::mutex m_mutex;
    std::optional<std::uint64_t> m_active_generation;
    std::map<std::string, RecordHit, std::less<>> m_published;

    void add_locked(std::vector<RecordHit> const& records);
};

// What the explorer holds of the search: the loader, the generation of the
// published results (one more for every reset) and the provider it shares
// with the desktop's search.
struct RecordSearch {
    RecordSearchState loader;
    std::uint64_t generation { 0 };
    std::shared_ptr<RecordsProvider> provider { std::make_shared<RecordsProvider>() };
};

// The search result for a hit.
ui::SearchResult record_search_result(RecordHit const& hit);

}
