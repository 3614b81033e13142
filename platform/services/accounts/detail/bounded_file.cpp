/*
 * Reads a whole file into a string in 16 KiB chunks, failing once the total would pass the
 * caller's limit; a missing file gives an empty optional rather than a failure.
 */
#include "services/accounts/detail/bounded_file.h"

#include "base/unique_fd.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace services::accounts::detail {

base::Result<std::optional<std::string>> read_bounded_file(std::filesystem::path const& path, std::size_t limit)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT means absent; any other open error, such as EACCES, is returned as a
        // failure.
        if (errno == ENOENT)
            return std::optional<std::string> {};
        return base::fail_errno(errno, "cannot read " + path.string());
    }
    base::UniqueFd owned(fd);
    std::string bytes;
    char buffer[16384];
    for (;;) {
        auto got = ::read(owned.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return base::fail_errno(errno, "cannot read " + path.string());
        if (got == 0)
            break;
        // Checked before appending, so with a limit of 1048576 a file of exactly that size is read
        // and one byte more fails.
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return base::fail(path.string() + " is too large");
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return std::optional<std::string>(std::move(bytes));
}

}
