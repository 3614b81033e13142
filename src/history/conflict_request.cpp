/*
 * Builds the JSON control request that asks for an open conflict to be settled, and writes it to
 * the file's history control attribute. Strategy names and pending message ids are looked up by
 * the enum's value, so both arrays follow the enum's order.
 */
#include "history/conflict_request.h"

#include "collab/control_attributes.h"
#include "i18n/translate.h"
#include "model/attribute_names.h"
#include "services/collab/history_records.h"

#include <nlohmann/json.hpp>

namespace files::history {

std::string_view strategy_name(ConflictStrategy strategy)
{
    static constexpr std::string_view names[] = { "KeepCurrent", "UseOther", "KeepBoth", "Merge" };
    return names[static_cast<std::size_t>(strategy)];
}

std::string_view strategy_pending_message(ConflictStrategy strategy)
{
    static constexpr std::string_view ids[]
        = { "files-keeping-current", "files-applying-other", "files-strategy-keep-both", "files-merging-versions" };
    return ids[static_cast<std::size_t>(strategy)];
}

std::expected<std::string, std::string_view> encode_resolve_request(ResolveConflict const& request)
{
    // Checked first because strategy_name indexes its array by the raw value, which must be at
    // most Merge.
    if (static_cast<std::size_t>(request.strategy) > static_cast<std::size_t>(ConflictStrategy::Merge))
        return std::unexpected("files-conflict-encode-failed");
    // ordered_json keeps keys in insertion order, and dump without an indent is compact. The
    // result looks like
    // {"schema_version":…,"operation":{"operation":"resolve_conflict","conflict_id":…,"strategy":"Merge","version_id":…}}.
    nlohmann::ordered_json operation;
    operation["operation"] = "resolve_conflict";
    operation["conflict_id"] = request.conflict_id.to_text();
    operation["strategy"] = strategy_name(request.strategy);
    operation["version_id"] = request.version_id.to_text();
    nlohmann::ordered_json document;
    document["schema_version"] = collab::history_schema_version;
    document["operation"] = std::move(operation);
    auto text = document.dump();
    // The bound applies to the serialised text, after the ids have been written into it.
    if (text.size() > collab::max_history_request_size)
        return std::unexpected("files-conflict-request-too-large");
    return text;
}

base::Result<void> resolve_conflict(std::filesystem::path const& path, ResolveConflict const& request)
{
    auto const encoded = encode_resolve_request(request);
    if (!encoded)
        return base::fail(i18n::translate(encoded.error()));
    auto const written
        = collaboration::write_control_attribute(path.string(), model::attribute::history_control, *encoded);
    if (!written)
        return base::fail(
            i18n::translate_with("files-conflict-resolve-failed", { { "error", written.error().text() } }));
    return {};
}

}
