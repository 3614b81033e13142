#pragma once

// The action ids the explorer accepts and the invocation kinds each accepts.
// The commands carried in the payloads of files.folder-command and
// files.entry-command, with their kinds, are rows of the explorer's command
// table.

#include "ui/actions.h"

#include <array>
#include <optional>
#include <string_view>

namespace files::command {

inline constexpr std::array<std::string_view, 17> handled_action_ids { "files.refresh", "files.new-folder",
    "files.paste", "files.new-from-template", "files.open", "files.reveal-record", "files.folder-command",
    "files.entry-command", "files.nearby-send", "files.nearby-decide", "files.nearby-retry", "files.nearby-cancel",
    "files.rename", "files.share-link", "files.remote-account", "files.remote-dav", "kesu.ui.control.invoke" };

bool is_handled_action(std::string_view action_id);

// The kinds an action id accepts; for folder and entry commands the kind is
// checked per command instead. "Any" is answered for control invocations.
enum class KindRule : std::uint8_t {
    Effect,
    Navigation,
    PerCommand,
    Any,
};
KindRule kind_rule(std::string_view action_id);

}
