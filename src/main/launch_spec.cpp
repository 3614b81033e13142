/*
 * Hands the UI launcher this application's entry points through a LaunchSpec: window size,
 * persisted state, root widget and scene rendering. create_root_widget picks the first folder from
 * a share link read on stdin or from the first path argument.
 */
#include "main/launch_spec.h"

#include "app/file_explorer_widget.h"
#include "app/startup.h"
#include "i18n/translate.h"
#include "received_shares/received_share.h"
#include "scenes/scene_renderer.h"
#include "services/app_state.h"
#include "services/diag.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace files::entry {

ui::Size default_window_size() { return { 1280, 800 }; }

base::Result<ui::PersistedState> open_persisted_state()
{
    // TRY returns early on failure; otherwise the chosen actor id is logged and stored back into
    // the document as its bytes.
    auto opened = TRY(persist::open(application_id));
    auto actor = app::choose_actor_id(app::process_environment(), opened.document->actor());
    diag::write_line("persisted state actor: " + actor);
    opened.document->set_actor(std::vector<std::uint8_t>(actor.begin(), actor.end()));
    return ui::PersistedState { std::move(opened.document), std::move(opened.writer) };
}

base::Result<std::unique_ptr<ui::Widget>> create_root_widget(ui::LaunchArgs const& args)
{
    bool const share_mode = app::share_mode_requested(args.arguments());
    std::optional<received_shares::ReceivedShareStart> received;
    if (share_mode) {
        // The link is read and admitted before the explorer exists, so it is
        // resolved before the first frame.
        auto read = app::read_share_link(STDIN_FILENO);
        // A refused link still opens the explorer, with a translated notice and no folder.
        if (auto const* refusal = std::get_if<app::ShareLinkRefusal>(&read)) {
            received = received_shares::ReceivedShareStart { i18n::translate(refusal->message_id), {}, {} };
        } else {
            std::error_code ec;
            // If the working folder cannot be read, ec is set and an empty path is passed on.
            auto const working_folder = std::filesystem::current_path(ec);
            received = received_shares::received_share_start(received_shares::open_received_link(
                std::get<std::string>(read), portal::RuntimePortal::from_environment(), working_folder));
        }
    }

    auto explorer = std::make_unique<app::FileExplorerWidget>(app::desktop_environment());
    // With a file to select, the folder is loaded with that selection; with only a folder it is
    // navigated to. The notice is set either way.
    if (received) {
        // The received file is shown selected in its folder once listed.
        if (received->folder && received->select)
            app::load(explorer->mutable_state(), *received->folder, explorer->load_hooks(), { *received->select });
        else if (received->folder)
            explorer->navigate(*received->folder);
        explorer->set_notice(received->notice);
    } else if (!args.paths_to_open().empty()) {
        std::string failure;
        // Only the first path is used; one that cannot be made absolute ends the launch with its
        // failure text.
        auto absolute = app::absolute_path_to_open(args.paths_to_open().front(), &failure);
        if (!absolute)
            return base::fail(failure);
        explorer->navigate(*absolute);
    }
    return explorer;
}

ui::LaunchSpec make_launch_spec()
{
    ui::LaunchSpec spec;
    spec.app_id = application_id;
    spec.value_options = { "--size", "--path" };
    spec.flag_options = { "--open-share-stdin" };
    spec.scene_names.assign(scene_names.begin(), scene_names.end());
    spec.default_window_size = default_window_size;
    spec.open_persisted_state = open_persisted_state;
    spec.root_factory = create_root_widget;
    spec.render_scene = scenes::render_scene;
    return spec;
}

}
