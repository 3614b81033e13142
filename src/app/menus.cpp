/*
 * Builds the explorer's menus as lists of translated entries, each carrying an optional command
 * and a check state. context_menu_entries chooses sections by location: archive and Trash
 * locations get their own short menus, and elsewhere an entry section for a selection comes before
 * the folder section. For exactly one selected file, the entry section pulls in availability,
 * sharing and history entries. The view, sort, template and favourite menus are built separately
 * from the same state.
 */
#include "app/menus.h"

#include "app/command_executor.h"
#include "app/history.h"
#include "app/sharing.h"
#include "availability/eligibility.h"
#include "base/path_compare.h"
#include "fileops/archive.h"
#include "fileops/create_rename_templates.h"
#include "i18n/translate.h"

#include <algorithm>

namespace files::app {

namespace {

    // When no command is given, this builds an entry that has no command, as the pinned-by-parent
    // note uses.
    MenuEntry item(char const* label_id, std::optional<Command> command = std::nullopt)
    {
        return MenuEntry { i18n::translate(label_id), std::move(command), ui::MenuCheck::None };
    }

    // The check state follows `checked`, which is what the view and sort menus use to mark the
    // current choice.
    MenuEntry checkable(char const* label_id, Command command, bool checked)
    {
        return MenuEntry { i18n::translate(label_id), std::move(command),
            checked ? ui::MenuCheck::Checked : ui::MenuCheck::Unchecked };
    }

    // Selection indices outside the current entries are skipped, so the result can be shorter than
    // the selection.
    std::vector<model::Entry const*> selected_entries(ExplorerState const& state)
    {
        std::vector<model::Entry const*> selected;
        for (auto index : state.selection.selected()) {
            if (index < state.location.entries.size())
                selected.push_back(&state.location.entries[index]);
        }
        return selected;
    }

    bool current_is_favourite(ExplorerState const& state)
    {
        // Any favourite whose path base::same_path equates with the current folder counts.
        return std::ranges::any_of(state.environment.favourites, [&](favorites::Favourite const& favourite) {
            return base::same_path(favourite.path.native(), state.location.current_path.native());
        });
    }

    // Inside an archive only opening and extracting are offered; opening needs a selection.
    void append_archive_section(ExplorerState const& state, std::vector<MenuEntry>& entries)
    {
        if (!state.selection.empty()) {
            entries.push_back(item("files-menu-open", cmd::OpenPrimary {}));
            entries.push_back(MenuEntry::separator());
        }
        entries.push_back(item("files-archive-extract", cmd::ExtractBrowsed {}));
    }

    // In the Trash, the entry labelled as permanent deletion carries MoveToTrash, and Empty Trash
    // is offered with or without a selection.
    void append_trash_section(ExplorerState const& state, std::vector<MenuEntry>& entries)
    {
        if (!state.selection.empty()) {
            entries.push_back(item("files-menu-open", cmd::OpenPrimary {}));
            entries.push_back(MenuEntry::separator());
            entries.push_back(item("files-menu-restore", cmd::Restore {}));
            entries.push_back(item("files-menu-delete-permanently", cmd::MoveToTrash {}));
            entries.push_back(MenuEntry::separator());
        }
        entries.push_back(item("files-menu-empty-trash", cmd::RequestEmptyTrash {}));
    }

    void append_entry_section(ExplorerState const& state, std::vector<MenuEntry>& entries)
    {
        auto const selected = selected_entries(state);
        auto const primary = state.selection.primary();
        // Open is always listed but gets a command only when the primary index lies inside the
        // entries. Rename, cut, copy and compress are added without such a check.
        bool const has_primary = primary && *primary < state.location.entries.size();
        entries.push_back(
            item("files-menu-open", has_primary ? std::optional<Command>(cmd::OpenPrimary {}) : std::nullopt));
        entries.push_back(item("files-menu-rename", cmd::BeginRename {}));
        entries.push_back(MenuEntry::separator());
        entries.push_back(item("files-menu-cut", cmd::Cut {}));
        entries.push_back(item("files-menu-copy", cmd::Copy {}));
        // Send nearby depends on the selection size alone, not on whether the index resolves to an
        // entry.
        if (state.selection.size() == 1)
            entries.push_back(item("files-menu-send-nearby", cmd::OpenNearbyPicker {}));
        // Extract here appears when any selected entry is a supported archive, not only when all
        // of them are.
        if (std::ranges::any_of(selected, [](auto const* entry) { return fileops::is_supported_archive(entry->path); }))
            entries.push_back(item("files-archive-extract-here", cmd::ExtractSelected {}));
        entries.push_back(item("files-archive-compress", cmd::Compress {}));
        // A separator comes before the availability entries only when there are any.
        auto availability = availability_entries(selected);
        if (!availability.empty()) {
            entries.push_back(MenuEntry::separator());
            entries.insert(entries.end(), availability.begin(), availability.end());
        }
        // Requires both one selected index and that it resolves to an entry, so a stale index
        // hides the per-file entries.
        if (state.selection.size() == 1 && selected.size() == 1) {
            entries.push_back(item("files-menu-properties", cmd::Properties {}));
            // What the file can be shared with; then its sharing sheet, its
            // availability sheet and the revocations of its active grants.
            auto sharing = sharing_menu_entries(state, *selected.front());
            entries.insert(entries.end(), sharing.offers.begin(), sharing.offers.end());
            entries.insert(entries.end(), sharing.access.begin(), sharing.access.end());
            // The availability sheet is offered only when the file has an availability record, and
            // it is placed between the sharing access entries and the revocations.
            if (selected.front()->workspace().availability)
                entries.push_back(item("files-availability-title-short", cmd::ShowAvailability {}));
            entries.insert(entries.end(), sharing.revocations.begin(), sharing.revocations.end());
            auto history = history_menu_entries(*selected.front());
            entries.insert(entries.end(), history.begin(), history.end());
        }
    }

    void append_folder_section(ExplorerState const& state, MenuContext const& context, std::vector<MenuEntry>& entries)
    {
        // Paste needs something on the clipboard. The separator after it is added regardless, so
        // this section can open with a separator.
        if (!state.clipboard.items.empty())
            entries.push_back(item("files-menu-paste", cmd::Paste {}));
        entries.push_back(MenuEntry::separator());
        entries.push_back(item("files-menu-new-folder", cmd::NewFolder {}));
        if (!context.templates.empty())
            entries.push_back(item("files-menu-new-file", cmd::OpenNewFileMenu {}));
        if (!state.selection.empty()) {
            entries.push_back(MenuEntry::separator());
            entries.push_back(item("files-menu-move-trash", cmd::MoveToTrash {}));
        }
        auto const selected = selected_entries(state);
        // A single selected folder offers to be added. Otherwise the current folder is offered for
        // removal when it is a favourite, so with one folder selected inside a favourite only
        // adding is offered.
        if (state.selection.size() == 1 && selected.size() == 1 && selected.front()->is_dir) {
            entries.push_back(MenuEntry::separator());
            entries.push_back(item("files-menu-add-favourite", cmd::AddFavourite { selected.front()->path }));
        } else if (current_is_favourite(state)) {
            entries.push_back(MenuEntry::separator());
            entries.push_back(
                item("files-menu-remove-favourite", cmd::RemoveFavourite { state.location.current_path }));
        }
        entries.push_back(MenuEntry::separator());
        // One entry toggles hidden files, and its label names the state it would switch to.
        entries.push_back(
            item(state.view.show_hidden ? "files-menu-hide-hidden" : "files-menu-show-hidden", cmd::ToggleHidden {}));
        entries.push_back(MenuEntry::separator());
        // The sort rows here carry no check marks; sort_menu_entries builds the checked form.
        entries.push_back(item("files-menu-sort-name", cmd::SetSortKey { model::SortKey::Name }));
        entries.push_back(item("files-menu-sort-size", cmd::SetSortKey { model::SortKey::Size }));
        entries.push_back(item("files-menu-sort-type", cmd::SetSortKey { model::SortKey::Type }));
        entries.push_back(item("files-menu-sort-date", cmd::SetSortKey { model::SortKey::Modified }));
        entries.push_back(MenuEntry::separator());
        entries.push_back(item("files-menu-open-terminal", cmd::OpenTerminal {}));
    }

}

std::vector<MenuEntry> availability_entries(std::vector<model::Entry const*> const& selected)
{
    using availability::BatchCommand;
    // A command counts as offered when at least one selected entry is eligible for it.
    auto const offered = [&](BatchCommand command) {
        return std::ranges::any_of(
            selected, [&](auto const* entry) { return availability::eligible(command, *entry); });
    };
    std::vector<MenuEntry> entries;
    // Nothing is offered unless at least one selected entry has an availability record.
    if (std::ranges::none_of(selected, [](auto const* entry) { return bool(entry->workspace().availability); }))
        return entries;
    if (offered(BatchCommand::KeepOffline))
        entries.push_back(item("files-keep-offline", cmd::KeepOffline {}));
    // If automatic storage is offered to none of the entries, a note without a command appears
    // instead when some entry is pinned only through an inherited policy.
    if (offered(BatchCommand::UseAutomaticStorage))
        entries.push_back(item("files-use-automatic-storage", cmd::UseAutomaticStorage {}));
    else if (std::ranges::any_of(selected, [](auto const* entry) {
                 auto const& record = entry->workspace().availability;
                 return record && record->policy == model::AvailabilityPolicy::Pinned && record->policy_inherited;
             }))
        // Says why the item cannot be returned to automatic storage here.
        entries.push_back(item("files-pinned-by-parent"));
    if (offered(BatchCommand::FreeLocalSpace))
        entries.push_back(item("files-free-local-space", cmd::FreeLocalSpace {}));
    if (offered(BatchCommand::RetryTransfer))
        entries.push_back(item("files-retry-download", cmd::RetryTransfers {}));
    return entries;
}

std::vector<MenuEntry> context_menu_entries(ExplorerState const& state, MenuContext const& context)
{
    std::vector<MenuEntry> entries;
    // An archive location is checked before the Trash, and each returns its own menu without the
    // folder section.
    if (is_archive_location(state)) {
        append_archive_section(state, entries);
        return entries;
    }
    if (is_trash_location(state)) {
        append_trash_section(state, entries);
        return entries;
    }
    // With an empty selection the context menu is the folder section alone.
    if (!state.selection.empty())
        append_entry_section(state, entries);
    append_folder_section(state, context, entries);
    return entries;
}

std::vector<MenuEntry> view_menu_entries(ExplorerState const& state, MenuContext const& context)
{
    std::vector<MenuEntry> entries;
    // The five compact-toolbar rows come first, so they lead the menu even inside an archive.
    if (context.compact_toolbar) {
        // The compact toolbar shows neither Forward nor the view and sort
        // controls; the menu offers them instead.
        entries.push_back(item("files-forward", cmd::GoForward {}));
        entries.push_back(MenuEntry::separator());
        entries.push_back(
            checkable("files-view-list", cmd::SetViewMode { ViewMode::List }, state.view.view_mode == ViewMode::List));
        entries.push_back(
            checkable("files-view-grid", cmd::SetViewMode { ViewMode::Grid }, state.view.view_mode == ViewMode::Grid));
        entries.push_back(MenuEntry::separator());
        entries.push_back(item("files-sort-by", cmd::OpenSortMenu {}));
        entries.push_back(MenuEntry::separator());
    }
    // Inside an archive the menu ends at Extract.
    if (is_archive_location(state)) {
        entries.push_back(item("files-archive-extract", cmd::ExtractBrowsed {}));
        return entries;
    }
    entries.push_back(item("files-menu-new-folder", cmd::NewFolder {}));
    if (!context.templates.empty())
        entries.push_back(item("files-menu-new-file", cmd::OpenNewFileMenu {}));
    // Undo appears only while a trash undo is held, and failure details only while failures are
    // recorded.
    if (state.trash_undo) {
        entries.push_back(MenuEntry::separator());
        entries.push_back(item("files-undo-move-trash", cmd::UndoTrash {}));
    }
    if (!state.presentation.failures.empty()) {
        entries.push_back(MenuEntry::separator());
        entries.push_back(item("files-failure-details-action", cmd::ShowFailureDetails {}));
    }
    entries.push_back(MenuEntry::separator());
    entries.push_back(checkable("files-menu-show-hidden", cmd::ToggleHidden {}, state.view.show_hidden));
    // Empty Trash is offered here only when the shown location is the Trash.
    if (is_trash_location(state)) {
        entries.push_back(MenuEntry::separator());
        entries.push_back(item("files-menu-empty-trash", cmd::RequestEmptyTrash {}));
    }
    entries.push_back(MenuEntry::separator());
    entries.push_back(item("files-menu-open-terminal", cmd::OpenTerminal {}));
    entries.push_back(MenuEntry::separator());
    entries.push_back(item("files-shortcuts-title", cmd::ShowShortcuts {}));
    return entries;
}

std::vector<MenuEntry> sort_menu_entries(ExplorerState const& state)
{
    // A key row is checked when it equals the current sort key.
    auto key = [&](char const* label_id, model::SortKey sort_key) {
        return checkable(label_id, cmd::SetSortKey { sort_key }, state.view.sort_key == sort_key);
    };
    // The two order rows compare against sort_descending, so exactly one of them is checked.
    auto order = [&](char const* label_id, bool descending) {
        return checkable(label_id, cmd::SetSortOrder { descending }, state.view.sort_descending == descending);
    };
    return {
        key("files-sort-name", model::SortKey::Name),
        key("files-sort-size", model::SortKey::Size),
        key("files-sort-type", model::SortKey::Type),
        key("files-sort-date", model::SortKey::Modified),
        MenuEntry::separator(),
        order("files-sort-ascending", false),
        order("files-sort-descending", true),
    };
}

// Labels come from template_label resolved through resolve_message rather than a translation id,
// and the rows keep the order of `templates`.
std::vector<MenuEntry> templates_menu_entries(std::vector<std::filesystem::path> const& templates)
{
    std::vector<MenuEntry> entries;
    for (auto const& template_path : templates) {
        entries.push_back(MenuEntry { resolve_message(fileops::template_label(template_path)),
            cmd::NewFromTemplate { template_path }, ui::MenuCheck::None });
    }
    return entries;
}

// Both entries act on the given favourite rather than on the current folder or the selection.
std::vector<MenuEntry> favourite_menu_entries(std::filesystem::path const& favourite)
{
    return {
        item("files-menu-open", cmd::OpenFolder { favourite }),
        item("files-menu-remove-favourite", cmd::RemoveFavourite { favourite }),
    };
}

}
