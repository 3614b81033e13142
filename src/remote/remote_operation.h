#pragma once

// One remote operation as the explorer's worker runs it: the account
// resolved afresh, the request made, the outcome handed back. It touches
// nothing of the explorer.

#include "remote/remote_client.h"
#include "remote/remote_entry.h"
#include "remote/remote_error.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace files::remote {

struct RemoteJob {
    std::string account_id;
    // [operation, account id, path or href, new name]: two to four elements.
    std::vector<std::string> arguments;
    // The explorer's folder when the operation started; downloads go there.
    std::filesystem::path destination_folder;
    AccountContext context;
};

namespace outcome {
    struct Listing {
        std::vector<RemoteEntry> entries;
    };
    struct Downloaded {
        std::filesystem::path path;
    };
    struct Done {
        std::string message;
    };
    struct Failed {
        RemoteError error;
    };
}
using RemoteOutcome = std::variant<outcome::Listing, outcome::Downloaded, outcome::Done, outcome::Failed>;

// "browse", "create-folder", "download", "rename" or "delete"; anything
// else, or too few arguments, is NeedsAttention.
RemoteOutcome run_remote_operation(RemoteJob const& job);

// The local file a download of `href` writes: the text after the href's
// last "/", unchanged. InvalidResponse for an empty name (or "." or "..").
RemoteResult<std::filesystem::path> download_target(std::filesystem::path const& folder, std::string const& href);

// Creates the target as a new file (never replacing anything, not even a
// dangling symbolic link) and writes the body in one piece. Changed when
// something is there already; Failed when it cannot be written, in which
// case nothing is left behind.
RemoteResult<void> write_new_file(std::filesystem::path const& target, ResponseBody const& body);

}
