#pragma once

// Opening a share link that someone sent: the received-file service admits
// the shared record and says where its file appears locally. This runs once
// while the explorer is being built, on the starting thread, and decides the
// notice it opens with and where it opens.

#include "collab/service_call.h"
#include "services/portal/runtime_portal.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace files::received_shares {

struct Admission {
    // The received file's local path, absolute; nothing when the service
    // did not say.
    std::optional<std::filesystem::path> path;
    // The file is available now (false: its mount is still starting).
    bool ready { false };
};

// One AdmitLink call for `link` through the portal's service descriptor.
// A relative path in the answer is made absolute against `working_folder`.
// Fails with the notice text of the failing step or of the refusal.
[[nodiscard]] std::expected<Admission, std::string> open_received_link(
    std::string const& link, portal::RuntimePortal const& portal, std::filesystem::path const& working_folder);

// Where the explorer opens and what it says.
struct ReceivedShareStart {
    std::string notice;
    // The folder to open; nothing keeps the ordinary start location.
    std::optional<std::filesystem::path> folder;
    // The received file, selected once its folder is listed.
    std::optional<std::filesystem::path> select;
};

// An admitted folder is opened itself; an admitted file (or a path that is
// not there yet because its mount is starting) is shown in its folder.
ReceivedShareStart received_share_start(std::expected<Admission, std::string> const& outcome);

}
