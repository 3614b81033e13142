/*
 * Publishes record hits from the loader as search results and turns an activated result back into
 * a reveal action. Results, and the hits behind them, are kept in m_published under m_mutex and
 * mirrored into m_catalog. Pages are tied to a generation: reset_to replaces everything when the
 * generation changes, and after that add_page accepts only pages of that generation.
 */
#include "collab/records_provider.h"

#include "base/utf8.h"
#include "command/payload.h"
#include "command/resource_address.h"
#include "i18n/translate.h"
#include "model/workspace_metadata.h"
#include "ui/icons.h"

#include <nlohmann/json.hpp>

namespace files::collaboration {

ui::SearchResult record_search_result(RecordHit const& hit)
{
    auto record = hit.record_id.to_text();
    auto path = base::lossy_utf8(hit.path.native());
    auto subtitle = i18n::translate_with("files-search-record-provenance", { { "path", path }, { "record", record } });
    auto icon = ui::icon_for_path(hit.path, hit.is_dir ? ui::PathKind::Folder : ui::PathKind::File);
    // The result id is the record's address, which reveal_target rebuilds from the parsed id to
    // find the hit again. The last field joins the name and the path with the 0x1F separator
    // character.
    return ui::SearchResult { command::record_address(hit.record_id), hit.name, std::move(subtitle),
        std::string(ui::icon_name(icon)), "reveal", hit.name + '\x1f' + path };
}

RecordsProvider::RecordsProvider()
    : m_title(i18n::translate("files-search-collaborative-records"))
{
}

// The caller must hold m_mutex. A hit whose result id is already published replaces the earlier
// hit in m_published.
void RecordsProvider::add_locked(std::vector<RecordHit> const& records)
{
    for (auto const& hit : records) {
        auto result = record_search_result(hit);
        m_published.insert_or_assign(result.id, hit);
        m_catalog.upsert(std::move(result));
    }
}

void RecordsProvider::add_page(std::uint64_t generation, std::vector<RecordHit> const& records)
{
    std::scoped_lock lock(m_mutex);
    // A page from a generation other than the active one arrives late and is dropped.
    if (m_active_generation == generation)
        add_locked(records);
}

void RecordsProvider::reset_to(std::uint64_t generation, std::vector<RecordHit> const& records)
{
    std::scoped_lock lock(m_mutex);
    // A repeated reset for the active generation is ignored entirely, including its records.
    if (m_active_generation == generation)
        return;
    for (auto const& [id, hit] : m_published)
        m_catalog.remove(id);
    m_published.clear();
    m_active_generation = generation;
    add_locked(records);
}

std::optional<ui::Resource> RecordsProvider::activate(std::string_view result_id, std::string_view operation) const
{
    if (operation != "reveal")
        return std::nullopt;
    std::scoped_lock lock(m_mutex);
    // Nothing can be activated until a generation is active.
    if (!m_active_generation)
        return std::nullopt;
    auto found = m_published.find(result_id);
    if (found == m_published.end())
        return std::nullopt;
    auto record = found->second.record_id.to_text();
    auto reveal = ui::ActionSpec("reveal", "Reveal in Files", reveal_record_action)
                      .with_contract(reveal_record_action)
                      .execution(ui::InvocationKind::Navigation)
                      .with_payload(nlohmann::json(record).dump());
    return ui::Resource("files.record", record, found->second.name).with_action(std::move(reveal));
}

std::expected<RecordHit, std::string> RecordsProvider::reveal_target(std::string_view payload) const
{
    auto text = command::decode_string(payload);
    auto record = text ? Uuid::parse(*text) : std::nullopt;
    if (!record)
        return std::unexpected("invalid collaborative record id");
    std::scoped_lock lock(m_mutex);
    auto found = m_published.find(command::record_address(*record));
    if (!m_active_generation || found == m_published.end())
        return std::unexpected("collaborative record is not indexed yet");
    // The record id is read again from the file system, so a path that now holds another record,
    // or no record, is refused.
    if (model::read_record_id(found->second.path.native()) != record)
        return std::unexpected("collaborative record is no longer available");
    return found->second;
}

}
