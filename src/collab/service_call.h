#pragma once

// One framed request and one framed response over a Unix stream socket, to
// the share service (found by its socket path) or to the received-file
// service (reached through the descriptor the runtime portal hands over).
//
// A call is blocking and has no timeout: it runs on a job thread of its own,
// so a service that never answers keeps only that thread waiting. Each call
// owns a single-threaded I/O runtime, its connection and its buffers, and
// releases them when it returns; nothing is kept between calls.

#include "collab/received_file_protocol.h"
#include "collab/share_protocol.h"
#include "services/portal/runtime_portal.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files::collaboration {

// Why a call failed: the catalogue message of the failing step and, where
// that message takes one, its `$error` (an OS or encoder text) or `$code`
// (a refusal code's name).
struct ServiceCallError {
    std::string_view message_id;
    std::optional<std::string> error;
    std::optional<std::string_view> code;
    bool operator==(ServiceCallError const&) const = default;
};

template<typename T> using ServiceResult = std::expected<T, ServiceCallError>;

struct ShareEndpoint {
    std::filesystem::path socket;
};

// The portal is asked for "kesu-fs", then "fs"; the descriptor it gives is
// duplicated for the call and the duplicate closed after it.
struct ReceivedFileEndpoint {
    portal::RuntimePortal const& portal;
};

// Steps 1 to 9 of a call: the decoded response, whatever its variant.
[[nodiscard]] ServiceResult<ShareResponse> service_call(ShareEndpoint const& endpoint, ShareRequest const& request);
[[nodiscard]] ServiceResult<ReceivedFileResponse> service_call(
    ReceivedFileEndpoint const& endpoint, ReceivedFileRequest const& request);

// Step 10, the answer a feature can use: a Refused response becomes
// "files-share-refused" / "files-received-refused" with the code's name, and
// a response of another variant than the request expects becomes
// "files-share-wrong-response" / "files-received-wrong-response".
[[nodiscard]] ServiceResult<ShareResponse> expect_answer(ShareRequest const& request, ShareResponse response);
[[nodiscard]] ServiceResult<Admitted> expect_admitted(ReceivedFileResponse response);

// The failure as the status line shows it, in the interface language.
std::string service_error_text(ServiceCallError const& error);

}
