/*
 * Turns each decoded share or received-file request into a JSON description and keeps the latest
 * one as text for RequestLog. The describe overloads find the command's variant alternative with
 * get_if and write its fields. Keys become arrays of byte numbers and absent optionals become
 * null. Each received call serialises before it takes the mutex, so the lock covers only the
 * replacement of the stored text, and last copies that text under the same lock.
 */
#include "sim_requests.h"

#include <nlohmann/json.hpp>

namespace workspace_sim {

namespace {

    using namespace files::collaboration;
    using Json = nlohmann::ordered_json;

    // Each byte becomes one JSON number, so a 32-byte key yields a 32-element array.
    Json key_json(Key32 const& key)
    {
        Json bytes = Json::array();
        for (auto byte : key)
            bytes.push_back(byte);
        return bytes;
    }

    template<typename T> Json optional_json(std::optional<T> const& value)
    {
        return value ? Json(*value) : Json(nullptr);
    }

    Json describe(ShareRequest const& request)
    {
        Json out { { "schema_version", request.schema_version } };
        if (auto const* person = std::get_if<ShareWithPerson>(&request.command)) {
            Json devices = Json::array();
            for (auto const& device : person->devices)
                devices.push_back(key_json(device));
            out["command"] = "ShareWithPerson";
            out["record_id"] = person->record_id.to_text();
            out["person"] = key_json(person->person);
            out["devices"] = devices;
            out["permission"] = person->permission;
            out["expires_at_ms"] = optional_json(person->expires_at_ms);
        } else if (auto const* link = std::get_if<CreateLink>(&request.command)) {
            out["command"] = "CreateLink";
            out["record_id"] = link->record_id.to_text();
            out["permission"] = link->permission;
            out["expires_at_ms"] = link->expires_at_ms;
            out["use_limit"] = optional_json(link->use_limit);
        } else {
            out["command"] = "Revoke";
            out["grant_id"] = std::get<Revoke>(request.command).grant_id.to_text();
        }
        return out;
    }

    Json describe(ReceivedFileRequest const& request)
    {
        Json out { { "schema_version", request.schema_version } };
        if (auto const* admit = std::get_if<AdmitLink>(&request.command)) {
            out["command"] = "AdmitLink";
            out["link"] = admit->link;
        } else {
            // Any command other than AdmitLink is labelled by whether it holds RetryAdmission, and
            // every other alternative is written as ReleaseAdmission.
            out["command"]
                = std::holds_alternative<RetryAdmission>(request.command) ? "RetryAdmission" : "ReleaseAdmission";
        }
        return out;
    }

}

void RequestLog::received(ShareRequest const& request)
{
    // The dump runs outside the lock, so concurrent connection threads hold the mutex only for the
    // move.
    auto text = describe(request).dump();
    std::lock_guard lock(m_mutex);
    m_last = std::move(text);
}

void RequestLog::received(ReceivedFileRequest const& request)
{
    auto text = describe(request).dump();
    std::lock_guard lock(m_mutex);
    m_last = std::move(text);
}

// Returns a copy made under the lock, so the caller never sees a string that a connection thread
// is replacing.
std::string RequestLog::last() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

}
