#pragma once

// A FUSE file system that mirrors a backing folder, for the test file
// systems: every operation is first offered to an injection hook that may
// fail it with an errno, then done on the backing folder. Files are opened
// for direct I/O and nothing is cached, so each read, write and attribute
// access reaches the file system, and changes made in the backing folder
// show at once.

#define FUSE_USE_VERSION 31

#include <functional>
#include <string>

#include <fuse.h>

namespace fuse_passthrough {

struct PassthroughHooks {
    // The folder mirrored; paths inside the mount are appended to it.
    std::string backing;
    // The errno that `operation` ("read", "setxattr" …) on `path` fails
    // with, or 0. May be empty.
    std::function<int(char const* operation, char const* path)> injected;
};

// Set once, before the file system starts.
void set_hooks(PassthroughHooks hooks);

fuse_operations operations();

// The attribute operations, for file systems that answer some attributes
// themselves and hand the rest on.
int passthrough_setxattr(char const* path, char const* name, char const* value, size_t size, int flags);
int passthrough_getxattr(char const* path, char const* name, char* value, size_t size);
int passthrough_listxattr(char const* path, char* list, size_t size);
int passthrough_removexattr(char const* path, char const* name);

}
