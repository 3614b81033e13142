/*
 * Splits a stream socket's bytes into length-prefixed frames and writes them back. read_frame
 * reads the 4-byte header with read_exactly, checks it with announced_length, and only then sizes
 * and fills the payload. write_frame checks the length, then sends the header from frame_header
 * and the payload through write_all. Both directions retry calls interrupted by a signal and
 * return the OS error for any other failure.
 */
#include "collab/frame.h"

#include <cerrno>

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace files::collaboration {

namespace {

    // Reads exactly `out.size()` bytes; an early end fails.
    base::Result<void> read_exactly(int fd, std::span<std::uint8_t> out)
    {
        std::size_t done = 0;
        while (done < out.size()) {
            // A short read is normal on a socket, so the loop asks only for the bytes still
            // missing until the span is full.
            ssize_t const got = ::read(fd, out.data() + done, out.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return base::fail_last_errno();
            if (got == 0)
                return base::fail("the peer closed the connection early");
            done += static_cast<std::size_t>(got);
        }
        return {};
    }

}

FrameHeader frame_header(std::uint32_t payload_length)
{
    // The most significant byte comes first: a length of 300 gives the header 0, 0, 1, 44.
    return { static_cast<std::uint8_t>(payload_length >> 24), static_cast<std::uint8_t>(payload_length >> 16),
        static_cast<std::uint8_t>(payload_length >> 8), static_cast<std::uint8_t>(payload_length) };
}

std::optional<std::uint32_t> announced_length(FrameHeader const& header)
{
    std::uint32_t const length = (std::uint32_t { header[0] } << 24) | (std::uint32_t { header[1] } << 16)
        | (std::uint32_t { header[2] } << 8) | std::uint32_t { header[3] };
    // Header 0, 2, 0, 0 gives 131072 and passes; 0, 2, 0, 1 gives 131073 and is refused, as is 0.
    if (length == 0 || length > max_frame_payload)
        return std::nullopt;
    return length;
}

base::Result<std::vector<std::uint8_t>> read_frame(int fd)
{
    FrameHeader header {};
    TRY_VOID(read_exactly(fd, header));
    auto const length = announced_length(header);
    if (!length)
        return base::fail("frame length outside 1 to 131072 bytes");
    // The buffer is sized only after the length passed the check, so one frame allocates at most
    // 131072 bytes.
    std::vector<std::uint8_t> payload(*length);
    TRY_VOID(read_exactly(fd, payload));
    return payload;
}

base::Result<void> write_all(int fd, std::span<std::uint8_t const> bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error rather than a SIGPIPE signal; after
        // a partial send the sent prefix is dropped and the rest is sent.
        ssize_t const sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return base::fail_last_errno();
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return {};
}

base::Result<void> write_frame(int fd, std::span<std::uint8_t const> payload)
{
    if (payload.empty() || payload.size() > max_frame_payload)
        return base::fail("frame length outside 1 to 131072 bytes");
    auto const header = frame_header(static_cast<std::uint32_t>(payload.size()));
    TRY_VOID(write_all(fd, header));
    return write_all(fd, payload);
}

}
