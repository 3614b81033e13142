#pragma once

// The state record of the explorer: where the user is, what the folder holds,
// how it is shown, what is selected and what the status line says. Only the
// interface thread touches it; FileExplorerWidget owns the one instance.

#include "app/effects.h"
#include "app/failure_details.h"
#include "app/listing_job.h"
#include "app/sheet.h"
#include "collab/records_provider.h"
#include "collab/trusted_identities.h"
#include "favorites/favourites.h"
#include "favorites/places.h"
#include "fileops/clipboard.h"
#include "fileops/trash_ops_commands.h"
#include "history/history_jobs.h"
#include "model/entry.h"
#include "model/index_generation.h"
#include "nearby_send/nearby_client.h"
#include "places_sidebar/place_resources.h"
#include "remote/remote_state.h"
#include "sharing/share_job.h"
#include "ui/geometry.h"
#include "ui/scrollable.h"
#include "ui/selection_model.h"
#include "ui/widget.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace files::app {

using ViewMode = model::ViewMode;

inline constexpr int min_zoom_level = -2;
inline constexpr int max_zoom_level = 6;
inline constexpr std::size_t max_notice_characters = 512;
// A pause this long between typed letters starts the type-ahead text over.
inline constexpr auto type_ahead_pause = std::chrono::seconds(1);

// How locations are listed besides the local file system.
struct LoadHooks {
    // Lists the members at a path inside an archive file, or nothing when the
    // path does not lie inside one.
    std::function<std::optional<base::Result<std::vector<model::Entry>>>(std::filesystem::path const&)> list_archive;
    // Wakes the interface thread from any thread. Where it is set, folders
    // are read on a worker and the result applied when it wakes; without it
    // they are read at once.
    std::function<void()> wake;
};

// The inline rename of one entry.
struct RenameSession {
    // The entry under rename, by path, so a re-read cannot retarget it.
    std::filesystem::path target;
    // The text to put into the editor at the next synchronisation, and how
    // many bytes from its start the editor selects: the stem of a file's
    // name, so typing keeps the extension.
    std::optional<std::string> pending_text;
    std::size_t pending_selection { 0 };
};

// A drag of entries that began on an entry of the file view.
struct DragSession {
    std::vector<std::filesystem::path> paths;
    // Whether the first dragged path is a folder, looked up once per drag.
    bool first_is_folder { false };
    // Carried out of the window.
    bool outside { false };
    // The folder or place under the pointer.
    std::optional<std::filesystem::path> drop_target;
};

// The state of features that keep their own: each feature adds its member
// here, defined in its own library.
struct FeatureState {
    // The people the user trusts, sorted for display.
    collaboration::TrustedIdentities identities;
    sharing::SharingState sharing;
    // Remote file accounts: the listing cache and the operation under way.
    remote::RemoteAccountsState remote;
    // The collaborative records offered to the desktop's search.
    collaboration::RecordSearch records;
    // The places offered to the desktop's search, refilled when the
    // favourites change.
    std::shared_ptr<places_sidebar::PlacesSearchProvider> places_search {
        std::make_shared<places_sidebar::PlacesSearchProvider>()
    };
    // Nearby Send: the client of the desktop's nearby transfer service.
    nearby_send::NearbyClient nearby;
    // Version history and conflicts: the running history work and the
    // source the history view is driven through.
    history::HistoryFeature history;
};

// Where the explorer is and what the folder there holds.
struct LocationState {
    std::filesystem::path current_path { "/" };
    std::vector<model::Entry> entries;
    std::optional<std::string> load_error;
    // Why the last load failed, in the interface language, for the error
    // state's detail line; present exactly when load_error is.
    std::optional<std::string> load_error_reason;
    bool loading { false };
    std::uint64_t load_generation { 0 };
    // How many times the listing was read: loads and the re-reads after a
    // command changed the folder.
    std::uint64_t reads { 0 };
    LoadHooks load_hooks;
    // The read of this folder running on a worker, if any.
    std::optional<ListingInFlight> listing;
    // What the shown listing was read from, for the periodic re-read to
    // compare against; absent for the Trash and archives.
    std::optional<model::FolderDigest> listing_digest;
    // Counts every replacement or re-sorting of `entries`; a re-read started
    // before one is dropped.
    std::uint64_t listing_serial { 0 };
    std::vector<std::filesystem::path> back_list;
    std::vector<std::filesystem::path> forward_list;
    ui::Clock::time_point next_refresh_at {};
};

// How the listing is shown: the person's choices, kept per window.
struct ViewSettings {
    ViewMode view_mode { ViewMode::List };
    model::SortKey sort_key { model::SortKey::Name };
    bool sort_descending { false };
    bool show_hidden { false };
    int zoom_level { 0 };

    model::SortOrder sort_order() const
    {
        return sort_descending ? model::SortOrder::Descending : model::SortOrder::Ascending;
    }
};

// What the pointer last did over the file view.
struct PointerState {
    // The entry last clicked and when, to tell a double click.
    std::optional<std::pair<std::size_t, ui::Clock::time_point>> last_click;
    ui::Point last_cursor;
};

// The status line and what the next frame needs to know.
struct Presentation {
    std::optional<std::string> notice;
    // Counts every notice set, so a command can tell whether it set one.
    std::uint64_t notice_serial { 0 };
    // What the last operation could not do, item by item, until the next
    // operation or navigation.
    std::vector<FailureDetail> failures;
    bool redraw { true };
    // Scroll the primary entry into view at the next layout: set when the
    // keyboard moves it and when a command selects what it made or left.
    bool reveal_primary { false };
    // Shared with the scroll container so the offset survives its rebuilds.
    std::shared_ptr<ui::ScrollOffset> scroll_offset { std::make_shared<ui::ScrollOffset>() };
    ui::Rect root_rect;
    std::optional<ui::Rect> viewport_rect;
    std::optional<ui::Rect> content_rect;
};

// Facts about the desktop and the person's places, read when the explorer is
// built and refreshed where noted.
struct EnvironmentState {
    std::vector<favorites::Favourite> favourites;
    favorites::PlaceContext place_context;
    std::vector<favorites::Place> system_places;
    std::optional<std::filesystem::path> config_folder;
    std::optional<std::filesystem::path> home_folder;
    std::vector<std::filesystem::path> workspace_roots;
    // The Trash's files folder and the templates folder, looked up once when
    // the explorer is built.
    std::optional<std::filesystem::path> trash_folder;
    std::optional<std::filesystem::path> templates_folder;
    // The trusted identity directory, read at every refresh.
    std::optional<std::filesystem::path> trusted_identities_file;
};

struct ExplorerState {
    LocationState location;
    ViewSettings view;
    ui::SelectionModel selection;
    PointerState pointer;

    // Editing, dragging and the clipboard.
    std::optional<RenameSession> rename;
    std::optional<DragSession> drag;
    fileops::Clipboard clipboard;
    // What the last move to Trash moved, while it can still be undone.
    std::optional<fileops::TrashUndo> trash_undo;

    Presentation presentation;

    // The one modal sheet, and the effect invoked from outside that is not
    // yet taken (at most one).
    std::optional<Sheet> sheet;
    std::optional<EffectInFlight> effect;

    FeatureState features;
    EnvironmentState environment;

    bool is_live { true }; // false inside screenshot scenes

    // The paths of the selected entries, in selection order.
    std::vector<std::filesystem::path> selected_paths() const;
};

// The text cut to its first 512 characters, never inside a UTF-8 sequence.
std::string cut_notice(std::string text);

}
