/*
 * Loads record index entries from each workspace root one batch at a time. next_batch builds a
 * short-lived Step over the shared RecordSearchState. The first step after a start-over examines
 * every root to choose its index version. Each step then delivers one version 3 or version 2 page,
 * or a whole version 1 index, from the root at root_cursor, keeping paging progress in v2_paging
 * or v3_paging so the next call can resume there. A root that fails a check is skipped and marks
 * the batch incomplete. A revision change restarts from the first root with a reset batch.
 */
#include "collab/record_search.h"

#include "base/utf8.h"
#include "model/attribute_names.h"

#include <algorithm>
#include <variant>

namespace files::collaboration {

namespace {

    using model::RecordIndexEntry;

    // What a head read gives: a decoded head, or a root that no longer has a
    // usable one.
    using V3Head = std::optional<model::RecordIndexV3Head>;
    using V2Head = std::optional<model::RecordIndexV2Head>;

    // Reads the named attribute through state.read, capped at max_bytes, and decodes it. Any read
    // failure and any decode failure both give nothing, so callers cannot tell absence from
    // damage.
    template<typename T, typename Decode>
    std::optional<T> read_decoded(RecordSearchState const& state, std::string const& root, std::string const& name,
        std::size_t max_bytes, Decode decode)
    {
        auto value = state.read(root, name, max_bytes);
        if (!value)
            return std::nullopt;
        auto decoded = decode(*value);
        if (!decoded)
            return std::nullopt;
        return std::move(*decoded);
    }

    V3Head read_v3_head(RecordSearchState const& state, std::string const& root)
    {
        return read_decoded<model::RecordIndexV3Head>(state, root, model::attribute::record_index_v3,
            model::max_record_index_head_size, model::decode_record_index_v3_head);
    }

    V2Head read_v2_head(RecordSearchState const& state, std::string const& root)
    {
        return read_decoded<model::RecordIndexV2Head>(state, root, model::attribute::record_index_v2,
            model::max_record_index_head_size, model::decode_record_index_v2_head);
    }

    using Head = std::variant<std::monostate, model::RecordIndexV3Head, model::RecordIndexV2Head, model::RecordIndexV1>;

    std::optional<model::RecordIndexV1> read_v1(RecordSearchState const& state, std::string const& root)
    {
        return read_decoded<model::RecordIndexV1>(state, root, model::attribute::record_index_v1,
            model::max_record_index_v1_size, model::decode_record_index_v1);
    }

    // The version a root offers, and the head read to find it (kept so the
    // step that examined the root does not read it again).
    struct Examined {
        RecordIndexVersion version;
        Head head;
    };

    std::optional<Examined> examine(RecordSearchState const& state, std::string const& root)
    {
        // A decodable version 3 head wins; a version 3 head that is missing or does not decode
        // falls through to version 2.
        if (auto v3 = read_v3_head(state, root))
            return Examined { RecordIndexVersion::V3, std::move(*v3) };
        auto v2 = state.read(root, model::attribute::record_index_v2, model::max_record_index_head_size);
        // Only an absent version 2 head lets version 1 be tried; any other read result, success or
        // failure, settles the root here.
        if (v2 || v2.error() != model::AttributeReadFailure::Absent) {
            // A version 2 head that is oversize or does not decode leaves the
            // root out; version 1 is then not consulted.
            if (!v2)
                return std::nullopt;
            if (auto head = model::decode_record_index_v2_head(*v2))
                return Examined { RecordIndexVersion::V2, std::move(*head) };
            return std::nullopt;
        }
        auto v1 = state.read(root, model::attribute::record_index_v1, model::max_record_index_v1_size);
        if (!v1)
            return std::nullopt;
        if (auto index = model::decode_record_index_v1(*v1))
            return Examined { RecordIndexVersion::V1, std::move(*index) };
        return std::nullopt;
    }

    std::string hit_name(std::filesystem::path const& path)
    {
        // A path ending in a separator, or a root such as /, has an empty filename(), so the whole
        // path names the hit.
        auto name = path.filename();
        if (name.empty())
            return base::lossy_utf8(path.native());
        return base::lossy_utf8(name.native());
    }

    // The entries as hits under `root`, ascending by record id, each id once
    // (the first of several stays).
    std::vector<RecordHit> convert(
        std::filesystem::path const& root, std::vector<RecordIndexEntry> const& entries, bool& incomplete)
    {
        std::vector<RecordHit> hits;
        hits.reserve(entries.size());
        for (auto const& entry : entries) {
            // An entry whose path does not resolve under the root is dropped and flags the batch
            // incomplete; it does not fail the page.
            auto path = model::resolve_record_path(root, entry.path);
            if (!path) {
                incomplete = true;
                continue;
            }
            hits.push_back(RecordHit { hit_name(*path), std::move(*path), entry.record_id, entry.is_dir });
        }
        // A stable sort keeps duplicates in input order, so unique then keeps the first: ids B, A,
        // B become A, B, B and then A, B.
        std::ranges::stable_sort(hits, {}, &RecordHit::record_id);
        auto repeated = std::ranges::unique(hits, {}, &RecordHit::record_id);
        hits.erase(repeated.begin(), repeated.end());
        return hits;
    }

    // Record ids strictly ascending, the first above the previous page's last.
    bool ascends(std::vector<RecordIndexEntry> const& records, std::optional<Uuid> const& last)
    {
        // With last at id 5, a page starting at 5 or below fails; within the page each id must
        // exceed the one before, so 6, 7, 7 fails. An empty page always passes.
        if (!records.empty() && last && !(*last < records.front().record_id))
            return false;
        return std::ranges::adjacent_find(records, [](auto const& a, auto const& b) {
            return !(a.record_id < b.record_id);
        }) == records.end();
    }

    std::optional<Uuid> last_record(std::vector<RecordIndexEntry> const& records, std::optional<Uuid> previous)
    {
        // An empty page keeps the previous last id, so the next page is still checked against it.
        return records.empty() ? previous : std::optional(records.back().record_id);
    }

    bool accept_v2_page(model::RecordIndexV2Page const& page, model::RecordIndexV2Head const& head,
        std::uint64_t offset, std::optional<Uuid> const& last)
    {
        // A page must belong to the head's revision, sit at the offset that was asked for, hold at
        // most page_entries entries and continue the id order.
        if (page.schema_version != 2 || page.revision != head.revision || page.offset != offset
            || page.records.size() > head.page_entries || !ascends(page.records, last))
            return false;
        // A next offset must move forward, stay within the record count and fall on a page
        // boundary. With 100 entries per page and 250 records, offsets run 0, 100, 200, and the
        // page at 200 is the last.
        if (page.next_offset)
            return *page.next_offset > offset && *page.next_offset <= head.records
                && *page.next_offset % head.page_entries == 0;
        // A final page is accepted only when its offset lies inside the record count.
        return offset < head.records;
    }

    bool accept_v3_page(
        model::RecordIndexV3Page const& page, model::RecordIndexV3Head const& head, std::optional<Uuid> const& last)
    {
        // A page that leads on without a record could be followed forever.
        if (page.next_cursor && page.records.empty())
            return false;
        return page.schema_version == 3 && page.revision == head.revision && page.records.size() <= head.page_entries
            && ascends(page.records, last);
    }

    class Step {
    public:
        explicit Step(RecordSearchState& state)
            : m_state(state)
        {
        }

        RecordBatch run()
        {
            // A watcher with an empty status is polled once over the current roots; the return
            // value of that poll is discarded here.
            if (m_state.watcher.status().empty())
                (void)m_state.watcher.poll(m_state.roots);
            // The pending reset is taken and cleared, so this batch carries it and the next one
            // does not.
            m_batch.reset = std::exchange(m_state.reset_pending, false);
            if (!m_state.enumerated)
                enumerate();
            // A step that delivers nothing, such as an empty version 2 root or a restart, loops on
            // to the next root. An abandoned root counts as delivered and returns an empty,
            // incomplete batch.
            while (true) {
                // When no indexed roots are left the batch is finished; with no roots at all, the
                // first step returns an empty, finished batch.
                if (m_state.root_cursor >= m_state.indexed_roots.size()) {
                    m_batch.finished = true;
                    return std::move(m_batch);
                }
                auto const& root = m_state.indexed_roots[m_state.root_cursor];
                bool delivered = false;
                switch (root.version) {
                case RecordIndexVersion::V3:
                    delivered = v3_step(root.path);
                    break;
                case RecordIndexVersion::V2:
                    delivered = v2_step(root.path);
                    break;
                case RecordIndexVersion::V1:
                    delivered = v1_step(root.path);
                    break;
                }
                if (delivered) {
                    // finished is set when this delivery used up the last root, so the caller does
                    // not need to ask for one more empty batch.
                    m_batch.finished = m_state.root_cursor >= m_state.indexed_roots.size();
                    return std::move(m_batch);
                }
            }
        }

    private:
        // Only roots for which examine finds a usable index enter indexed_roots. m_heads is pushed
        // alongside them, so its positions match indexed_roots for this step.
        void enumerate()
        {
            for (auto const& root : m_state.roots) {
                auto examined = examine(m_state, root.native());
                if (!examined)
                    continue;
                m_state.indexed_roots.push_back(IndexedRoot { root, examined->version });
                m_heads.push_back(std::move(examined->head));
            }
            m_state.enumerated = true;
        }

        // The head the enumeration of this step read, else a fresh read.
        template<typename Head, typename Read> std::optional<Head> head(Read read, std::filesystem::path const& root)
        {
            // m_heads lives only in this Step, so a cached head serves only the step that
            // enumerated; later steps, and any step after restart clears it, read the head again.
            if (m_state.root_cursor < m_heads.size()) {
                if (auto const* known = std::get_if<Head>(&m_heads[m_state.root_cursor]))
                    return *known;
            }
            return read(m_state, root.native());
        }

        void advance()
        {
            ++m_state.root_cursor;
            m_state.v2_paging.reset();
            m_state.v3_paging.reset();
        }

        // Abandons the root until the next start-over.
        bool abandon()
        {
            advance();
            m_batch.incomplete = true;
            return true;
        }

        void restart()
        {
            // indexed_roots and their versions are kept. The cursor rewinds to the first root and
            // the batch is marked as a reset, so everything published so far must be thrown away.
            m_state.root_cursor = 0;
            m_state.v2_paging.reset();
            m_state.v3_paging.reset();
            m_heads.clear();
            m_batch.reset = true;
        }

        bool v3_step(std::filesystem::path const& root)
        {
            auto index = head<model::RecordIndexV3Head>(read_v3_head, root);
            if (!index)
                return abandon();
            // A head whose revision differs from the one being paged means the index changed under
            // the loader, and the pages read so far belong to the old revision.
            if (m_state.v3_paging && m_state.v3_paging->revision != index->revision) {
                restart();
                // Returning false makes run loop on and deliver root 0's first page in this same
                // step, in a batch that carries the reset.
                return false;
            }
            // A root's first page starts at the head's initial cursor with no previous id; later
            // pages resume from the saved cursor and last id.
            auto cursor = m_state.v3_paging ? m_state.v3_paging->cursor : index->initial_cursor;
            auto last = m_state.v3_paging ? m_state.v3_paging->last_record : std::nullopt;
            auto page = read_decoded<model::RecordIndexV3Page>(m_state, root.native(),
                model::record_index_v3_page_name(index->revision, cursor), model::max_record_index_page_size,
                model::decode_record_index_v3_page);
            if (!page || !accept_v3_page(*page, *index, last))
                return abandon();
            m_batch.records = convert(root, page->records, m_batch.incomplete);
            if (page->next_cursor)
                m_state.v3_paging = V3Paging { index->revision, *page->next_cursor, last_record(page->records, last) };
            else
                advance();
            return true;
        }

        bool v2_step(std::filesystem::path const& root)
        {
            auto index = head<model::RecordIndexV2Head>(read_v2_head, root);
            if (!index)
                return abandon();
            if (m_state.v2_paging && m_state.v2_paging->revision != index->revision) {
                restart();
                return false;
            }
            // A version 2 root with no records has no page to read, so it is passed over without
            // delivering a batch.
            if (index->records == 0) {
                advance();
                return false;
            }
            auto offset = m_state.v2_paging ? m_state.v2_paging->offset : 0;
            auto last = m_state.v2_paging ? m_state.v2_paging->last_record : std::nullopt;
            auto page = read_decoded<model::RecordIndexV2Page>(m_state, root.native(),
                model::record_index_v2_page_name(index->revision, offset), model::max_record_index_page_size,
                model::decode_record_index_v2_page);
            if (!page || !accept_v2_page(*page, *index, offset, last))
                return abandon();
            m_batch.records = convert(root, page->records, m_batch.incomplete);
            if (page->next_offset)
                m_state.v2_paging = V2Paging { index->revision, *page->next_offset, last_record(page->records, last) };
            else
                advance();
            return true;
        }

        bool v1_step(std::filesystem::path const& root)
        {
            auto index = head<model::RecordIndexV1>(read_v1, root);
            if (!index)
                return abandon();
            // The cursor moves on first because a version 1 index is read whole in one step. A
            // truncated index marks the batch incomplete.
            advance();
            m_batch.records = convert(root, index->records, m_batch.incomplete);
            m_batch.incomplete = m_batch.incomplete || index->truncated;
            return true;
        }

        RecordSearchState& m_state;
        RecordBatch m_batch;
        std::vector<Head> m_heads;
    };

}

RecordAttributeReader file_system_attribute_reader()
{
    return [](std::string const& root, std::string const& name,
               std::size_t max_bytes) -> std::expected<std::string, model::AttributeReadFailure> {
        // Only the failure kind of an error is kept.
        auto value = model::read_attribute_checked(root, name.c_str(), max_bytes);
        if (!value)
            return std::unexpected(value.error().failure);
        return std::string(*value);
    };
}

// Each call builds a new Step, so only RecordSearchState persists between batches.
RecordBatch next_batch(RecordSearchState& state) { return Step(state).run(); }

bool has_work(RecordSearchState const& state)
{
    // Before enumeration there is always work, even with no roots; that first step returns the
    // finished batch.
    return !(state.enumerated && state.root_cursor >= state.indexed_roots.size());
}

void start_over(RecordSearchState& state, std::vector<std::filesystem::path> roots)
{
    // The watcher is kept, and everything read from the previous roots is forgotten. reset_pending
    // makes the next batch tell the consumer to drop what it has published.
    state.indexed_roots.clear();
    state.root_cursor = 0;
    state.v2_paging.reset();
    state.v3_paging.reset();
    state.enumerated = false;
    state.roots = std::move(roots);
    state.reset_pending = true;
}

bool watch_record_indexes(RecordSearchState& state, std::vector<std::filesystem::path> const& roots)
{
    // A poll that reports no change leaves the search where it was.
    if (!state.watcher.poll(roots))
        return false;
    start_over(state, roots);
    return true;
}

}
