/*
 * Turns a file's availability settings into its user.kesu.availability document and carries out
 * the pin and availability-control requests on those settings. availability_document only reads
 * the state and fills each missing key with its default. pin and availability_control change the
 * state in place and return 0 or an errno value. A pin spreads to the m_files entries strictly
 * below the path, and eviction depends on durable_copy_known.
 */
#include "sim_availability.h"

#include "sim_state.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace workspace_sim {

namespace {

    // Wall-clock milliseconds, so each document carries fresh observation times. A failed transfer
    // without its own error time is stamped with now.
    std::uint64_t now_ms()
    {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }

    // A key that is present but holds a non-string, such as a number, also gives the fallback.
    std::string text_or(Json const& settings, char const* key, char const* fallback)
    {
        auto found = settings.find(key);
        return found != settings.end() && found->is_string() ? found->get<std::string>() : fallback;
    }

    bool replicas_known(Json const& settings) { return text_or(settings, "replicas", "known") == "known"; }

    // Strictly below: the folder itself does not count, and the trailing slash keeps "/Team" from
    // matching "/Teamwork". For "/", every longer path is below.
    bool is_below(std::string const& path, std::string const& folder)
    {
        std::string const prefix = folder == "/" ? folder : folder + "/";
        return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
    }

    // Kept offline: the simulator fetches the content at once.
    void fetch(Json& state)
    {
        // A partial or not_resident file becomes resident and idle, with its progress removed. Its
        // bytes value is left as it was.
        Json& settings = state["availability"];
        if (text_or(settings, "residency", "resident") == "resident")
            return;
        settings["residency"] = "resident";
        settings["phase"] = "idle";
        settings.erase("progress");
        state["sync"] = "local";
    }

}

std::string availability_document(Json const& state)
{
    Json const& settings = state["availability"];
    std::string const residency = text_or(settings, "residency", "resident");
    std::uint64_t const bytes = settings.value("bytes", std::uint64_t { 0 });
    Json doc;
    doc["schema_version"] = 1;
    doc["record_id"] = state["record_id"];
    // value evaluates its default first, so record_id must be a string even when current_version
    // is set.
    doc["current_version"] = settings.value("current_version", state["record_id"].get<std::string>());
    doc["residency"] = residency == "not_resident" ? Json { { "state", residency } }
                                                   : Json { { "state", residency }, { "bytes", bytes } };
    Json transfer;
    transfer["phase"] = text_or(settings, "phase", "idle");
    transfer["progress"] = settings.value("progress", Json(nullptr));
    auto const error = settings.find("last_error");
    // The error and its time are published only when last_error is a string. Otherwise both are
    // null.
    bool const failed = error != settings.end() && error->is_string();
    transfer["last_error"] = failed ? *error : Json(nullptr);
    transfer["last_error_at_ms"] = failed ? Json(settings.value("last_error_at_ms", now_ms())) : Json(nullptr);
    transfer["error_truncated"] = settings.value("error_truncated", false);
    doc["transfer"] = transfer;
    doc["policy"] = text_or(settings, "policy", "automatic");
    doc["policy_inherited"] = settings.value("policy_inherited", false);
    doc["replicas"] = replicas_known(settings) ? Json { { "state", "known" },
        { "reachable", settings.value("reachable", 1) }, { "durable", settings.value("durable", 1) } }
                                               : Json { { "state", "unknown" } };
    doc["freshness"] = { { "metadata_observed_at_ms", now_ms() }, { "local_verified_at_ms", nullptr },
        { "replicas_observed_at_ms", now_ms() } };
    return doc.dump();
}

bool durable_copy_known(Json const& settings) { return replicas_known(settings) && settings.value("durable", 1) >= 1; }

int WorkspaceState::pin(std::string const& path, Json& state, std::string const& value)
{
    if (value != "pinned" && value != "automatic")
        return EINVAL;
    Json& settings = state["availability"];
    settings["policy"] = value;
    settings["policy_inherited"] = false;
    if (value == "pinned")
        fetch(state);
    // What lies below a folder follows its pin, except what is pinned by
    // itself.
    for (auto& [below, inner] : m_files) {
        if (!is_below(below, path) || !inner.contains("availability"))
            continue;
        Json& own = inner["availability"];
        // A child keeps its own setting only when it is pinned but not by inheritance. An
        // inherited pin is overwritten, so unpinning a folder returns such children to automatic.
        // For example, pinning /Team marks /Team/Contacts.txt pinned, inherited and fetched.
        bool const pinned_itself
            = text_or(own, "policy", "automatic") == "pinned" && !own.value("policy_inherited", false);
        if (pinned_itself)
            continue;
        own["policy"] = value;
        own["policy_inherited"] = value == "pinned";
        if (value == "pinned")
            fetch(inner);
    }
    return 0;
}

int WorkspaceState::availability_control(std::string const& path, Json& state, std::string const& value)
{
    Json& settings = state["availability"];
    if (value == "retry") {
        // A retry is refused with EALREADY while a transfer is under way. Otherwise the file is
        // queued and its last error cleared.
        if (text_or(settings, "phase", "idle") != "idle")
            return EALREADY;
        settings["phase"] = "queued";
        settings.erase("last_error");
        settings.erase("last_error_at_ms");
        settings["error_truncated"] = false;
        return 0;
    }
    if (value != "evict" && value != "evict-destructive")
        return EINVAL;
    // The checks run in this order, so a pinned file that is already not_resident answers
    // EALREADY, not EPERM.
    if (state.value("is_dir", false))
        return EISDIR;
    if (text_or(settings, "residency", "resident") == "not_resident")
        return EALREADY;
    if (text_or(settings, "policy", "automatic") == "pinned")
        return EPERM;
    bool const proven = durable_copy_known(settings);
    // Without a proven durable copy elsewhere, only a confirmed eviction
    // may drop the local one, and then its bytes are gone.
    if (value == "evict" && !proven)
        return EBUSY;
    // Paths begin with a slash, so appending one to the backing folder names the file there. A
    // resize error is ignored, and the state changes anyway.
    if (!proven && !m_backing.empty()) {
        std::error_code ignored;
        std::filesystem::resize_file(m_backing + path, 0, ignored);
    }
    settings["residency"] = "not_resident";
    settings.erase("progress");
    state["sync"] = "projected";
    return 0;
}

}
