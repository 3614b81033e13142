/*
 * Holds the simulated workspace as a map from path to one JSON state per file. From these states
 * it answers the filesystem layer's attribute reads and control writes and the two services'
 * requests. Attribute reads check raw overrides set by a test first. Next come values computed
 * from the file's JSON, such as grant, history and metadata projections, the root's record index
 * and the share socket path. Otherwise the name is either hidden or passed through to the backing
 * file. Share and receive requests edit the same grant entries in place, so a link created on the
 * share service is redeemed through the received-file service. Grant ids come from a counter.
 */
#include "sim_state.h"

#include "model/attribute_names.h"
#include "sim_availability.h"
#include "sim_history.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace workspace_sim {

namespace {

    namespace attribute = files::model::attribute;
    using files::collaboration::Uuid;

    constexpr char link_prefix[] = "kesu://share/";

    // Wall-clock milliseconds since the Unix epoch.
    std::uint64_t now_ms()
    {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }

    Json key_json(files::collaboration::Key32 const& key)
    {
        Json array = Json::array();
        for (auto byte : key)
            array.push_back(byte);
        return array;
    }

    // A missing key or a non-string value yields the fallback. For example, `"record_id": 7` reads
    // as empty, fails Uuid::parse, and the file counts as not collaborative.
    std::string text_of(Json const& state, char const* key, std::string fallback = {})
    {
        auto found = state.find(key);
        return found != state.end() && found->is_string() ? found->get<std::string>() : fallback;
    }

    // rfind from position 0 can match only at the start, so this is a prefix test.
    bool starts_with(std::string const& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

    // The grant as the share projection lists it, its flags following its
    // status.
    Json projected_grant(Json const& grant)
    {
        // A grant with no status counts as active. The boolean flags mirror the status, except
        // used, which comes from the redemption count: an exhausted grant with 2 redemptions has
        // exhausted and used true and the others false.
        std::string const status = text_of(grant, "status", "active");
        Json out;
        out["grant_id"] = grant.value("grant_id", std::string());
        out["subject"] = grant.value("subject", Json { { "kind", "bearer_link" } });
        out["permission"] = grant.value("permission", std::string("View"));
        out["expires_at_ms"] = grant.value("expires_at_ms", Json(nullptr));
        out["revoked"] = status == "revoked";
        out["expired"] = status == "expired";
        out["used"] = grant.value("redemptions", 0) > 0;
        out["exhausted"] = status == "exhausted";
        out["status"] = status;
        out["redemptions"] = grant.value("redemptions", 0);
        out["max_redemptions"] = grant.value("max_redemptions", Json(nullptr));
        return out;
    }

    // observed_at_ms is taken at each read, so two reads of the same state differ.
    std::string share_document(Json const& state)
    {
        Json grants = Json::array();
        for (auto const& grant : state.value("grants", Json::array()))
            grants.push_back(projected_grant(grant));
        Json doc;
        doc["schema_version"] = 1;
        // Computed only calls this for states whose record_id parsed, so the key exists.
        doc["record_id"] = state["record_id"];
        doc["observed_at_ms"] = now_ms();
        doc["grants"] = grants;
        return doc.dump();
    }

    std::string history_document(Json const& state)
    {
        // The projection lists the newest versions only.
        constexpr std::size_t listed = 12;
        // The front entry becomes the default head and the first twelve are kept, so versions are
        // read as newest first. For example, 15 versions give total_versions 15,
        // versions_truncated true and 12 listed.
        Json const versions = state.value("versions", Json::array());
        Json heads = Json::array();
        if (!versions.empty())
            heads.push_back(versions.front().value("id", std::string()));
        Json doc;
        doc["schema_version"] = 1;
        doc["record_id"] = state["record_id"];
        doc["total_versions"] = versions.size();
        doc["versions_truncated"] = versions.size() > listed;
        // Heads stored in the state take precedence over the derived one.
        doc["heads"] = state.value("heads", heads);
        doc["versions"] = versions.size() > listed
            ? Json(std::vector<Json>(versions.begin(), versions.begin() + listed))
            : versions;
        doc["conflicts_truncated"] = false;
        doc["conflicts"] = state.value("conflicts", Json::array());
        return doc.dump();
    }

    std::string metadata_document(Json const& state)
    {
        Json doc;
        doc["schema_version"] = 1;
        doc["record_id"] = state["record_id"];
        doc["properties"] = state.value("properties", Json { { "schema_version", 1 } });
        return doc.dump();
    }

    // The serial is written big-endian into bytes 8 to 15, then bytes 0, 6 and 8 are set. For
    // example, serial 1 sets byte 15 to 1, and the fixed bytes give every id the same shape.
    Uuid new_uuid(std::uint64_t serial)
    {
        Uuid id;
        for (int i = 0; i < 8; ++i)
            id.bytes[15 - i] = static_cast<std::uint8_t>(serial >> (8 * i));
        id.bytes[0] = 0x5e;
        id.bytes[6] = 0x40; // version 4 layout, so the text looks like any other id
        id.bytes[8] = 0x80;
        return id;
    }

}

WorkspaceState::WorkspaceState(std::string mount_point, std::string share_socket)
    : m_mount_point(std::move(mount_point))
    , m_share_socket(std::move(share_socket))
{
}

// Replaces every file state but keeps raw overrides and the index epoch. A missing record_index
// means v1, and unrecognised text also falls back to V1.
void WorkspaceState::load(Json const& document)
{
    std::lock_guard lock(m_mutex);
    m_files.clear();
    Json const files = document.value("files", Json::object());
    m_index_version
        = index_version_from_text(document.value("record_index", std::string("v1"))).value_or(IndexVersion::V1);
    for (auto const& [path, state] : files.items())
        m_files[path] = state;
}

// The whole state for the path is replaced, not merged.
void WorkspaceState::set_file(std::string const& path, Json state)
{
    std::lock_guard lock(m_mutex);
    m_files[path] = std::move(state);
}

// Returns a copy, or JSON null for an unknown path.
Json WorkspaceState::file(std::string const& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_files.find(path);
    return found == m_files.end() ? Json(nullptr) : found->second;
}

// A value replaces whatever would be computed for this path and name, even on a path with no file.
// Storing nullopt makes the attribute hidden.
void WorkspaceState::set_raw_attribute(
    std::string const& path, std::string const& name, std::optional<std::string> value)
{
    std::lock_guard lock(m_mutex);
    m_raw[path][name] = std::move(value);
}

// Removing the override returns the name to normal computation.
void WorkspaceState::clear_raw_attribute(std::string const& path, std::string const& name)
{
    std::lock_guard lock(m_mutex);
    m_raw[path].erase(name);
}

// Takes no lock itself; computed calls it while attribute holds m_mutex. The root and files
// without a parseable record_id are left out, and records are sorted by Uuid ascending as
// PublishedIndex expects.
PublishedIndex WorkspaceState::published_index() const
{
    std::vector<std::pair<Uuid, Json>> records;
    for (auto const& [path, state] : m_files) {
        auto const id = Uuid::parse(text_of(state, "record_id"));
        if (id && path != "/")
            records.emplace_back(*id,
                Json { { "record_id", id->to_text() }, { "path", path }, { "is_dir", state.value("is_dir", false) } });
    }
    std::sort(records.begin(), records.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    PublishedIndex index { m_index_version, m_index_epoch, {} };
    for (auto& [id, record] : records)
        index.records.push_back(std::move(record));
    return index;
}

void WorkspaceState::set_index_version(IndexVersion version)
{
    std::lock_guard lock(m_mutex);
    m_index_version = version;
}

void WorkspaceState::bump_index_revision()
{
    std::lock_guard lock(m_mutex);
    ++m_index_epoch;
}

// Root-only names are checked first, so the share socket and the record index never consult the
// root's own file state.
std::optional<std::string> WorkspaceState::computed(std::string const& path, std::string const& name) const
{
    if (path == "/") {
        if (name == attribute::share_control)
            return m_share_socket;
        // Any name starting with the v1 index name goes to record_index_value, which returns
        // nothing for names the current version lacks.
        if (name.starts_with(attribute::record_index_v1))
            return record_index_value(published_index(), name);
    }
    auto found = m_files.find(path);
    if (found == m_files.end())
        return std::nullopt;
    Json const& state = found->second;
    bool const collaborative = Uuid::parse(text_of(state, "record_id")).has_value();
    // sync is answered even for files without a record id; every name after this needs one.
    if (name == attribute::sync && state.contains("sync"))
        return text_of(state, "sync");
    if (!collaborative)
        return std::nullopt;
    if (name == attribute::record_id) {
        // This parse cannot fail because collaborative was checked above.
        auto const id = Uuid::parse(text_of(state, "record_id"));
        // The record id is returned as its 16 raw bytes, not as text.
        return std::string(id->bytes.begin(), id->bytes.end());
    }
    if (name == attribute::metadata)
        return metadata_document(state);
    if (name == attribute::availability && state.contains("availability"))
        return availability_document(state);
    if (name == attribute::share)
        return share_document(state);
    if (name == attribute::history && state.contains("versions"))
        return history_document(state);
    if (starts_with(name, attribute::merge_preflight_prefix)) {
        // The text after the prefix names the conflict; the minus one drops the prefix array's
        // terminator.
        auto const conflict = name.substr(sizeof attribute::merge_preflight_prefix - 1);
        auto const preflights = state.value("merge_preflights", Json::object());
        if (preflights.contains(conflict))
            return preflights[conflict].dump();
    }
    // History attributes also see the backing file's path, which is m_backing joined with the
    // workspace path.
    if (is_history_attribute(name))
        return history_attribute(state, name, m_backing + path);
    if (starts_with(name, attribute::history_result_prefix)) {
        auto const intent = name.substr(sizeof attribute::history_result_prefix - 1);
        auto const results = state.value("history_results", Json::object());
        if (results.contains(intent))
            return results[intent].dump();
    }
    return std::nullopt;
}

WorkspaceState::Answer WorkspaceState::attribute(
    std::string const& path, std::string const& name, std::string& value) const
{
    std::lock_guard lock(m_mutex);
    // Raw overrides win over everything, including root attributes and unknown paths.
    if (auto raw = m_raw.find(path); raw != m_raw.end()) {
        if (auto set = raw->second.find(name); set != raw->second.end()) {
            if (!set->second)
                return Answer::Hidden;
            value = *set->second;
            return Answer::Computed;
        }
    }
    if (auto computed_value = computed(path, name)) {
        value = std::move(*computed_value);
        return Answer::Computed;
    }
    // Requests and answers live only in the simulator, never in the backing
    // file.
    bool const channel_name = is_control_attribute(name) || starts_with(name, attribute::merge_preflight_prefix)
        || starts_with(name, attribute::history_result_prefix) || is_history_attribute(name)
        || name == attribute::share_control;
    // Any other unclaimed name is read from the backing file.
    return channel_name ? Answer::Hidden : Answer::PassThrough;
}

std::vector<std::string> WorkspaceState::attribute_names(std::string const& path) const
{
    std::vector<std::string> names;
    char const* index_head = nullptr;
    {
        // Only the index version is read under the lock, and it is released before calling
        // attribute, which locks m_mutex itself and would deadlock on a held std::mutex.
        std::lock_guard lock(m_mutex);
        index_head = record_index_head_name(m_index_version);
    }
    for (char const* name : { attribute::sync, attribute::record_id, attribute::metadata, attribute::availability,
             attribute::share, attribute::history, attribute::share_control, index_head }) {
        std::string value;
        // Only names that answer Computed are listed. A raw override with a value counts, but a
        // hidden one does not.
        if (attribute(path, name, value) == Answer::Computed)
            names.emplace_back(name);
    }
    return names;
}

bool WorkspaceState::is_control_attribute(std::string const& name)
{
    return name == attribute::pin || name == attribute::availability_control || name == attribute::history_control
        || name == attribute::history_restore;
}

int WorkspaceState::control(std::string const& path, std::string const& name, std::string const& value)
{
    std::lock_guard lock(m_mutex);
    auto found = m_files.find(path);
    // Files without a parseable record id refuse every control with EOPNOTSUPP.
    if (found == m_files.end() || !Uuid::parse(text_of(found->second, "record_id")))
        return EOPNOTSUPP;
    Json& state = found->second;
    if (name == attribute::pin)
        return pin(path, state, value);
    if (name == attribute::availability_control)
        return availability_control(path, state, value);
    if (name == attribute::history_control)
        return history_control(state, value, m_backing + path);
    // Every name not matched above is treated as a history restore, so callers pass only names for
    // which is_control_attribute is true.
    return history_restore(state, value, m_backing + path);
}

Json* WorkspaceState::file_with_record(Uuid const& record_id, std::string* path)
{
    // Linear scan that returns the first file whose record id matches, in the map's iteration
    // order.
    for (auto& [file_path, state] : m_files) {
        if (Uuid::parse(text_of(state, "record_id")) == record_id) {
            if (path)
                *path = file_path;
            return &state;
        }
    }
    return nullptr;
}

files::collaboration::ShareResponse WorkspaceState::share(files::collaboration::ShareRequest const& request)
{
    using namespace files::collaboration;
    std::lock_guard lock(m_mutex);
    if (request.schema_version != share_schema_version)
        return { share_schema_version, ShareRefused { ShareRefusal::UnsupportedVersion } };
    // 1 means Edit; every other value means View.
    auto const permission_text = [](std::uint8_t permission) { return permission == 1 ? "Edit" : "View"; };
    if (auto const* link = std::get_if<CreateLink>(&request.command)) {
        Json* state = file_with_record(link->record_id, nullptr);
        if (!state)
            return { share_schema_version, ShareRefused { ShareRefusal::RecordNotFound } };
        // Each grant takes the next counter value. push_back turns a missing "grants" entry into
        // an array.
        Uuid const grant = new_uuid(m_next_id++);
        (*state)["grants"].push_back({ { "grant_id", grant.to_text() }, { "subject", { { "kind", "bearer_link" } } },
            { "permission", permission_text(link->permission) }, { "expires_at_ms", link->expires_at_ms },
            { "status", "active" }, { "redemptions", 0 },
            { "max_redemptions", link->use_limit ? Json(*link->use_limit) : Json(nullptr) } });
        // The link is the prefix plus the grant id text, which receive parses back to find the
        // grant.
        return { share_schema_version, LinkCreated { link_prefix + grant.to_text() } };
    }
    if (auto const* person = std::get_if<ShareWithPerson>(&request.command)) {
        Json* state = file_with_record(person->record_id, nullptr);
        if (!state)
            return { share_schema_version, ShareRefused { ShareRefusal::RecordNotFound } };
        if (person->devices.empty())
            return { share_schema_version, ShareRefused { ShareRefusal::InvalidRequest } };
        Uuid const grant = new_uuid(m_next_id++);
        (*state)["grants"].push_back({ { "grant_id", grant.to_text() },
            { "subject", { { "kind", "person" }, { "person", key_json(person->person) } } },
            { "permission", permission_text(person->permission) },
            { "expires_at_ms", person->expires_at_ms ? Json(*person->expires_at_ms) : Json(nullptr) },
            { "status", "active" }, { "redemptions", 0 }, { "max_redemptions", nullptr } });
        ShareCreated created;
        created.grant_id = grant;
        created.record_id = person->record_id;
        created.recipient = person->person;
        created.can_edit = person->permission == 1;
        created.expires_at_ms = person->expires_at_ms;
        // Delivery is reported as done unless the state's delivery field holds another value.
        created.delivered = state->value("delivery", std::string("delivered")) == "delivered";
        return { share_schema_version, created };
    }
    auto const& revoke = std::get<Revoke>(request.command);
    // Grant ids are searched across all files. Revoking an already revoked grant still succeeds,
    // with was_active false.
    for (auto& [path, state] : m_files) {
        if (!state.contains("grants"))
            continue;
        for (auto& grant : state["grants"]) {
            if (Uuid::parse(grant.value("grant_id", std::string())) != revoke.grant_id)
                continue;
            bool const was_active = grant.value("status", std::string("active")) == "active";
            grant["status"] = "revoked";
            return { share_schema_version, Revoked { revoke.grant_id, was_active } };
        }
    }
    return { share_schema_version, ShareRefused { ShareRefusal::RecordNotFound } };
}

files::collaboration::ReceivedFileResponse WorkspaceState::receive(
    files::collaboration::ReceivedFileRequest const& request)
{
    using namespace files::collaboration;
    std::lock_guard lock(m_mutex);
    if (request.schema_version != received_file_schema_version)
        return { received_file_schema_version, ReceivedFileRefused { ReceivedFileRefusal::UnsupportedVersion } };
    // Only AdmitLink is handled here, so RetryAdmission and ReleaseAdmission are refused as
    // invalid requests.
    auto const* admit = std::get_if<AdmitLink>(&request.command);
    if (!admit)
        return { received_file_schema_version, ReceivedFileRefused { ReceivedFileRefusal::InvalidRequest } };
    if (!starts_with(admit->link, link_prefix))
        return { received_file_schema_version, ReceivedFileRefused { ReceivedFileRefusal::InvalidLink } };
    // If the text after the prefix is not a Uuid, grant_id stays empty, nothing matches in the
    // loop, and the answer is InvalidLink.
    auto const grant_id = Uuid::parse(admit->link.substr(sizeof link_prefix - 1));
    for (auto& [path, state] : m_files) {
        if (!state.contains("grants"))
            continue;
        for (auto& grant : state["grants"]) {
            if (!grant_id || Uuid::parse(grant.value("grant_id", std::string())) != *grant_id)
                continue;
            // Revoked, expired and exhausted grants all answer NotFound.
            if (grant.value("status", std::string("active")) != "active")
                return { received_file_schema_version, ReceivedFileRefused { ReceivedFileRefusal::NotFound } };
            // The redemption is counted before the limit check. With max_redemptions 2, the second
            // admission succeeds and marks the grant exhausted, and the third gets NotFound.
            grant["redemptions"] = grant.value("redemptions", 0) + 1;
            if (grant["max_redemptions"].is_number() && grant["redemptions"] >= grant["max_redemptions"])
                grant["status"] = "exhausted";
            AdmissionRecord record;
            record.record_id = *Uuid::parse(text_of(state, "record_id"));
            record.admission_id = *grant_id;
            record.writable = grant.value("permission", std::string()) == "Edit";
            // admit_with_path false leaves out the local file. mount_ready defaults to true.
            if (state.value("admit_with_path", true))
                record.local_file
                    = std::pair<std::string, bool> { m_mount_point + path, state.value("mount_ready", true) };
            return { received_file_schema_version, Admitted { true, record } };
        }
    }
    return { received_file_schema_version, ReceivedFileRefused { ReceivedFileRefusal::InvalidLink } };
}

}
