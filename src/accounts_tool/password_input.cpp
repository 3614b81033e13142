/*
 * Reads a password line into a Secret. read_password_line does a bounded read and wipes its
 * buffer; read_password_from_terminal prompts on /dev/tty and turns echo off around that read.
 */
#include "accounts_tool/password_input.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace files::accounts_tool {

base::Result<services::accounts::Secret> read_password_line(std::FILE* stream)
{
    std::array<char, max_password_bytes + 2> buffer {};
    std::size_t size = 0;
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        if (c == '\n')
            break;
        // Reading stops one character past the limit, so a line that is too long is detected
        // without reading all of it.
        if (size == max_password_bytes + 1)
            break;
        buffer[size++] = static_cast<char>(c);
    }
    // A trailing carriage return from a CRLF line end is dropped, so "pw\r\n" yields "pw".
    if (size > 0 && buffer[size - 1] == '\r')
        --size;
    // The empty-password failure stands when only a line end, or nothing at all, was read.
    base::Result<services::accounts::Secret> result = base::fail("the password is empty");
    if (size > max_password_bytes)
        result = base::fail("the password is longer than 4096 bytes");
    else if (size > 0)
        result = services::accounts::Secret(std::string_view(buffer.data(), size));
    // The buffer is wiped on every path, after the Secret has taken its copy.
    services::accounts::wipe(buffer.data(), buffer.size());
    return result;
}

base::Result<services::accounts::Secret> read_password_from_terminal(char const* prompt)
{
    std::FILE* terminal = std::fopen("/dev/tty", "r+");
    if (!terminal)
        return base::fail("no terminal to read the password from; use --password-stdin");
    int const fd = ::fileno(terminal);
    termios saved {};
    if (::tcgetattr(fd, &saved) != 0) {
        std::fclose(terminal);
        return base::fail("no terminal to read the password from; use --password-stdin");
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echo is off but ECHONL is on, so the Enter key still moves to a new line.
    quiet.c_lflag |= ECHONL;
    std::fputs(prompt, terminal);
    std::fflush(terminal);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
    auto secret = read_password_line(terminal);
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    std::fclose(terminal);
    return secret;
}

}
