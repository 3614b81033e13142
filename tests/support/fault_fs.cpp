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
// rules file fails nothing. Every file is opened for direct I/O, so each
// read and write reaches the rules, and nothing is cached, so changes made
// in the backing folder show at once.
//
// Usage: fault_fs BACKING MOUNT_POINT RULES [FUSE options]

#define FUSE_USE_VERSION 31

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::string g_backing;
std::string g_rules;

std::string real(char const* path) { return g_backing + path; }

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
    std::ifstream rules(g_rules);
    std::string name;
    std::string pattern;
    std::string error;
    while (rules >> name >> pattern >> error) {
        if (name == operation && ::fnmatch(pattern.c_str(), path, 0) == 0)
            return error_number(error);
    }
    return 0;
}

// A system call's result as FUSE wants it: the value, or minus errno.
int answer(long result) { return result < 0 ? -errno : static_cast<int>(result); }

#define CHECK(operation, path)                                                                                         \
    if (int injected_error = injected(operation, path))                                                                \
        return -injected_error;

int fault_getattr(char const* path, struct stat* status, fuse_file_info* file)
{
    CHECK("getattr", path);
    return answer(file ? ::fstat(static_cast<int>(file->fh), status) : ::lstat(real(path).c_str(), status));
}

int fault_readlink(char const* path, char* buffer, size_t size)
{
    CHECK("readlink", path);
    auto length = ::readlink(real(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int fault_mkdir(char const* path, mode_t mode)
{
    CHECK("mkdir", path);
    return answer(::mkdir(real(path).c_str(), mode));
}

int fault_unlink(char const* path)
{
    CHECK("unlink", path);
    return answer(::unlink(real(path).c_str()));
}

int fault_rmdir(char const* path)
{
    CHECK("rmdir", path);
    return answer(::rmdir(real(path).c_str()));
}

int fault_symlink(char const* target, char const* path)
{
    CHECK("symlink", path);
    return answer(::symlink(target, real(path).c_str()));
}

int fault_rename(char const* from, char const* to, unsigned int flags)
{
    CHECK("rename", to);
    return answer(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}

int fault_link(char const* from, char const* to)
{
    CHECK("link", to);
    return answer(::link(real(from).c_str(), real(to).c_str()));
}

int fault_chmod(char const* path, mode_t mode, fuse_file_info* file)
{
    CHECK("chmod", path);
    return answer(file ? ::fchmod(static_cast<int>(file->fh), mode) : ::chmod(real(path).c_str(), mode));
}

int fault_chown(char const* path, uid_t user, gid_t group, fuse_file_info* file)
{
    CHECK("chown", path);
    return answer(file ? ::fchown(static_cast<int>(file->fh), user, group) : ::lchown(real(path).c_str(), user, group));
}

int fault_truncate(char const* path, off_t size, fuse_file_info* file)
{
    CHECK("truncate", path);
    return answer(file ? ::ftruncate(static_cast<int>(file->fh), size) : ::truncate(real(path).c_str(), size));
}

int fault_utimens(char const* path, timespec const times[2], fuse_file_info* file)
{
    CHECK("utimens", path);
    return answer(file ? ::futimens(static_cast<int>(file->fh), times)
                       : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int fault_open(char const* path, fuse_file_info* file)
{
    CHECK("open", path);
    int fd = ::open(real(path).c_str(), file->flags);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    file->direct_io = 1;
    return 0;
}

int fault_create(char const* path, mode_t mode, fuse_file_info* file)
{
    CHECK("create", path);
    int fd = ::open(real(path).c_str(), file->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    file->direct_io = 1;
    return 0;
}

int fault_read(char const* path, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    CHECK("read", path);
    return answer(::pread(static_cast<int>(file->fh), buffer, size, offset));
}

int fault_write(char const* path, char const* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    CHECK("write", path);
    return answer(::pwrite(static_cast<int>(file->fh), buffer, size, offset));
}

int fault_statfs(char const* path, struct statvfs* status)
{
    CHECK("statfs", path);
    return answer(::statvfs(real(path).c_str(), status));
}

int fault_release(char const*, fuse_file_info* file) { return answer(::close(static_cast<int>(file->fh))); }

int fault_fsync(char const* path, int data_only, fuse_file_info* file)
{
    CHECK("fsync", path);
    int fd = static_cast<int>(file->fh);
    return answer(data_only ? ::fdatasync(fd) : ::fsync(fd));
}

int fault_readdir(char const* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    CHECK("readdir", path);
    DIR* folder = ::opendir(real(path).c_str());
    if (!folder)
        return -errno;
    while (auto* entry = ::readdir(folder)) {
        struct stat status { };
        status.st_ino = entry->d_ino;
        status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    }
    ::closedir(folder);
    return 0;
}

int fault_access(char const* path, int mask)
{
    CHECK("access", path);
    return answer(::access(real(path).c_str(), mask));
}

int fault_setxattr(char const* path, char const* name, char const* value, size_t size, int flags)
{
    CHECK("setxattr", path);
    return answer(::lsetxattr(real(path).c_str(), name, value, size, flags));
}

int fault_getxattr(char const* path, char const* name, char* value, size_t size)
{
    CHECK("getxattr", path);
    return answer(::lgetxattr(real(path).c_str(), name, value, size));
}

int fault_listxattr(char const* path, char* list, size_t size)
{
    CHECK("listxattr", path);
    return answer(::llistxattr(real(path).c_str(), list, size));
}

int fault_removexattr(char const* path, char const* name)
{
    CHECK("removexattr", path);
    return answer(::lremovexattr(real(path).c_str(), name));
}

void* fault_init(fuse_conn_info*, fuse_config* config)
{
    config->use_ino = 1;
    // An unlinked open file is gone at once, never renamed to a hidden name
    // that listings would show.
    config->hard_remove = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->kernel_cache = 0;
    return nullptr;
}

fuse_operations operations()
{
    fuse_operations ops {};
    ops.getattr = fault_getattr;
    ops.readlink = fault_readlink;
    ops.mkdir = fault_mkdir;
    ops.unlink = fault_unlink;
    ops.rmdir = fault_rmdir;
    ops.symlink = fault_symlink;
    ops.rename = fault_rename;
    ops.link = fault_link;
    ops.chmod = fault_chmod;
    ops.chown = fault_chown;
    ops.truncate = fault_truncate;
    ops.open = fault_open;
    ops.read = fault_read;
    ops.write = fault_write;
    ops.statfs = fault_statfs;
    ops.release = fault_release;
    ops.fsync = fault_fsync;
    ops.setxattr = fault_setxattr;
    ops.getxattr = fault_getxattr;
    ops.listxattr = fault_listxattr;
    ops.removexattr = fault_removexattr;
    ops.readdir = fault_readdir;
    ops.init = fault_init;
    ops.access = fault_access;
    ops.create = fault_create;
    ops.utimens = fault_utimens;
    return ops;
}

}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BACKING MOUNT_POINT RULES [FUSE options]\n", argv[0]);
        return 2;
    }
    g_backing = argv[1];
    g_rules = argv[3];
    // In the foreground and on one thread: the test owns the process and
    // runs one operation at a time.
    std::vector<char*> arguments { argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s"),
        const_cast<char*>("-o"), const_cast<char*>("fsname=fault_fs,subtype=fault_fs") };
    for (int i = 4; i < argc; ++i)
        arguments.push_back(argv[i]);
    auto ops = operations();
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &ops, nullptr);
}
