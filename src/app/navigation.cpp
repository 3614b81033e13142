/*
 * Moves the explorer between folders and keeps its listing, selection and history consistent. load
 * resets the per-folder state, discards the old entries at once and starts a listing job.
 * navigate, go_back, go_forward, go_up and reload all end in load; they differ only in how they
 * move paths between back_list and forward_list. reread starts a full re-read of the current
 * folder unless a load is running. The sort and selection helpers change entries in place, bumping
 * listing_serial when the entry order changes, and every visible change sets presentation.redraw.
 */
#include "app/navigation.h"

#include "app/command_executor.h"
#include "app/listing_job.h"
#include "app/trash_browsing.h"
#include "app/zoom_file.h"
#include "base/path_compare.h"
#include "fileops/trash_ops.h"
#include "i18n/translate.h"
#include "model/reread.h"
#include "model/sorting.h"

#include <cerrno>
#include <unordered_map>

namespace files::app {

namespace {

    // Packs the selection model's indices and primary into the form the model's remember and remap
    // helpers take.
    model::SelectionIndices selection_indices(ui::SelectionModel const& selection)
    {
        return { selection.selected(), selection.primary() };
    }

    // Re-sorting keeps the selection on the same items, as a person expects when
    // they change the order of what they have selected.
    void sort_in_place(ExplorerState& state)
    {
        // The selection is remembered by entry before sorting and remapped afterwards, because the
        // stored indices name positions that sorting moves.
        auto remembered = model::remember_selection(state.location.entries, selection_indices(state.selection));
        model::sort_entries(state.location.entries, state.view.sort_key, state.view.sort_order());
        // The serial changes whenever entry positions do.
        ++state.location.listing_serial;
        auto remapped = model::remap_selection(remembered, state.location.entries);
        state.selection.assign(remapped.selected, remapped.primary);
        state.presentation.redraw = true;
    }

}

std::vector<std::filesystem::path> ExplorerState::selected_paths() const
{
    std::vector<std::filesystem::path> paths;
    paths.reserve(selection.size());
    // Indices beyond the listing are skipped, so a selection longer than the listing yields only
    // the paths still present.
    for (auto index : selection.selected()) {
        if (index < location.entries.size())
            paths.emplace_back(location.entries[index].path);
    }
    return paths;
}

// Keeps at most max_notice_characters code points and cuts at the next lead byte, so a multi-byte
// character is never split. With a limit of 3, "aéb c" is counted a, é, b; the space's index 4 is
// the cut, giving "aéb".
std::string cut_notice(std::string text)
{
    // Count characters, not bytes: step over continuation bytes.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters == max_notice_characters) {
            text.resize(i);
            break;
        }
        ++characters;
    }
    return text;
}

void set_notice(ExplorerState& state, std::string text)
{
    state.presentation.notice = cut_notice(std::move(text));
    // Bumped on every call, even with the same text, so a repeated notice still reads as new.
    ++state.presentation.notice_serial;
    state.presentation.redraw = true;
}

std::string load_failure_reason(base::Error const& error)
{
    // Access and permission errors share one message; any other code falls back to the error's own
    // text.
    switch (error.code()) {
    case EACCES:
    case EPERM:
        return i18n::translate("files-error-permission-denied");
    case ENOENT:
        return i18n::translate("files-error-not-found");
    case ENOTDIR:
        return i18n::translate("files-error-not-a-folder");
    case ELOOP:
        return i18n::translate("files-error-link-loop");
    case EIO:
        return i18n::translate("files-error-io");
    default:
        return error.text();
    }
}

void set_load_failure(ExplorerState& state, base::Error const& error)
{
    state.location.entries.clear();
    // The reason is kept apart from the full message that embeds it.
    state.location.load_error_reason = load_failure_reason(error);
    state.location.load_error
        = i18n::translate_with("files-directory-read-failed", { { "error", *state.location.load_error_reason } });
}

void load(ExplorerState& state, std::filesystem::path const& path, LoadHooks const& hooks,
    std::vector<std::filesystem::path> select_after)
{
    // Everything tied to the previous folder is cleared before the new one is read: selection,
    // errors, last click, notice, failures and scroll offset.
    state.location.loading = true;
    state.selection.clear();
    state.location.load_error.reset();
    state.location.load_error_reason.reset();
    state.pointer.last_click.reset();
    state.presentation.notice.reset();
    state.presentation.failures.clear();
    *state.presentation.scroll_offset = {};

    bool const to_trash = is_trash_folder(state, path);
    // The Trash's own columns order nothing elsewhere.
    bool const trash_key
        = state.view.sort_key == model::SortKey::Origin || state.view.sort_key == model::SortKey::Deleted;
    // Origin and Deleted keys are reset to Name only when the target is not the Trash. Entering
    // the Trash keeps whatever key was set.
    if (trash_key && !to_trash)
        state.view.sort_key = model::SortKey::Name;
    // The Trash's files folder is made when it is opened before anything was
    // ever moved to Trash, so it shows as an empty folder.
    if (state.is_live && to_trash) {
        std::error_code ignored;
        // Errors are ignored here; the listing then reads whatever is at the path.
        std::filesystem::create_directories(path, ignored);
    }

    // The folder left behind goes at once: nothing may act on its entries
    // while the new one is read.
    state.location.current_path = path;
    discard_listing(std::move(state.location.entries));
    state.location.entries.clear();
    // The digest is dropped along with the entries, so the new read is not compared against the
    // old folder's listing.
    state.location.listing_digest.reset();
    ++state.location.listing_serial;
    ++state.location.reads;
    auto request = listing_request(state, ListingKind::Load);
    request.list_archive = hooks.list_archive;
    (void)start_listing(state, std::move(request), { std::move(select_after), false });
}

void navigate(ExplorerState& state, std::filesystem::path const& path, LoadHooks const& hooks,
    std::vector<std::filesystem::path> select_after)
{
    // Re-opening the folder already shown adds no history and keeps the forward list.
    if (!base::same_path(path.native(), state.location.current_path.native())) {
        state.location.back_list.push_back(state.location.current_path);
        state.location.forward_list.clear();
    }
    load(state, path, hooks, std::move(select_after));
}

void go_back(ExplorerState& state, LoadHooks const& hooks)
{
    if (state.location.back_list.empty())
        return;
    // The current folder moves to forward_list, so go_forward returns to it. load is used instead
    // of navigate so history is not pushed a second time.
    auto target = std::move(state.location.back_list.back());
    state.location.back_list.pop_back();
    state.location.forward_list.push_back(state.location.current_path);
    load(state, target, hooks);
}

void go_forward(ExplorerState& state, LoadHooks const& hooks)
{
    if (state.location.forward_list.empty())
        return;
    // Mirror of go_back: the current folder goes onto back_list.
    auto target = std::move(state.location.forward_list.back());
    state.location.forward_list.pop_back();
    state.location.back_list.push_back(state.location.current_path);
    load(state, target, hooks);
}

void go_up(ExplorerState& state, LoadHooks const& hooks)
{
    auto normal = state.location.current_path.lexically_normal();
    // "/a/" normalises to "/a/"; drop the empty last component first.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    // At the root, or for a path with a single relative component, there is nothing above to go
    // to.
    if (normal == normal.root_path() || !normal.has_parent_path())
        return;
    // The folder just left is where the person's attention was.
    if (!base::same_path(normal.parent_path().native(), state.location.current_path.native())) {
        state.location.back_list.push_back(state.location.current_path);
        state.location.forward_list.clear();
    }
    // The folder being left is passed as select_after, so it ends up selected in its parent.
    load(state, normal.parent_path(), hooks, { normal });
}

void select_paths(ExplorerState& state, std::span<std::filesystem::path const> paths)
{
    // One pass over the listing, also for a paste of many items into a large
    // folder; each path's place in `paths` decides which one is primary.
    auto key = [](std::filesystem::path const& path) {
        // Normalising and dropping a trailing separator makes "/a/b/" and "/a/b" the same key.
        auto normal = path.lexically_normal();
        if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
            normal = normal.parent_path();
        return normal.native();
    };
    std::unordered_map<std::string, std::size_t> order;
    for (std::size_t i = 0; i < paths.size(); ++i)
        order.try_emplace(key(paths[i]), i);
    std::vector<std::size_t> found;
    std::optional<std::size_t> primary;
    // Starting past every position makes the first match primary. A later match replaces it only
    // if it comes earlier in `paths`: with paths {x, y} and y listed before x, both are selected
    // and x is primary.
    std::size_t primary_order = paths.size();
    for (std::size_t i = 0; i < state.location.entries.size(); ++i) {
        auto it = order.find(key(state.location.entries[i].path));
        if (it == order.end())
            continue;
        found.push_back(i);
        if (it->second < primary_order) {
            primary_order = it->second;
            primary = i;
        }
    }
    if (!primary)
        return;
    state.selection.assign(std::move(found), primary);
    state.presentation.reveal_primary = true;
    state.presentation.redraw = true;
}

void reload(ExplorerState& state, LoadHooks const& hooks)
{
    auto path = state.location.current_path;
    load(state, path, hooks);
}

bool reread(ExplorerState& state, ListingOptions options)
{
    // A load still running reads the folder as it is now anyway.
    if (state.location.loading)
        return false;
    auto request = listing_request(state, ListingKind::Reread);
    // Read in full: the command that asked for it selects what it made.
    request.known_digest.reset();
    return start_listing(state, std::move(request), std::move(options));
}

// The default re-read runs at once, with nothing to select afterwards.
bool reread(ExplorerState& state)
{
    ListingOptions options;
    options.at_once = true;
    return reread(state, std::move(options));
}

void set_sort_key(ExplorerState& state, model::SortKey key)
{
    state.view.sort_key = key;
    sort_in_place(state);
}

void set_sort_descending(ExplorerState& state, bool descending)
{
    // An unchanged direction skips the re-sort, leaving selection and serial alone; set_sort_key
    // re-sorts even when the key is the same.
    if (state.view.sort_descending == descending)
        return;
    state.view.sort_descending = descending;
    sort_in_place(state);
}

void toggle_hidden(ExplorerState& state, LoadHooks const& hooks)
{
    state.view.show_hidden = !state.view.show_hidden;
    // Showing or hiding hidden entries reloads the folder rather than re-sorting the current
    // entries.
    reload(state, hooks);
}

void set_zoom(ExplorerState& state, int level)
{
    // Clamping comes first, so an out-of-range request that lands on the current level changes and
    // writes nothing. The level is persisted only when a config folder is set.
    auto clamped = clamp_zoom_level(level);
    if (clamped == state.view.zoom_level)
        return;
    state.view.zoom_level = clamped;
    state.presentation.redraw = true;
    if (state.environment.config_folder)
        write_zoom_level(*state.environment.config_folder, clamped);
}

}
