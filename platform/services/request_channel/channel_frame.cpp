/*
 * Frames request-channel messages with a 4-byte big-endian length on a blocking descriptor. A read
 * gets the header and then the body through read_exactly, so it never answers part of a message; a
 * write sends header and body from one buffer.
 */
#include "services/request_channel/channel_frame.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace services {

namespace {

    // Reads exactly `length` bytes; false at an end of stream before the first.
    base::Result<bool> read_exactly(int fd, char* out, std::size_t length)
    {
        std::size_t done = 0;
        while (done < length) {
            auto got = ::read(fd, out + done, length - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return base::fail_last_errno();
            // A zero read before any byte is a clean end between messages. After some bytes, it
            // means the frame was cut.
            if (got == 0) {
                if (done == 0)
                    return false;
                return base::fail("the connection ended inside a message");
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

}

base::Result<std::optional<std::string>> read_channel_message(int fd)
{
    std::array<char, 4> header {};
    if (!TRY(read_exactly(fd, header.data(), header.size())))
        return std::optional<std::string>();
    std::uint32_t length = 0;
    for (char byte : header)
        length = (length << 8) | static_cast<unsigned char>(byte);
    // The bound is checked before the string is allocated, so a bogus header cannot make it
    // reserve up to 4 GiB.
    if (length == 0 || length > max_channel_message)
        return base::fail("the peer announced a message of " + std::to_string(length) + " bytes");
    std::string message(length, '\0');
    // The length is at least 1 here, so false means the stream ended right after the header.
    if (!TRY(read_exactly(fd, message.data(), message.size())))
        return base::fail("the connection ended inside a message");
    return std::optional<std::string>(std::move(message));
}

base::Result<void> write_channel_message(int fd, std::string_view message)
{
    if (message.empty() || message.size() > max_channel_message)
        return base::fail("a message holds 1 to " + std::to_string(max_channel_message) + " bytes");
    auto const length = static_cast<std::uint32_t>(message.size());
    // Header and body share one buffer, so a short send simply resumes from the byte where it
    // stopped.
    std::string bytes { static_cast<char>(length >> 24), static_cast<char>(length >> 16),
        static_cast<char>(length >> 8), static_cast<char>(length) };
    bytes += message;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL: a service that went away is an error, not a signal.
        auto sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return base::fail_last_errno();
        done += static_cast<std::size_t>(sent);
    }
    return {};
}

}
