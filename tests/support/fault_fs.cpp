// A passthrough file system for tests that fails the operations it is told
// to. It mirrors a backing folder at a mount point and, before every
// operation, reads its rules file, one rule a line:
//
//     <operation> <pattern> <error>
//
// operation  read, write, create, open, mkdir, unlink, rmdir, rename, …
//            (the name of the handler below that checks it)
// pattern    an fnmatch(3) pattern over the path inside the mount, such as
//            "/outbox/*"; "*" matches "/" too. A rename is matched by the
//            path it renames to.
// error      EIO, ENOSPC, EACCES, EPERM, EROFS, EXDEV, or a number
//
// The first rule that matches fails the operation with its error; a missing
// rules file fails nothing. The mirroring itself is the shared passthrough
// (tools/fuse_passthrough).
//
// Usage: fault_fs BACKING MOUNT_POINT RULES [FUSE options]

#include "fuse_passthrough/passthrough.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fnmatch.h>

namespace {

std::string rules_path;

int error_number(std::string const& name)
{
    struct Known {
        char const* name;
        int code;
    };
    static constexpr Known known[] = {
        { "EIO", EIO },
        { "ENOSPC", ENOSPC },
        { "EACCES", EACCES },
        { "EPERM", EPERM },
        { "EROFS", EROFS },
        { "EXDEV", EXDEV },
    };
    for (auto const& entry : known) {
        if (name == entry.name)
            return entry.code;
    }
    int code = std::atoi(name.c_str());
    return code > 0 ? code : EIO;
}

// The error the rules give `operation` on `path`, or 0.
int injected(char const* operation, char const* path)
{
    if (!path)
        return 0;
    std::ifstream rules(rules_path);
    std::string name;
    std::string pattern;
    std::string error;
    while (rules >> name >> pattern >> error) {
        if (name == operation && ::fnmatch(pattern.c_str(), path, 0) == 0)
            return error_number(error);
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BACKING MOUNT_POINT RULES [FUSE options]\n", argv[0]);
        return 2;
    }
    rules_path = argv[3];
    fuse_passthrough::set_hooks({ argv[1], injected });
    // In the foreground and on one thread: the test owns the process and
    // runs one operation at a time.
    std::vector<char*> arguments { argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s"),
        const_cast<char*>("-o"), const_cast<char*>("fsname=fault_fs,subtype=fault_fs") };
    for (int i = 4; i < argc; ++i)
        arguments.push_back(argv[i]);
    auto ops = fuse_passthrough::operations();
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &ops, nullptr);
}
