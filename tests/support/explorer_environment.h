#pragma once

// The explorer as tests build it: folders inside the test's own temporary
// folder, no templates, the Trash where the test's environment puts it, and
// nothing created for a live session.

#include "app/file_explorer_widget.h"
#include "services/trash/trash.h"
#include "support/temp_dir.h"

namespace test_support {

inline files::app::ExplorerEnvironment explorer_environment(TempDir const& dir, std::filesystem::path const& start)
{
    files::app::ExplorerEnvironment env;
    env.config_folder = dir / "config";
    env.home_folder = dir / "home";
    env.trash_folder = services::trash::home_trash_files_folder();
    env.start_location = start;
    env.live = false;
    return env;
}

}
