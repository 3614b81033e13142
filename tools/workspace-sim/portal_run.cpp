// portal-run: starts a program the way the desktop's launcher hands it
// service descriptors. Each NAME=SOCKET argument is connected and placed at
// the next descriptor from 3 on, open across exec; KESU_PORTAL_FDS names
// them; then the program runs in this process.
//
// Usage: portal-run NAME=SOCKET... -- PROGRAM [ARGUMENTS]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int connect_to(std::string const& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

}

int main(int argc, char** argv)
{
    int separator = 1;
    while (separator < argc && std::strcmp(argv[separator], "--") != 0)
        ++separator;
    if (separator + 1 >= argc) {
        std::fprintf(stderr, "usage: %s NAME=SOCKET... -- PROGRAM [ARGUMENTS]\n", argv[0]);
        return 2;
    }
    std::string names;
    int next = 3;
    for (int i = 1; i < separator; ++i) {
        std::string const pair = argv[i];
        auto const equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "%s: expected NAME=SOCKET, got %s\n", argv[0], argv[i]);
            return 2;
        }
        int const connected = connect_to(pair.substr(equals + 1));
        if (connected < 0) {
            std::fprintf(
                stderr, "%s: cannot connect to %s: %s\n", argv[0], pair.c_str() + equals + 1, std::strerror(errno));
            return 1;
        }
        // dup2 clears close-on-exec on the new number.
        if (connected != next) {
            if (::dup2(connected, next) < 0)
                return 1;
            ::close(connected);
        } else {
            ::fcntl(next, F_SETFD, 0);
        }
        if (!names.empty())
            names += ",";
        names += pair.substr(0, equals) + ":" + std::to_string(next);
        ++next;
    }
    ::setenv("KESU_PORTAL_FDS", names.c_str(), 1);
    ::execvp(argv[separator + 1], argv + separator + 1);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[separator + 1], std::strerror(errno));
    return 127;
}
