/*
 * Builds the accessibility tree for the file view and the spoken description of each entry. A
 * description is a list of translated phrases joined by ". ": the kind (folder, or file with its
 * formatted size), then availability taken either from the bare sync state or, when an
 * availability record exists, from its error, transfer phase, residency, pin policy and replicas,
 * then active share grants and open version conflicts. accessibility() makes one list node, header
 * buttons in list mode and nodes for the visible entries; perform_action() maps a header's
 * activate action to a sort message.
 */
#include "views/file_view_access.h"

#include "i18n/format.h"
#include "i18n/translate.h"
#include "model/visible_name.h"
#include "views/file_view.h"

#include <algorithm>
#include <vector>

namespace files::views {

namespace {

    using model::ResidencyState;
    using model::TransferPhase;

    char const* sync_part(std::optional<model::SyncState> sync)
    {
        // Returns a translation id, or null when there is no sync state, so that no phrase is
        // added.
        if (!sync)
            return nullptr;
        switch (*sync) {
        case model::SyncState::Local:
            return "files-a11y-available-offline";
        case model::SyncState::Projected:
            return "files-a11y-online-only";
        case model::SyncState::Downloading:
            return "files-a11y-downloading";
        }
        return nullptr;
    }

    char const* record_state_part(model::AvailabilityRecord const& record)
    {
        // An error outranks every phase and a non-idle phase outranks residency: a record that is
        // uploading and has a last error reads only as failed.
        if (record.last_error)
            return "files-a11y-transfer-failed";
        switch (record.phase) {
        case TransferPhase::Queued:
            return "files-a11y-transfer-queued";
        case TransferPhase::Downloading:
            return "files-a11y-downloading";
        case TransferPhase::Uploading:
            return "files-a11y-uploading";
        case TransferPhase::Verifying:
            return "files-a11y-verifying";
        case TransferPhase::Idle:
            // Only an idle record goes on to report its residency.
            break;
        }
        switch (record.residency) {
        case ResidencyState::NotResident:
            return "files-a11y-online-only";
        case ResidencyState::Partial:
            return "files-a11y-partly-offline";
        case ResidencyState::Resident:
            return "files-a11y-available-offline";
        }
        return nullptr;
    }

    void add_availability_parts(std::vector<std::string>& parts, model::Entry const& entry)
    {
        // Without a record only the sync phrase can appear. With one, a replica phrase is always
        // appended, so a record contributes at least one part.
        if (!entry.workspace().availability) {
            if (char const* id = sync_part(entry.workspace().sync))
                parts.push_back(i18n::translate(id));
            return;
        }
        model::AvailabilityRecord const& record = *entry.workspace().availability;
        if (char const* id = record_state_part(record))
            parts.push_back(i18n::translate(id));
        if (record.policy == model::AvailabilityPolicy::Pinned)
            parts.push_back(i18n::translate(
                record.policy_inherited ? "files-a11y-kept-offline-parent" : "files-a11y-kept-offline"));
        // Unknown replica state is reported before the count is looked at; otherwise a single
        // durable replica is enough to read as durably replicated.
        if (record.replicas == model::ReplicaState::Unknown)
            parts.push_back(i18n::translate("files-a11y-replica-unknown"));
        else if (record.durable_replicas > 0)
            parts.push_back(i18n::translate("files-a11y-durably-replicated"));
        else
            parts.push_back(i18n::translate("files-a11y-not-durably-replicated"));
    }

    std::string join(std::vector<std::string> const& parts)
    {
        // The separator goes only between parts: ["Folder", "Shared"] becomes "Folder. Shared",
        // and an empty list gives an empty string.
        std::string text;
        for (auto const& part : parts) {
            if (!text.empty())
                text += ". ";
            text += part;
        }
        return text;
    }

}

bool has_open_conflict(model::Entry const& entry)
{
    // False without history; otherwise true if any conflict is still open, whatever others have
    // been resolved.
    return entry.workspace().history
        && std::ranges::any_of(entry.workspace().history->conflicts,
            [](auto const& conflict) { return conflict.status == collab::ConflictStatus::Open; });
}

std::string entry_description(model::Entry const& entry)
{
    std::vector<std::string> parts;
    if (entry.is_dir)
        parts.push_back(i18n::translate("files-a11y-folder"));
    else
        parts.push_back(i18n::translate_with("files-a11y-file", { { "size", i18n::format_size(entry.size) } }));
    add_availability_parts(parts, entry);
    if (entry.workspace().share) {
        // Only active grants are counted, so a share whose grants are all inactive still yields
        // the phrase, with a count of 0.
        auto active = std::ranges::count_if(entry.workspace().share->grants,
            [](auto const& grant) { return grant.status == model::GrantStatus::Active; });
        parts.push_back(i18n::translate_with("files-a11y-shared-recipients", { { "count", active } }));
    }
    if (has_open_conflict(entry))
        parts.push_back(i18n::translate("files-a11y-version-conflict"));
    return join(parts);
}

ui::AccessNode FileView::accessibility() const
{
    ui::AccessNode list(file_view_id, m_mode == ViewMode::Grid ? ui::AccessRole::Grid : ui::AccessRole::List,
        i18n::translate("files-a11y-list"));
    std::optional<ui::Rect> clip = visible_clip();
    // With a known clip the list reports only the part of the view on screen.
    list.bounds = clip ? m_bounds.intersected(*clip) : m_bounds;
    list.focusable = true;
    list.focused = has_focus();
    auto primary = m_selection.primary();
    // The list's value names the primary entry; an out-of-range primary leaves it unset.
    if (primary && *primary < m_entries.size())
        list.value = model::visible_name(m_entries[*primary].name);

    if (m_mode == ViewMode::List)
        append_column_headers(list);

    // Only the rows on screen (and one either side) get nodes, so a folder
    // of 100,000 entries costs what a short one does.
    IndexRange range = clip ? visible_range(hit_context(), *clip) : IndexRange { 0, m_entries.size() };
    ui::AccessRole item_role = m_mode == ViewMode::Grid ? ui::AccessRole::GridCell : ui::AccessRole::ListItem;
    // Without a clip the range covers every entry.
    for (std::size_t i = range.first; i < range.last; ++i) {
        model::Entry const& entry = m_entries[i];
        // Ids carry the listing index, so after a re-sort the same id names a different entry.
        ui::AccessNode node("file_row:" + std::to_string(i), item_role, model::visible_name(entry.name));
        node.description = entry_description(entry);
        node.bounds = item_rect(i);
        node.selected = m_selection.is_selected(i);
        // Comparing the optional with i is false when nothing is primary, so at most one row is
        // focused.
        node.focused = has_focus() && primary == i;
        list.children.push_back(std::move(node));
    }
    return list;
}

void FileView::append_column_headers(ui::AccessNode& list) const
{
    // The header's vertical position is computed from the visible clip, so its reported bounds
    // follow that clip.
    double top = list_header_top(m_bounds, visible_clip());
    double bottom = top + list_header_height(m_scale);
    for (auto const& header : header_columns(list_columns(m_bounds, m_scale, m_column_set), m_column_set)) {
        ui::AccessNode node(header.access_id, ui::AccessRole::Button, i18n::translate(header.label_id));
        node.bounds = { header.span.left, top, header.span.right, bottom };
        node.actions = { "activate" };
        // Only the column matching the current sort key gets a value: the sort direction.
        if (header.key == m_sort_key)
            node.value = i18n::translate(m_descending ? "files-sort-descending" : "files-sort-ascending");
        list.children.push_back(std::move(node));
    }
}

bool FileView::perform_action(std::string const& node_id, std::string const& action)
{
    // Header ids are rebuilt from the current bounds and column set, so only a header that
    // accessibility() would publish now can match; grid mode never matches. Returning true means a
    // sort message was queued for the owner, not that the sort has happened.
    if (action != "activate" || m_mode != ViewMode::List)
        return false;
    for (auto const& header : header_columns(list_columns(m_bounds, m_scale, m_column_set), m_column_set)) {
        if (node_id == header.access_id) {
            m_messages.emplace_back(HeaderSortClicked { header.key });
            return true;
        }
    }
    return false;
}

}
