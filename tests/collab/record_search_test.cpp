// The record loader and the records provider against the workspace
// simulator: real record indexes in the extended attributes of FUSE-mounted
// roots, read page by page as the explorer reads them.

#include "collab/record_search.h"
#include "collab/records_provider.h"
#include "model/attribute_names.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <fstream>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace files::collaboration {

namespace {

    using Json = nlohmann::json;
    namespace attribute = model::attribute;

    // Hand-made index values all use this 64-character revision; the "another revision" case uses
    // 64 'b' characters to mismatch it.
    std::string const revision_a(64, 'a');

    // Record ids that sort by (root, n).
    std::string record_text(int root, int n) { return fmt::format("{:02x}000000-0000-4000-8000-{:012x}", root, n); }
    // In record_text the root fills the first two hex digits and n the last twelve. Root 2 with n
    // 10 gives 02000000-0000-4000-8000-00000000000a, so ids sort by root first and then by n.
    // record parses that text into a Uuid.
    Uuid record(int root, int n) { return *Uuid::parse(record_text(root, n)); }

    // With no path given, the entry takes /docs/file-NNN.txt with n in three digits, the same path
    // that workspace() gives record n. is_dir is always false.
    Json entry(int root, int n, std::string path = {})
    {
        if (path.empty())
            path = fmt::format("/docs/file-{:03}.txt", n);
        return { { "record_id", record_text(root, n) }, { "path", path }, { "is_dir", false } };
    }

    // The range is half-open: records(1, 0, 32) holds 32 entries, n 0 to 31, and records(1, 10,
    // 18) holds eight.
    Json records(int root, int from, int to)
    {
        Json list = Json::array();
        for (int n = from; n < to; ++n)
            list.push_back(entry(root, n));
        return list;
    }

    // A workspace whose root publishes `count` records in `version`.
    Json workspace(int root, int count, std::string const& version)
    {
        // The simulator state maps each file path to its record id and names the index version
        // under "record_index". For example, workspace(1, 40, "v2") holds 40 files,
        // /docs/file-000.txt to /docs/file-039.txt.
        Json files = Json::object();
        for (int n = 0; n < count; ++n)
            files[fmt::format("/docs/file-{:03}.txt", n)] = { { "record_id", record_text(root, n) } };
        return { { "record_index", version }, { "files", files } };
    }

    // The simulator command is space-separated text, so the value is sent as lowercase hex, two
    // digits per byte. JSON with spaces, quotes or non-ASCII bytes then travels as one word.
    std::string hex(std::string const& bytes)
    {
        std::string out;
        for (unsigned char c : bytes)
            out += fmt::format("{:02x}", c);
        return out;
    }

    // A Step is what one next_batch delivered: its record count and its incomplete and finished
    // flags, compared whole by the defaulted ==. operator<< prints it as, for example, {0
    // incomplete}, so mismatches read clearly in failures.
    struct Step {
        std::size_t records;
        bool incomplete;
        bool finished;
        bool operator==(Step const&) const = default;
    };

    std::ostream& operator<<(std::ostream& out, Step const& step)
    {
        return out << "{" << step.records << (step.incomplete ? " incomplete" : "")
                   << (step.finished ? " finished" : "") << "}";
    }

    class RecordSearch : public ::testing::Test {
    protected:
        // SetUp skips the whole test when FUSE cannot be used, since every root is a FUSE mount.
        void SetUp() override
        {
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
        }

        test_support::WorkspaceSim& mount(Json const& state)
        {
            // Roots are named by the count before the push, so the first is root0. A simulator
            // that fails to start adds a test failure but is still returned.
            auto name = fmt::format("root{}", m_sims.size());
            // The simulators are held by unique_ptr, so references returned by earlier mount calls
            // stay valid when the vector grows.
            m_sims.push_back(std::make_unique<test_support::WorkspaceSim>(m_dir / name, state));
            if (!m_sims.back()->failure().empty())
                ADD_FAILURE() << m_sims.back()->failure();
            return *m_sims.back();
        }

        void set(test_support::WorkspaceSim& sim, std::string const& name, std::string const& value)
        {
            EXPECT_EQ(sim.command(fmt::format("attribute / {} {}", name, hex(value))), "ok");
        }

        // A loader over the mounted roots that counts its attribute reads.
        RecordSearchState loader()
        {
            RecordSearchState state;
            for (auto const& sim : m_sims)
                state.roots.push_back(sim->root());
            // The reader delegates to the file system reader and counts each call in m_reads. It
            // captures this, so the state must not be used after the fixture is gone.
            state.read = [this](std::string const& root, std::string const& name, std::size_t max_bytes) {
                ++m_reads;
                return file_system_attribute_reader()(root, name, max_bytes);
            };
            return state;
        }

        // step keeps only what Step compares and drops the records themselves.
        Step step(RecordSearchState& state)
        {
            auto batch = next_batch(state);
            return { batch.records.size(), batch.incomplete, batch.finished };
        }

        test_support::TempDir m_dir;
        std::vector<std::unique_ptr<test_support::WorkspaceSim>> m_sims;
        std::size_t m_reads { 0 };
    };

    // Two version 2 roots of 40 records each, in pages of 32, must arrive as 32, 8, 32 and 8.
    // Collecting the ids into a set and finding 80 shows that no record repeats across pages or
    // roots.
    TEST_F(RecordSearch, TwoVersion2RootsArriveOnePageAStep)
    {
        mount(workspace(1, 40, "v2"));
        mount(workspace(2, 40, "v2"));
        auto state = loader();
        std::vector<std::size_t> sizes;
        std::vector<std::size_t> reads;
        std::set<Uuid> ids;
        bool finished = false;
        while (!finished) {
            m_reads = 0;
            auto batch = next_batch(state);
            EXPECT_FALSE(batch.incomplete);
            EXPECT_FALSE(batch.reset);
            EXPECT_TRUE(std::ranges::is_sorted(batch.records, {}, &RecordHit::record_id));
            for (auto const& hit : batch.records)
                ids.insert(hit.record_id);
            sizes.push_back(batch.records.size());
            reads.push_back(m_reads);
            finished = batch.finished;
            // Capping the loop at four batches ends the test if the loader never reports finished.
            ASSERT_LE(sizes.size(), 4u);
        }
        EXPECT_EQ(sizes, (std::vector<std::size_t> { 32, 8, 32, 8 }));
        EXPECT_EQ(ids.size(), 80u);
        EXPECT_FALSE(has_work(state));
        // The first step examines both roots (a version 3 probe and the
        // version 2 head each) and reads one page; every later one reads one
        // head and one page.
        EXPECT_EQ(reads, (std::vector<std::size_t> { 5, 2, 2, 2 }));
        // After the last batch, a further call returns an empty batch that is again finished.
        EXPECT_EQ(step(state), (Step { 0, false, true }));
    }

    TEST_F(RecordSearch, Version3AndVersion1RootsFromTheSimulator)
    {
        // The version 3 root's 70 records arrive as 32, 32 and 6. The version 1 root's three
        // records then come together in one final, finished batch.
        mount(workspace(1, 70, "v3"));
        auto& v1 = mount(workspace(2, 3, "v1"));
        auto state = loader();
        EXPECT_EQ(step(state), (Step { 32, false, false }));
        EXPECT_EQ(step(state), (Step { 32, false, false }));
        EXPECT_EQ(step(state), (Step { 6, false, false }));
        auto last = next_batch(state);
        EXPECT_EQ(last.records.size(), 3u);
        EXPECT_TRUE(last.finished);
        // name is the last path component, and path joins the index path onto the mount root.
        EXPECT_EQ(last.records[0].name, "file-000.txt");
        EXPECT_EQ(last.records[0].path, v1.root() / "docs" / "file-000.txt");
        EXPECT_EQ(last.records[0].record_id, record(2, 0));
    }

    // A root carrying hand-made index values, then a second root with a
    // plain version 1 index: what each step delivers.
    TEST_F(RecordSearch, PagesOutOfSequenceAbandonTheirRoot)
    {
        // v2_head announces the record count with pages of 32 entries. v2_page states its own
        // offset and the next one, where null ends the chain. v2_name is the version 2 name, the
        // revision and the offset joined with dots.
        auto v2_head = [](int count) {
            return Json {
                { "schema_version", 2 }, { "revision", revision_a }, { "records", count }, { "page_entries", 32 }
            }.dump();
        };
        auto v2_page = [](int offset, Json next, Json list) {
            return Json {
                { "schema_version", 2 }, { "revision", revision_a }, { "offset", offset }, { "next_offset", next },
                { "records", list }
            }.dump();
        };
        auto v2_name
            = [](int offset) { return fmt::format("{}.{}.{}", attribute::record_index_v2, revision_a, offset); };
        // Two cursors let a version 3 chain lead from cursor1 to cursor2 and back to cursor1.
        std::string const cursor1 = "c0000000-0000-4000-8000-000000000001";
        std::string const cursor2 = "c0000000-0000-4000-8000-000000000002";
        auto v3_name = [](std::string const& cursor) {
            return fmt::format("{}.{}.{}", attribute::record_index_v3, revision_a, cursor);
        };
        auto v3_page = [](Json next, Json list) {
            return Json {
                { "schema_version", 3 }, { "revision", revision_a }, { "next_cursor", next }, { "records", list }
            }.dump();
        };
        auto v3_head = Json {
            { "schema_version", 3 }, { "revision", revision_a }, { "initial_cursor", cursor1 }, { "page_entries", 32 }
        }.dump();
        // A complete, untruncated version 1 index of two root 1 records.
        auto valid_v1
            = Json { { "schema_version", 1 }, { "truncated", false }, { "records", records(1, 0, 2) } }.dump();

        struct Case {
            std::string name;
            std::vector<std::pair<std::string, std::string>> attributes;
            std::vector<Step> steps;
        };
        // A faulty page gives a step with no new records, marked incomplete. The second root's
        // five records then finish the search. Records already delivered before the fault, 32 or
        // 2, keep their own step. An index of no records adds no step of its own. A version 2 head
        // that is too large or does not decode adds nothing and no incomplete flag, even beside a
        // valid version 1, since the single expected step holds only five records. A truncated
        // version 1 gives its two records marked incomplete.
        std::vector<Case> const cases {
            { "a version 2 page with the wrong offset",
                { { attribute::record_index_v2, v2_head(40) }, { v2_name(0), v2_page(32, 32, records(1, 0, 32)) } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 2 next offset that is no multiple of 32",
                { { attribute::record_index_v2, v2_head(40) }, { v2_name(0), v2_page(0, 30, records(1, 0, 30)) } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 2 next offset past the records",
                { { attribute::record_index_v2, v2_head(20) }, { v2_name(0), v2_page(0, 32, records(1, 0, 20)) } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 2 page of another revision",
                { { attribute::record_index_v2, v2_head(20) },
                    { v2_name(0),
                        Json { { "schema_version", 2 }, { "revision", std::string(64, 'b') }, { "offset", 0 },
                            { "next_offset", nullptr }, { "records", records(1, 0, 20) } }
                            .dump() } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 2 second page that goes back",
                { { attribute::record_index_v2, v2_head(40) }, { v2_name(0), v2_page(0, 32, records(1, 0, 32)) },
                    { v2_name(32), v2_page(32, nullptr, records(1, 10, 18)) } },
                { { 32, false, false }, { 0, true, false }, { 5, false, true } } },
            { "a version 2 index of no records", { { attribute::record_index_v2, v2_head(0) } },
                { { 5, false, true } } },
            { "a version 2 page that is missing", { { attribute::record_index_v2, v2_head(40) } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 2 page over 49152 bytes",
                { { attribute::record_index_v2, v2_head(20) },
                    { v2_name(0), v2_page(0, nullptr, records(1, 0, 20)) + std::string(49152, ' ') } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 3 cursor chain that turns back",
                { { attribute::record_index_v3, v3_head }, { v3_name(cursor1), v3_page(cursor2, records(1, 5, 7)) },
                    { v3_name(cursor2), v3_page(cursor1, records(1, 3, 4)) } },
                { { 2, false, false }, { 0, true, false }, { 5, false, true } } },
            { "a version 3 page that leads on without records",
                { { attribute::record_index_v3, v3_head }, { v3_name(cursor1), v3_page(cursor1, Json::array()) } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 3 page of more than 32 records",
                { { attribute::record_index_v3, v3_head }, { v3_name(cursor1), v3_page(nullptr, records(1, 0, 33)) } },
                { { 0, true, false }, { 5, false, true } } },
            { "a version 2 head of 49153 bytes beside a valid version 1",
                { { attribute::record_index_v2, v2_head(2) + std::string(49153 - v2_head(2).size(), ' ') },
                    { attribute::record_index_v1, valid_v1 } },
                { { 5, false, true } } },
            { "a version 2 head that does not decode beside a valid version 1",
                { { attribute::record_index_v2, "{}" }, { attribute::record_index_v1, valid_v1 } },
                { { 5, false, true } } },
            { "a truncated version 1",
                { { attribute::record_index_v1,
                    Json { { "schema_version", 1 }, { "truncated", true }, { "records", records(1, 0, 2) } }.dump() } },
                { { 2, true, false }, { 5, false, true } } },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            // Clearing the simulators drops the previous case's roots, so each case mounts two
            // fresh ones named root0 and root1 again.
            m_sims.clear();
            // The odd root has no files, and the version 1 index the simulator would show for it
            // is hidden, so only the case's own attributes are read.
            auto& odd = mount(Json { { "files", Json::object() } });
            EXPECT_EQ(odd.command(fmt::format("hide-attribute / {}", attribute::record_index_v1)), "ok");
            for (auto const& [name, value] : c.attributes)
                set(odd, name, value);
            mount(workspace(9, 5, "v1"));
            auto state = loader();
            std::vector<Step> steps;
            // The loop stops after a finished step or at two steps beyond those expected, so a
            // loader that never finishes yields extra steps and fails the comparison instead of
            // hanging.
            for (std::size_t i = 0; i < c.steps.size() + 2 && (steps.empty() || !steps.back().finished); ++i)
                steps.push_back(step(state));
            EXPECT_EQ(steps, c.steps);
            EXPECT_FALSE(has_work(state));
        }
    }

    TEST_F(RecordSearch, ARevisionChangeMidPagingStartsOverAndReplacesEveryResult)
    {
        mount(workspace(1, 10, "v1"));
        auto& paged = mount(workspace(2, 40, "v2"));
        auto state = loader();
        RecordsProvider provider;
        std::uint64_t generation = 0;
        // A batch marked reset replaces everything in the provider under a new generation; any
        // other batch adds to the current generation.
        auto publish = [&] {
            auto batch = next_batch(state);
            if (batch.reset)
                provider.reset_to(++generation, batch.records);
            else
                provider.add_page(generation, batch.records);
            return batch;
        };
        // The first batch is the version 1 root's 10 records, published under generation 0; the
        // next adds the first 32 paged records, for 42.
        provider.reset_to(generation, next_batch(state).records);
        EXPECT_EQ(publish().records.size(), 32u);
        EXPECT_EQ(provider.stats().entries, 42u);

        // The bump changes the paged root's index mid-paging. The next batch starts over with the
        // first root's 10 records and replaces the 42 already shown. The 32 and 8 after it bring
        // the total to 50.
        EXPECT_EQ(paged.command("record-index-bump"), "ok");
        auto restarted = publish();
        EXPECT_TRUE(restarted.reset);
        EXPECT_EQ(restarted.records.size(), 10u) << "starts over at the first root";
        EXPECT_EQ(provider.stats().entries, 10u) << "the earlier results are gone";
        EXPECT_EQ(publish().records.size(), 32u);
        auto last = publish();
        EXPECT_EQ(last.records.size(), 8u);
        EXPECT_TRUE(last.finished);
        EXPECT_EQ(provider.stats().entries, 50u);

        // A page published under the older generation is dropped.
        provider.add_page(generation - 1, { RecordHit { "stale.txt", "/stale.txt", record(7, 7), false } });
        EXPECT_EQ(provider.stats().entries, 50u);
        EXPECT_FALSE(provider.activate("files.record:" + record_text(7, 7), "reveal"));
    }

    TEST_F(RecordSearch, TheWatcherStartsOverWhenAnIndexChanges)
    {
        auto& sim = mount(workspace(1, 3, "v2"));
        auto state = loader();
        // All three records arrive in one finished step. A watch with nothing changed reports
        // false.
        EXPECT_EQ(step(state), (Step { 3, false, true }));
        EXPECT_FALSE(watch_record_indexes(state, state.roots));
        // Adding a file with a new record changes the index, so the watch reports true and the
        // next batch starts over with all four records, marked both reset and finished.
        EXPECT_EQ(sim.command(fmt::format("set-file /new.txt {}", Json { { "record_id", record_text(1, 99) } }.dump())),
            "ok");
        EXPECT_TRUE(watch_record_indexes(state, state.roots));
        EXPECT_TRUE(has_work(state));
        auto batch = next_batch(state);
        EXPECT_TRUE(batch.reset);
        EXPECT_TRUE(batch.finished);
        EXPECT_EQ(batch.records.size(), 4u);
    }

    TEST_F(RecordSearch, TheProviderFindsRevealsAndRefuses)
    {
        // The same record in two roots is one result: the later one's.
        auto& twin = mount(workspace(1, 0, "v1"));
        set(twin, attribute::record_index_v1,
            Json { { "schema_version", 1 }, { "truncated", false },
                { "records", { entry(1, 1, "/elsewhere/summary.txt") } } }
                .dump());
        // The second root also indexes record (1, 1), at another path. Real backing files are
        // created so that reveal_target can check them. Taking two batches, one per root, yields
        // three entries, because the duplicate id counts once.
        auto& sim = mount(Json { { "files",
            { { "/Quarterly Reports/summary.txt", { { "record_id", record_text(1, 1) } } },
                { "/Quarterly Reports/Grüße.txt", { { "record_id", record_text(1, 2) } } },
                { "/moved.txt", { { "record_id", record_text(1, 3) } } } } } });
        std::filesystem::create_directories(sim.backing() / "Quarterly Reports");
        for (char const* name : { "Quarterly Reports/summary.txt", "Quarterly Reports/Grüße.txt", "moved.txt" })
            std::ofstream(sim.backing() / name) << "x";

        auto state = loader();
        RecordsProvider provider;
        provider.reset_to(0, next_batch(state).records);
        provider.add_page(0, next_batch(state).records);
        EXPECT_EQ(provider.stats().entries, 3u);
        EXPECT_EQ(provider.title(), "Collaborative files");

        // Found through its folder's name, which is only in the path.
        auto found = provider.search("quarterly summ");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].id, "files.record:" + record_text(1, 1));
        EXPECT_EQ(found[0].action(), (ui::ActionAddress { found[0].id, "reveal" }));
        EXPECT_EQ(found[0].icon, "file-text");
        EXPECT_EQ(provider.search("grusse").at(0).title, "Grüße.txt");

        // Only the "reveal" action of an indexed record activates. "open" and an unknown record id
        // both give nothing. The payload is the record id as a JSON string.
        auto resource = provider.activate(found[0].id, "reveal");
        ASSERT_TRUE(resource);
        EXPECT_EQ(resource->kind(), "files.record");
        EXPECT_EQ(resource->address(), record_text(1, 1));
        auto const* reveal = resource->find_action("reveal");
        ASSERT_NE(reveal, nullptr);
        EXPECT_EQ(reveal->label(), "Reveal in Files");
        EXPECT_EQ(reveal->action_id(), "files.reveal-record");
        EXPECT_EQ(reveal->kind(), ui::InvocationKind::Navigation);
        EXPECT_EQ(reveal->payload(), "\"" + record_text(1, 1) + "\"");
        EXPECT_FALSE(provider.activate(found[0].id, "open"));
        EXPECT_FALSE(provider.activate("files.record:" + record_text(5, 5), "reveal"));

        // reveal_target resolves the payload to the file of the root that indexed the record last.
        auto target = provider.reveal_target(*reveal->payload());
        ASSERT_TRUE(target) << target.error();
        EXPECT_EQ(target->path, sim.root() / "Quarterly Reports" / "summary.txt") << "the later root's wins";

        // The moved file no longer carries its record id at the indexed path.
        EXPECT_EQ(sim.command("hide-attribute /moved.txt user.kesu.record-id"), "ok");
        struct Refusal {
            std::string payload;
            std::string text;
        };
        // A payload that is not a JSON string holding a valid id is invalid. A valid id missing
        // from the index is not indexed yet. An indexed id whose file no longer carries it is no
        // longer available.
        for (auto const& refusal : std::vector<Refusal> {
                 { "\"abc\"", "invalid collaborative record id" },
                 { "42", "invalid collaborative record id" },
                 { "\"" + record_text(5, 5) + "\"", "collaborative record is not indexed yet" },
                 { "\"" + record_text(1, 3) + "\"", "collaborative record is no longer available" },
             }) {
            auto refused = provider.reveal_target(refusal.payload);
            ASSERT_FALSE(refused) << refusal.payload;
            EXPECT_EQ(refused.error(), refusal.text) << refusal.payload;
        }
    }

}

}
