/*
 * Simulates one file's version history kept in a JSON state. It answers the history read queries
 * (pages, single versions, version content) and the review, and applies restore, undo, redo and
 * conflict-resolution writes. Shared helpers derive heads, the current version and contents from
 * the state. Every write goes through add_version, which puts a new version first, makes it the
 * only head and rewrites the backing file when the content is known. history_results makes a
 * repeated intent fail with EALREADY, and history_intents records what each intent selected so
 * that undo and redo can find it.
 */
#include "sim_history.h"

#include "model/attribute_names.h"
#include "services/collab/history_query.h"
#include "services/collab/uuid.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sodium.h>

namespace workspace_sim {

namespace {

    namespace attribute = files::model::attribute;
    using collab::FileHistoryReadQueryV1;
    using collab::Uuid;

    // Requests longer than this many bytes are refused with E2BIG before any parsing.
    constexpr std::size_t max_request = 1024;
    // Versions per page of a history read.
    constexpr std::size_t page_size = 12;
    // A fixed id reported in every scope, review and receipt.
    constexpr char workspace_id[] = "5e5e5e5e-0000-4000-8000-000000000001";

    // One lifetime per run of the simulator, as a remount would change it.
    std::string const& mount_lifetime()
    {
        // A function-local static is initialised once, on first use and thread-safely, so every
        // answer in one run reports the same lifetime.
        static std::string const lifetime = [] {
            Uuid id;
            randombytes_buf(id.bytes.data(), id.bytes.size());
            // Sets the version nibble to 4 and the variant bits to 10, so the random bytes form a
            // version 4 UUID.
            id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
            id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
            return id.to_text();
        }();
        return lifetime;
    }

    // Built the same way as mount_lifetime but fresh on each call; used for the ids of new
    // versions.
    std::string new_id()
    {
        Uuid id;
        randombytes_buf(id.bytes.data(), id.bytes.size());
        id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
        id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
        return id.to_text();
    }

    // Wall-clock milliseconds since the Unix epoch, stamped on new versions and on conflict
    // resolutions.
    std::uint64_t now_ms()
    {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }

    // The bytes as a JSON array of numbers: the bytes 1 and 255 become [1,255].
    Json bytes_json(unsigned char const* bytes, std::size_t count)
    {
        Json list = Json::array();
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(bytes[i]);
        return list;
    }

    // A 32-byte array with every byte equal to value: filled(7) is thirty-two 7s. It serves as the
    // actor's person (7) and device (8) and as the metadata hash (4).
    Json filled(std::uint8_t value)
    {
        unsigned char bytes[32];
        std::fill(std::begin(bytes), std::end(bytes), value);
        return bytes_json(bytes, 32);
    }

    // An unkeyed libsodium generic hash with a 32-byte output, taken over the raw content bytes.
    Json content_hash(std::string const& content)
    {
        unsigned char hash[32];
        crypto_generichash(
            hash, sizeof hash, reinterpret_cast<unsigned char const*>(content.data()), content.size(), nullptr, 0);
        return bytes_json(hash, sizeof hash);
    }

    // The whole file, read in binary. A file that cannot be opened gives nothing; an empty file
    // gives an empty string.
    std::optional<std::string> read_file(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Returns a copy; a state without "versions" gives an empty array.
    Json versions_of(Json const& state) { return state.value("versions", Json::array()); }

    // An explicit "heads" wins, even an empty one. Otherwise the newest (first) version's id is
    // the single head, and no versions means no heads.
    Json heads_of(Json const& state)
    {
        if (state.contains("heads"))
            return state["heads"];
        Json heads = Json::array();
        Json const versions = versions_of(state);
        if (!versions.empty())
            heads.push_back(versions.front().value("id", std::string()));
        return heads;
    }

    // The first head is the current version. With no heads the result is an empty string, which
    // callers treat as "no current version".
    std::string current_version(Json const& state)
    {
        Json const heads = heads_of(state);
        return heads.empty() ? std::string() : heads.front().get<std::string>();
    }

    // The returned pointer points into state and is only valid until state is modified. A missing
    // or non-array "versions" gives null.
    Json const* find_version(Json const& state, std::string const& id)
    {
        auto const found = state.find("versions");
        if (found == state.end() || !found->is_array())
            return nullptr;
        for (auto const& version : *found) {
            if (version.value("id", std::string()) == id)
                return &version;
        }
        return nullptr;
    }

    // A version's content: the backing file for the current version unless
    // the state names it, the state's text for the others.
    std::optional<std::string> content_of(Json const& state, std::string const& id, std::string const& backing_file)
    {
        // Stored text takes precedence over the backing file, even for the current version.
        auto const contents = state.value("contents", Json::object());
        if (contents.contains(id) && contents[id].is_string())
            return contents[id].get<std::string>();
        if (id == current_version(state))
            return read_file(backing_file);
        return std::nullopt;
    }

    Json scope(Json const& state)
    {
        return { { "workspace_id", workspace_id }, { "mount_lifetime", mount_lifetime() },
            { "record_id", state["record_id"] }, { "frontier", heads_of(state) } };
    }

    // ok(v) gives {"schema_version":1,"result":{"Ok":v}}, and err("MissingVersion") gives the same
    // envelope with {"Err":"MissingVersion"}.
    std::string ok(Json value) { return Json { { "schema_version", 1 }, { "result", { { "Ok", value } } } }.dump(); }
    std::string err(char const* error)
    {
        return Json { { "schema_version", 1 }, { "result", { { "Err", error } } } }.dump();
    }

    // Pages run from newest to oldest, starting at index 0, or just past the version named by
    // after. With 30 versions and after naming index 11, the page lists indexes 12 to 23, and
    // next_after is the id at 23. The next page then lists 24 to 29 with a null next_after.
    std::string page(Json const& state, std::optional<Uuid> const& after)
    {
        Json const versions = versions_of(state);
        std::size_t start = 0;
        if (after) {
            auto const found = std::find_if(versions.begin(), versions.end(),
                [&](Json const& v) { return v.value("id", std::string()) == after->to_text(); });
            if (found == versions.end())
                return err("MissingVersion");
            start = static_cast<std::size_t>(std::distance(versions.begin(), found)) + 1;
        }
        Json listed = Json::array();
        for (std::size_t i = start; i < versions.size() && listed.size() < page_size; ++i)
            listed.push_back(versions[i]);
        std::size_t const end = start + listed.size();
        Json value = { { "kind", "Page" }, { "scope", scope(state) }, { "versions", listed },
            { "total_versions", versions.size() }, { "heads", heads_of(state) } };
        std::string const current = current_version(state);
        value["current_revision"] = current.empty() ? Json(nullptr) : Json(current);
        // end below the version count means the start was in range, so listed has at least one
        // entry for back().
        value["next_after"] = end < versions.size() ? Json(listed.back()["id"]) : Json(nullptr);
        return ok(value);
    }

    // A "review" stored in the state is returned verbatim; otherwise the review is built from the
    // current frontier.
    std::string review(Json const& state)
    {
        if (state.contains("review"))
            return state["review"].dump();
        return Json {
            { "schema_version", 1 }, { "workspace_id", workspace_id }, { "mount_lifetime", mount_lifetime() },
            { "record_id", state["record_id"] }, { "frontier", heads_of(state) }
        }.dump();
    }

    // Adds a version whose content is `content` (nothing: unknown, the
    // backing file is left alone) as the one head, and writes the content.
    std::string add_version(Json& state, Json parents, Json provenance, std::optional<std::string> const& content,
        std::string const& backing_file)
    {
        // The content being replaced stays reachable as its version's.
        std::string const prior = current_version(state);
        // Only when new content will overwrite the backing file, and the prior version has no
        // stored text, is the file's current text saved under the prior id. Without this the
        // replaced version's content would no longer be readable. If the file cannot be read,
        // nothing is saved.
        if (content && !prior.empty() && !state.value("contents", Json::object()).contains(prior)) {
            if (auto const current = read_file(backing_file))
                state["contents"][prior] = *current;
        }
        std::string const id = new_id();
        Json version = { { "id", id }, { "record_id", state["record_id"] }, { "parents", std::move(parents) },
            { "actor", { { "person", filled(7) }, { "device", filled(8) } } }, { "timestamp_ms", now_ms() },
            { "content_hash", content ? content_hash(*content) : Json(nullptr) }, { "metadata_hash", filled(4) },
            { "provenance", std::move(provenance) } };
        // The versions are copied, the new one is inserted at the front and the copy is written
        // back, keeping the newest-first order.
        Json versions = versions_of(state);
        versions.insert(versions.begin(), version);
        state["versions"] = versions;
        state["heads"] = Json::array({ id });
        if (content) {
            state["contents"][id] = *content;
            std::ofstream(backing_file, std::ios::binary | std::ios::trunc) << *content;
        }
        return id;
    }

    // An empty prior becomes null both as prior_revision and as observed_revision.
    Json receipt(Json const& state, std::string const& intent, std::string const& selected, std::string const& prior,
        std::string const& restored, Json compensates)
    {
        return { { "schema_version", 1 }, { "intent_id", intent }, { "workspace_id", workspace_id },
            { "mount_lifetime", mount_lifetime() }, { "record_id", state["record_id"] },
            { "selected_version", selected }, { "prior_revision", prior.empty() ? Json(nullptr) : Json(prior) },
            { "prior_reference",
                { { "observed_revision", prior.empty() ? Json(nullptr) : Json(prior) },
                    { "legacy_content_representative", nullptr } } },
            { "restored_revision", restored }, { "compensates", std::move(compensates) } };
    }

}

// rfind with position 0 is a prefix test, so every name beginning with the read prefix counts,
// whether or not it parses.
bool is_history_attribute(std::string const& name)
{
    return name == attribute::history_review || name.rfind(collab::history_read_prefix, 0) == 0;
}

std::optional<std::string> history_attribute(
    Json const& state, std::string const& name, std::string const& backing_file)
{
    if (name == attribute::history_review)
        return review(state);
    // Names with the read prefix that FileHistoryReadQueryV1 cannot parse give nothing.
    auto const query = FileHistoryReadQueryV1::from_xattr_name(name);
    if (!query)
        return std::nullopt;
    switch (query->kind) {
    case FileHistoryReadQueryV1::Kind::Page:
        return page(state, query->version);
    case FileHistoryReadQueryV1::Kind::Version: {
        auto const* version = find_version(state, query->version->to_text());
        if (!version)
            return err("MissingVersion");
        return ok({ { "kind", "Version" }, { "scope", scope(state) }, { "version", *version } });
    }
    // An unknown version gives nothing. A known version also gives nothing if it has no stored
    // text, unless it is the current version and its backing file is readable.
    case FileHistoryReadQueryV1::Kind::Content:
        if (!find_version(state, query->version->to_text()))
            return std::nullopt;
        return content_of(state, query->version->to_text(), backing_file);
    }
    return std::nullopt;
}

// Checks run in this order: size, JSON and schema, a reused intent, a stale review frontier, the
// operation kind, and finally that the selected version exists. Only after all of them does the
// state change.
int history_restore(Json& state, std::string const& value, std::string const& backing_file)
{
    if (value.size() > max_request)
        return E2BIG;
    Json const request = Json::parse(value, nullptr, false);
    if (request.is_discarded() || request.value("schema_version", 0) != 1 || !request.contains("intent_id")
        || !request.contains("operation"))
        return EINVAL;
    std::string const intent = request.value("intent_id", std::string());
    // A reused intent id is refused even when the new request differs from the one that was
    // applied.
    if (state.contains("history_results") && state["history_results"].contains(intent))
        return EALREADY;
    // A review taken before the history moved on no longer holds.
    Json const review_sent = request.value("review", Json::object());
    // Checked only when the review carries a frontier. It is compared as a whole JSON array, so
    // the order of the heads matters.
    if (review_sent.contains("frontier") && review_sent["frontier"] != heads_of(state))
        return EBUSY;
    Json const operation = request["operation"];
    std::string const kind = operation.value("operation", std::string());
    std::string const prior = current_version(state);
    std::string selected;
    Json compensates = nullptr;
    if (kind == "restore") {
        selected = operation.value("version_id", std::string());
    } else if (kind == "undo" || kind == "redo") {
        std::string const taken_back
            = operation.value(kind == "undo" ? "restore_intent" : "undo_intent", std::string());
        auto const intents = state.value("history_intents", Json::object());
        // An undo must name a restore intent and a redo must name an undo intent; anything else,
        // including a missing name, gives ENOENT.
        if (!intents.contains(taken_back)
            || intents[taken_back].value("kind", std::string()) != (kind == "undo" ? "restore" : "undo"))
            return ENOENT;
        Json const& earlier = intents[taken_back];
        // An undo brings back what the restore replaced; a redo brings back
        // what its undo took away.
        selected = earlier.value(kind == "undo" ? "prior" : "restored_from", std::string());
        compensates = taken_back;
    } else {
        return EINVAL;
    }
    // A missing or unknown version id, from any of the three kinds, gives ENOENT here.
    if (!find_version(state, selected))
        return ENOENT;
    // The content may be unknown. Then add_version records a null content hash and leaves the
    // backing file untouched.
    auto const content = content_of(state, selected, backing_file);
    std::string const restored = add_version(
        state, Json::array({ prior }), { { "Restore", { { "from", selected } } } }, content, backing_file);
    // Trace: current v3, restore R of v1 adds r1 and records R as {prior v3, restored_from v1}. An
    // undo U of R selects v3, adds u1 and records {prior r1, restored_from r1}. A redo of U
    // selects r1 and is recorded with kind restore, so it can itself be undone.
    state["history_intents"][intent]
        = { { "kind", kind }, { "prior", prior }, { "restored_from", prior }, { "selected", selected } };
    if (kind == "restore")
        state["history_intents"][intent]["restored_from"] = selected;
    else if (kind == "redo")
        state["history_intents"][intent]["kind"] = "restore";
    // compensates is null for a restore and names the intent taken back for undo and redo.
    state["history_results"][intent] = { { "schema_version", 1 },
        { "outcome",
            { { "outcome", "applied" },
                { "receipt", receipt(state, intent, selected, prior, restored, compensates) } } } };
    return 0;
}

// Only resolve_conflict is accepted. The strategy is validated before the conflict is looked up,
// and version_id matters only for UseOther.
int history_control(Json& state, std::string const& value, std::string const& backing_file)
{
    if (value.size() > max_request)
        return E2BIG;
    Json const request = Json::parse(value, nullptr, false);
    if (request.is_discarded() || request.value("schema_version", 0) != 1 || !request.contains("operation"))
        return EINVAL;
    Json const& operation = request["operation"];
    if (operation.value("operation", std::string()) != "resolve_conflict")
        return EINVAL;
    std::string const conflict_id = operation.value("conflict_id", std::string());
    std::string const strategy = operation.value("strategy", std::string());
    std::string const version_id = operation.value("version_id", std::string());
    if (strategy != "KeepCurrent" && strategy != "UseOther" && strategy != "KeepBoth" && strategy != "Merge")
        return EINVAL;
    if (!state.contains("conflicts"))
        return ENOENT;
    // The first conflict whose id matches decides; later entries with the same id are never
    // reached.
    for (std::size_t index = 0; index < state["conflicts"].size(); ++index) {
        // Adding a version adds members to the state, which moves its
        // values: the conflict is looked up again after that.
        Json const conflict = state["conflicts"][index];
        if (conflict.value("id", std::string()) != conflict_id)
            continue;
        // Any status other than Open, such as Resolved, gives EALREADY.
        if (conflict.value("status", std::string()) != "Open")
            return EALREADY;
        std::optional<std::string> content;
        if (strategy == "Merge") {
            // Only a merge the preflight called safe can be applied.
            auto const preflight = state.value("merge_preflights", Json::object()).value(conflict_id, Json::object());
            auto const merged = state.value("merges", Json::object());
            // EBUSY when the preflight's "safe" member is not true or no merged text is stored for
            // this conflict.
            if (!preflight.value("safe", false) || !merged.contains(conflict_id))
                return EBUSY;
            content = merged[conflict_id].get<std::string>();
        } else {
            // KeepCurrent and KeepBoth keep the current content; UseOther
            // takes the named version's.
            content = content_of(state, strategy == "UseOther" ? version_id : current_version(state), backing_file);
        }
        // The new version's parents are the conflict's own "versions" list, and its provenance is
        // the plain string.
        std::string const result
            = add_version(state, conflict["versions"], "ConflictResolution", content, backing_file);
        Json& resolved = state["conflicts"][index];
        resolved["status"] = "Resolved";
        resolved["resolution"] = { { "strategy", strategy }, { "result", result },
            { "actor", { { "person", filled(7) }, { "device", filled(8) } } }, { "timestamp_ms", now_ms() } };
        return 0;
    }
    // No conflict with the requested id: ENOENT, the same answer as a state with no "conflicts" at
    // all.
    return ENOENT;
}

}
