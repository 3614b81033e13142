/*
 * Helpers for process startup. They read the environment through a lookup function, choose the
 * actor id, read a share link from a file descriptor, detect the share flag among the arguments,
 * and make a path absolute.
 */
#include "app/startup.h"

#include "base/hex.h"
#include "base/utf8.h"
#include "ui/utf8.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace files::app {

EnvironmentLookup process_environment()
{
    // The value from getenv is copied into a string at once.
    return [](char const* name) -> std::optional<std::string> {
        if (char const* value = std::getenv(name))
            return std::string(value);
        return std::nullopt;
    };
}

std::string choose_actor_id(EnvironmentLookup const& environment, std::vector<std::uint8_t> const& current_actor)
{
    // An unset variable, an empty value or a value that is not valid UTF-8 falls through to the
    // next choice.
    auto usable = [&](char const* name) -> std::optional<std::string> {
        auto value = environment(name);
        if (!value || value->empty() || !base::is_valid_utf8(*value))
            return std::nullopt;
        return value;
    };
    // QUICK_APP_ID is used as it stands, and KESU_USER_ID gets a "files-" prefix; if both are
    // missing, the id is "files-" plus the first twelve characters of the current actor's hex
    // text.
    if (auto app_id = usable("QUICK_APP_ID"))
        return *app_id;
    if (auto user = usable("KESU_USER_ID"))
        return "files-" + *user;
    return "files-" + base::hex_text(current_actor).substr(0, 12);
}

ShareLinkRead read_share_link(int fd)
{
    std::string bytes;
    bytes.reserve(4096);
    char buffer[4096];
    // At most one byte past the limit is read, so an over-long input is detected without being
    // read to its end; if bytes holds exactly the limit, room is 1.
    while (bytes.size() <= max_share_link_bytes) {
        auto room = std::min(sizeof buffer, max_share_link_bytes + 1 - bytes.size());
        auto got = ::read(fd, buffer, room);
        if (got < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR)
                continue;
            return ShareLinkRefusal { "files-received-link-read-failed" };
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (bytes.size() > max_share_link_bytes)
        return ShareLinkRefusal { "files-received-link-too-large" };
    if (!base::is_valid_utf8(bytes))
        return ShareLinkRefusal { "files-received-link-invalid-text" };
    // Only trailing CR and LF are stripped, so input made only of line breaks counts as empty.
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    if (bytes.empty())
        return ShareLinkRefusal { "files-received-link-empty" };
    return bytes;
}

bool share_mode_requested(std::vector<std::string> const& arguments)
{
    for (auto const& argument : arguments) {
        if (argument == "--open-share-stdin")
            return true;
    }
    return false;
}

std::optional<std::string> absolute_path_to_open(std::string const& path, std::string* failure)
{
    // failure is written only when the call fails, but the caller must pass a non-null pointer.
    if (path.empty()) {
        *failure = "cannot make an empty path absolute";
        return std::nullopt;
    }
    std::error_code ec;
    // std::filesystem::absolute does not require the path to exist.
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec) {
        *failure = ec.message();
        return std::nullopt;
    }
    return absolute.string();
}

}
