/*
 * Lists every named screenshot scene and the hooks that put the explorer into each one's state. A
 * Scene picks a fixture, a view, whether to wait for thumbnails, an optional reason it is
 * unavailable, and up to two hooks. Hooks that only change state run as before_first_frame. Hooks
 * that need laid-out geometry, such as menus, sidebar rows or pointer positions, run as
 * after_first_layout and get the output size. find_scene looks a name up in the constant array,
 * and the renderer uses what it returns.
 */
#include "scenes/scene_table.h"

#include "app/file_explorer_widget.h"
#include "favorites/places.h"
#include "i18n/translate.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace files::scenes {

namespace {

    // Non-empty text marks a scene unavailable; the renderer refuses such a scene and shows this
    // text.
    constexpr std::string_view history_missing
        = "scene not available yet: the explorer has no version history in this build";
    constexpr std::string_view remote_missing
        = "scene not available yet: the explorer has no remote accounts in this build";

    // The favourite picked up by "reorder", and the row it is held over.
    constexpr std::size_t reorder_from = 4;
    // hold_favourite_over_another checks that index reorder_from exists before it starts the
    // reorder.
    constexpr std::size_t reorder_over = 1;

    // Entries and selection are emptied and loading is stopped first, so only the failure shows.
    // The failure is a permission-denied error built from EACCES.
    void show_load_error(app::FileExplorerWidget& root)
    {
        auto& state = root.mutable_state();
        state.location.entries.clear();
        state.selection.clear();
        state.location.loading = false;
        app::set_load_failure(state, base::Error::from_errno(EACCES));
    }

    // The load error and notice are cleared as well, so the loading state is not drawn under an
    // old failure.
    void show_loading(app::FileExplorerWidget& root)
    {
        auto& state = root.mutable_state();
        state.location.entries.clear();
        state.selection.clear();
        state.location.load_error.reset();
        state.presentation.notice.reset();
        state.location.loading = true;
    }

    // The size parameter exists only to match the after_first_layout signature.
    void open_view_menu(app::FileExplorerWidget& root, ui::Size) { root.open_view_menu(); }

    void offer_trash_undo(app::FileExplorerWidget& root)
    {
        // Only the undo offer is set here. The path is a placeholder and names no real file.
        root.mutable_state().trash_undo = fileops::TrashUndo { { "/shot-only-trash-entry" } };
    }

    // The file-area menu at the pointer, and its New File submenu beside it,
    // 66 pixels below the pointer and overlapping the menu by 6.
    void open_context_menu_with_new_file(app::FileExplorerWidget& root, ui::Size size)
    {
        // The pointer sits at 45% across and 34% down. At 1280x800 that is (576, 272), and the
        // submenu then opens at y 338.
        ui::Point pointer { 0.45 * size.width, 0.34 * size.height };
        (void)root.handle_event(ui::PointerMoved { pointer, {} });
        root.open_context_menu(pointer);
        // The submenu is placed only if the context menu actually opened.
        if (auto const* menu = root.open_menu())
            root.open_templates_menu({ menu->right() - 6, pointer.y + 66 });
        // An event with no position and no text, as the desktop sends while
        // nothing moves: the menus stay open.
        (void)root.handle_event(ui::KeyPressed {});
    }

    void snap_sidebar(app::FileExplorerWidget& root) { root.snap_sidebar_into_view(); }

    // The index counts from zero, so 3 is the fourth entry in the list.
    void rename_fourth_entry(app::FileExplorerWidget& root) { root.begin_rename_at(3); }

    void pin_status(app::FileExplorerWidget& root) { root.pin_status(true); }

    // Two entries chosen as a person would: a click, then a Control+click.
    void select_two_entries(app::FileExplorerWidget& root)
    {
        (void)root.run(app::cmd::ClickEntry { 7, ui::ClickSelect::Replace });
        (void)root.run(app::cmd::ClickEntry { 8, ui::ClickSelect::Toggle });
        // The status is pinned here too, so the selection scene also shows the status as the
        // status scene does.
        root.pin_status(true);
    }

    // x scales with the width, but y is fixed at 560 whatever the output height.
    void hover_while_selected(app::FileExplorerWidget& root, ui::Size size)
    {
        (void)root.handle_event(ui::PointerMoved { { 0.35 * size.width, 560 }, {} });
    }

    void hold_favourite_over_another(app::FileExplorerWidget& root, ui::Size)
    {
        // With four or fewer favourites index 4 does not exist, so the scene draws the sidebar
        // with nothing held.
        if (root.state().environment.favourites.size() <= reorder_from)
            return;
        (void)root.begin_favourite_reorder(reorder_from, reorder_over);
    }

    // Finds the first folder named exactly "Development". Without one, the scene is drawn with no
    // drag, and the drag point (150, 300) is fixed.
    void drag_folder_over_sidebar(app::FileExplorerWidget& root, ui::Size)
    {
        auto const& state = root.state();
        auto folder = std::ranges::find_if(state.location.entries,
            [](model::Entry const& entry) { return entry.is_dir && entry.name == "Development"; });
        if (folder == state.location.entries.end())
            return;
        (void)root.begin_entry_drag_over(folder->path, { 150, 300 });
    }

    // Drags the first non-folder entry to the centre of sidebar row 0. If there are no places, no
    // file or no laid-out row, nothing is dragged.
    void drag_file_over_first_place(app::FileExplorerWidget& root, ui::Size)
    {
        auto const& state = root.state();
        auto places = favorites::sidebar_places(state.environment.favourites, state.environment.system_places);
        auto file
            = std::ranges::find_if(state.location.entries, [](model::Entry const& entry) { return !entry.is_dir; });
        auto row = root.sidebar_row(0);
        if (places.empty() || file == state.location.entries.end() || !row)
            return;
        (void)root.begin_entry_drag_over(file->path, row->center());
    }

    // The 20 must match the number of entries listed. find_scene searches linearly, so the
    // alphabetical order is for readers only.
    constexpr std::array<Scene, 20> scenes { {
        { .name = "archive", .fixture = SceneFixture::Archive },
        { .name = "archive-menu", .fixture = SceneFixture::Archive, .after_first_layout = open_view_menu },
        { .name = "context-menu", .after_first_layout = open_context_menu_with_new_file },
        { .name = "dropmove", .after_first_layout = drag_file_over_first_place },
        { .name = "error", .before_first_frame = show_load_error },
        { .name = "grid", .view = SceneView::Grid },
        { .name = "history", .unavailable = history_missing },
        { .name = "loading", .before_first_frame = show_loading },
        { .name = "menu", .after_first_layout = open_view_menu },
        { .name = "pindrag", .after_first_layout = drag_folder_over_sidebar },
        { .name = "places", .before_first_frame = snap_sidebar },
        { .name = "remote-account", .unavailable = remote_missing },
        { .name = "rename", .before_first_frame = rename_fourth_entry },
        { .name = "reorder", .after_first_layout = hold_favourite_over_another },
        { .name = "select", .before_first_frame = select_two_entries, .after_first_layout = hover_while_selected },
        { .name = "status", .before_first_frame = pin_status },
        { .name = "sync", .fixture = SceneFixture::Sync },
        { .name = "thumbnails",
            .fixture = SceneFixture::Thumbnails,
            .view = SceneView::Grid,
            .thumbnails = ThumbnailWait::Yes },
        { .name = "thumbnails-fs",
            .fixture = SceneFixture::EmbeddedThumbnails,
            .view = SceneView::Grid,
            .thumbnails = ThumbnailWait::Yes },
        { .name = "undo-trash", .before_first_frame = offer_trash_undo, .after_first_layout = open_view_menu },
    } };

}

// The span views a constant array, so it stays valid for the whole program.
std::span<Scene const> scene_table() { return scenes; }

// Needs an exact, case-sensitive name. Returns nullptr when none matches, and otherwise a pointer
// into the static table that never dangles.
Scene const* find_scene(std::string_view name)
{
    auto found = std::ranges::find(scenes, name, &Scene::name);
    return found == scenes.end() ? nullptr : &*found;
}

}
