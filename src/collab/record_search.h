#pragma once

// The record loader: walks the workspace roots and the record index each one
// publishes, and hands over one batch of records per step, so that the
// interface thread reads no more than one head and one page at a time. A
// page that is out of sequence abandons its root until the loader starts
// over; a changed index (noticed by the generation watcher, or a revision
// that changes mid-paging) starts over from the first root with a reset.

#include "model/attributes.h"
#include "model/index_generation.h"
#include "model/record_index.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace files::collaboration {

using collab::Uuid;

struct RecordHit {
    // The last component of `path` as lossy UTF-8; the path itself when it
    // has none.
    std::string name;
    // The root joined with the index entry's path.
    std::filesystem::path path;
    Uuid record_id;
    bool is_dir { false };
    bool operator==(RecordHit const&) const = default;
};

struct RecordBatch {
    // Ascending by record id, each id once.
    std::vector<RecordHit> records;
    // Throw away everything published so far before adding these.
    bool reset { false };
    // No root is left to read.
    bool finished { false };
    // Something was not read completely: the search needs a refresh.
    bool incomplete { false };
};

// How the loader reads a root's attributes: the file system in the program,
// a counting wrapper in tests. A value longer than `max_bytes` is TooLarge.
using RecordAttributeReader = std::function<std::expected<std::string, model::AttributeReadFailure>(
    std::string const& root, std::string const& name, std::size_t max_bytes)>;
RecordAttributeReader file_system_attribute_reader();

enum class RecordIndexVersion : std::uint8_t { V1, V2, V3 };

struct IndexedRoot {
    std::filesystem::path path;
    // The version found when the roots were examined; a root that changes
    // version changes its generation, and the loader starts over.
    RecordIndexVersion version { RecordIndexVersion::V1 };
    bool operator==(IndexedRoot const&) const = default;
};

struct V2Paging {
    std::string revision;
    // Entries consumed so far: the offset of the next page.
    std::uint64_t offset { 0 };
    std::optional<Uuid> last_record;
};

struct V3Paging {
    std::string revision;
    Uuid cursor;
    std::optional<Uuid> last_record;
};

struct RecordSearchState {
    std::vector<std::filesystem::path> roots;
    std::vector<IndexedRoot> indexed_roots;
    bool enumerated { false };
    std::size_t root_cursor { 0 };
    std::optional<V2Paging> v2_paging;
    std::optional<V3Paging> v3_paging;
    bool reset_pending { false };
    model::RecordIndexWatcher watcher;
    RecordAttributeReader read { file_system_attribute_reader() };
};

// One step: at most one index page, or one whole version 1 index. The first
// step after a start-over also examines every root's head once.
RecordBatch next_batch(RecordSearchState& state);

// True until every root was examined and every indexed root read.
bool has_work(RecordSearchState const& state);

// Forgets what was read and makes the next step re-examine `roots` and
// deliver a reset batch.
void start_over(RecordSearchState& state, std::vector<std::filesystem::path> roots);

// The periodic pass of the generation watcher over `roots`; on a change the
// search starts over. True when something changed.
bool watch_record_indexes(RecordSearchState& state, std::vector<std::filesystem::path> const& roots);

// The status notice shown when a step comes back incomplete.
inline constexpr char record_search_refresh_notice[] = "Collaborative search needs a refresh to continue.";

}
