/*
 * Builds the simulator's starting state as JSON: version records, stored contents, heads and an
 * open conflict. It also provides a gtest base class that mounts that state over real backing
 * files. SetUp writes the backing bytes before creating the simulator, so the mounted files start
 * out holding third_text and local_text. Tests then reach the mount through path(), read the
 * backing bytes directly through on_disk(), and drive the simulator with text commands.
 */
#pragma once

// A workspace with one collaborative text file and its history, mounted
// through the workspace simulator for one test: "notes.txt" with three
// versions (created, edited, edited again), the newest being the file's
// content, and "draft.txt" with an open conflict between the local version
// and one from another device.

#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

namespace history_fixture {

using Json = nlohmann::json;

inline std::string const notes_id = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";
inline std::string const draft_id = "1d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";
inline std::string const first = "11111111-2222-4333-8444-555555555555";
inline std::string const second = "22222222-2222-4333-8444-555555555555";
inline std::string const third = "33333333-2222-4333-8444-555555555555";
inline std::string const local = "44444444-2222-4333-8444-555555555555";
inline std::string const incoming = "55555555-2222-4333-8444-555555555555";
inline std::string const conflict = "99999999-8888-4777-8666-555555555555";

inline std::string const first_text = "first draft\n";
inline std::string const second_text = "second draft\n";
inline std::string const third_text = "third draft\n";
inline std::string const local_text = "local words\n";
inline std::string const incoming_text = "words from the laptop\n";
inline std::string const merged_text = "local words\nwords from the laptop\n";

// A 32-element array repeating one number, such as bytes32(3) giving [3, 3, ..., 3]. It fills
// actor ids and hashes.
inline Json bytes32(int fill)
{
    Json list = Json::array();
    for (int i = 0; i < 32; ++i)
        list.push_back(fill);
    return list;
}

// Every version shares one timestamp and one set of hashes. Only device varies: it defaults to 2,
// and 9 marks the incoming version as coming from another device.
inline Json version(std::string const& record, std::string const& id, Json parents, Json provenance, int device = 2)
{
    return { { "id", id }, { "record_id", record }, { "parents", std::move(parents) },
        { "actor", { { "person", bytes32(1) }, { "device", bytes32(device) } } }, { "timestamp_ms", 1700000000000 },
        { "content_hash", bytes32(3) }, { "metadata_hash", bytes32(4) }, { "provenance", std::move(provenance) } };
}

inline Json state()
{
    // Versions are listed newest first. Stored contents cover only the first and second versions;
    // the third version's bytes are the backing file written in SetUp.
    Json notes { { "record_id", notes_id }, { "sync", "local" },
        { "versions",
            { version(notes_id, third, { second }, "Edit"), version(notes_id, second, { first }, "Edit"),
                version(notes_id, first, Json::array(), "Create") } },
        { "contents", { { first, first_text }, { second, second_text } } } };
    // Only the incoming version's text is stored. The local version's bytes are the backing file.
    // Both versions are heads, and the open conflict is between them.
    Json draft { { "record_id", draft_id }, { "sync", "local" },
        { "versions",
            { version(draft_id, incoming, { first }, "Edit", 9), version(draft_id, local, { first }, "Edit") } },
        { "heads", { local, incoming } }, { "contents", { { incoming, incoming_text } } },
        { "conflicts",
            { { { "id", conflict }, { "record_id", draft_id }, { "versions", { local, incoming } },
                { "status", "Open" } } } } };
    return { { "files", { { "/notes.txt", notes }, { "/draft.txt", draft } } } };
}

// Mounts the workspace; skips the test where FUSE is missing.
class Workspace : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = test_support::fuse_unavailable())
            GTEST_SKIP() << *why;
        std::filesystem::create_directories(m_dir.path() / "workspace" / "backing");
        std::ofstream(m_dir.path() / "workspace" / "backing" / "notes.txt") << third_text;
        std::ofstream(m_dir.path() / "workspace" / "backing" / "draft.txt") << local_text;
        m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir.path() / "workspace", state());
        // A simulator that fails to start skips the test instead of failing it.
        if (!m_sim->failure().empty())
            GTEST_SKIP() << m_sim->failure();
    }

    std::filesystem::path path(char const* name) const { return m_sim->root() / name; }
    // Reads the backing file, not the mount. On a missing file tellg yields -1, which is clamped
    // to 0, so the result is an empty string.
    std::string on_disk(char const* name) const
    {
        std::ifstream in(m_sim->backing() / name, std::ios::binary | std::ios::ate);
        std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        return text;
    }
    // The ASSERT returns only from this helper, so the calling test carries on after a failure.
    void expect_ok(std::string const& command) { ASSERT_EQ(m_sim->command(command), "ok") << command; }
    // Gives draft.txt's conflict a merge preflight, and the merged text the
    // file system would write.
    void use_preflight(bool safe)
    {
        // Built from a fresh state() rather than read back from the simulator, so set-file sends
        // the original draft record plus the preflight and merge.
        Json draft = state()["files"]["/draft.txt"];
        draft["merge_preflights"][conflict] = { { "schema_version", 1 }, { "conflict_id", conflict }, { "safe", safe },
            { "explanation", "The edits touch different lines" }, { "diff_summary", "+1 line" } };
        draft["merges"][conflict] = merged_text;
        expect_ok("set-file /draft.txt " + draft.dump());
    }

    test_support::TempDir m_dir;
    std::unique_ptr<test_support::WorkspaceSim> m_sim;
};

}
