/*
 * Implements a FUSE file system whose callbacks map each mount path onto the backing folder and
 * run the matching system call there. Every callback except release first runs CHECK, which lets
 * the injected hook fail the operation with its errno, and answer turns a call's result into
 * FUSE's value-or-minus-errno form. Calls on an open file use the descriptor that open or create
 * stored in fh. The hooks live in one global, so set_hooks has to run before the table from
 * operations() is mounted; init turns off the kernel's entry, attribute and data caching.
 */
#include "fuse_passthrough/passthrough.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fuse_passthrough {

namespace {

    // Read by every callback without locking; written only by set_hooks.
    PassthroughHooks g_hooks;

    // Plain concatenation: FUSE paths start with a slash, so "/a/b" under backing "/srv/data"
    // becomes "/srv/data/a/b".
    std::string real(char const* path) { return g_hooks.backing + path; }

    // A system call's result as FUSE wants it: the value, or minus errno.
    int answer(long result) { return result < 0 ? -errno : static_cast<int>(result); }

// Returns from the enclosing callback when the hook is set and answers nonzero: a hook answering
// EIO makes the callback return -EIO.
#define CHECK(operation, path)                                                                                         \
    if (int injected_error = g_hooks.injected ? g_hooks.injected(operation, path) : 0)                                 \
        return -injected_error;

    int passthrough_getattr(char const* path, struct stat* status, fuse_file_info* file)
    {
        CHECK("getattr", path);
        // With an open file its descriptor is used; otherwise lstat, so a symlink reports itself
        // rather than its target.
        return answer(file ? ::fstat(static_cast<int>(file->fh), status) : ::lstat(real(path).c_str(), status));
    }

    int passthrough_readlink(char const* path, char* buffer, size_t size)
    {
        CHECK("readlink", path);
        // One byte is kept for the terminator, which readlink does not write; FUSE wants 0 here,
        // not the length.
        auto length = ::readlink(real(path).c_str(), buffer, size - 1);
        if (length < 0)
            return -errno;
        buffer[length] = '\0';
        return 0;
    }

    int passthrough_mkdir(char const* path, mode_t mode)
    {
        CHECK("mkdir", path);
        return answer(::mkdir(real(path).c_str(), mode));
    }

    int passthrough_unlink(char const* path)
    {
        CHECK("unlink", path);
        return answer(::unlink(real(path).c_str()));
    }

    int passthrough_rmdir(char const* path)
    {
        CHECK("rmdir", path);
        return answer(::rmdir(real(path).c_str()));
    }

    int passthrough_symlink(char const* target, char const* path)
    {
        CHECK("symlink", path);
        return answer(::symlink(target, real(path).c_str()));
    }

    int passthrough_rename(char const* from, char const* to, unsigned int flags)
    {
        // The hook sees the destination path; flags pass straight to renameat2.
        CHECK("rename", to);
        return answer(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
    }

    int passthrough_link(char const* from, char const* to)
    {
        CHECK("link", to);
        // As with rename, the hook sees the new name.
        return answer(::link(real(from).c_str(), real(to).c_str()));
    }

    int passthrough_chmod(char const* path, mode_t mode, fuse_file_info* file)
    {
        CHECK("chmod", path);
        return answer(file ? ::fchmod(static_cast<int>(file->fh), mode) : ::chmod(real(path).c_str(), mode));
    }

    int passthrough_chown(char const* path, uid_t user, gid_t group, fuse_file_info* file)
    {
        CHECK("chown", path);
        // lchown changes a symlink itself, matching lstat in getattr.
        return answer(
            file ? ::fchown(static_cast<int>(file->fh), user, group) : ::lchown(real(path).c_str(), user, group));
    }

    int passthrough_truncate(char const* path, off_t size, fuse_file_info* file)
    {
        CHECK("truncate", path);
        return answer(file ? ::ftruncate(static_cast<int>(file->fh), size) : ::truncate(real(path).c_str(), size));
    }

    int passthrough_utimens(char const* path, timespec const times[2], fuse_file_info* file)
    {
        CHECK("utimens", path);
        // AT_SYMLINK_NOFOLLOW sets a link's own times, not its target's.
        return answer(file ? ::futimens(static_cast<int>(file->fh), times)
                           : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
    }

    int passthrough_open(char const* path, fuse_file_info* file)
    {
        CHECK("open", path);
        // FUSE's open flags pass through unchanged; the descriptor goes into fh for read, write,
        // fsync and release, and direct_io sends each read and write to these callbacks.
        int fd = ::open(real(path).c_str(), file->flags);
        if (fd < 0)
            return -errno;
        file->fh = static_cast<uint64_t>(fd);
        file->direct_io = 1;
        return 0;
    }

    int passthrough_create(char const* path, mode_t mode, fuse_file_info* file)
    {
        CHECK("create", path);
        // O_CREAT is added to the caller's flags; the rest is as in open.
        int fd = ::open(real(path).c_str(), file->flags | O_CREAT, mode);
        if (fd < 0)
            return -errno;
        file->fh = static_cast<uint64_t>(fd);
        file->direct_io = 1;
        return 0;
    }

    int passthrough_read(char const* path, char* buffer, size_t size, off_t offset, fuse_file_info* file)
    {
        CHECK("read", path);
        // pread uses the given offset and no shared file position; the byte count, or minus errno,
        // is the answer.
        return answer(::pread(static_cast<int>(file->fh), buffer, size, offset));
    }

    int passthrough_write(char const* path, char const* buffer, size_t size, off_t offset, fuse_file_info* file)
    {
        CHECK("write", path);
        return answer(::pwrite(static_cast<int>(file->fh), buffer, size, offset));
    }

    int passthrough_statfs(char const* path, struct statvfs* status)
    {
        CHECK("statfs", path);
        return answer(::statvfs(real(path).c_str(), status));
    }

    // No CHECK here, so an injected error can never stop a descriptor from being closed.
    int passthrough_release(char const*, fuse_file_info* file) { return answer(::close(static_cast<int>(file->fh))); }

    int passthrough_fsync(char const* path, int data_only, fuse_file_info* file)
    {
        CHECK("fsync", path);
        int fd = static_cast<int>(file->fh);
        // data_only selects fdatasync instead of fsync.
        return answer(data_only ? ::fdatasync(fd) : ::fsync(fd));
    }

    int passthrough_readdir(
        char const* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
    {
        CHECK("readdir", path);
        // The offset is ignored and every entry is filled with offset 0, so the whole folder is
        // listed in one call, stopping early when fill reports the buffer full.
        DIR* folder = ::opendir(real(path).c_str());
        if (!folder)
            return -errno;
        while (auto* entry = ::readdir(folder)) {
            struct stat status { };
            status.st_ino = entry->d_ino;
            // Only the inode and file type come from the directory entry; DTTOIF turns d_type into
            // st_mode bits.
            status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
            if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
                break;
        }
        ::closedir(folder);
        return 0;
    }

    int passthrough_access(char const* path, int mask)
    {
        CHECK("access", path);
        return answer(::access(real(path).c_str(), mask));
    }

    void* passthrough_init(fuse_conn_info*, fuse_config* config)
    {
        // use_ino keeps the backing inode numbers that readdir and getattr report.
        config->use_ino = 1;
        // An unlinked open file is gone at once, never renamed to a hidden name
        // that listings would show.
        config->hard_remove = 1;
        // Zero timeouts and no kernel cache make the kernel ask these callbacks every time.
        config->entry_timeout = 0;
        config->attr_timeout = 0;
        config->negative_timeout = 0;
        config->kernel_cache = 0;
        return nullptr;
    }

    fuse_operations make_operations()
    {
        // Zero-initialised, so every operation not assigned here stays null.
        fuse_operations ops {};
        ops.getattr = passthrough_getattr;
        ops.readlink = passthrough_readlink;
        ops.mkdir = passthrough_mkdir;
        ops.unlink = passthrough_unlink;
        ops.rmdir = passthrough_rmdir;
        ops.symlink = passthrough_symlink;
        ops.rename = passthrough_rename;
        ops.link = passthrough_link;
        ops.chmod = passthrough_chmod;
        ops.chown = passthrough_chown;
        ops.truncate = passthrough_truncate;
        ops.open = passthrough_open;
        ops.read = passthrough_read;
        ops.write = passthrough_write;
        ops.statfs = passthrough_statfs;
        ops.release = passthrough_release;
        ops.fsync = passthrough_fsync;
        ops.setxattr = passthrough_setxattr;
        ops.getxattr = passthrough_getxattr;
        ops.listxattr = passthrough_listxattr;
        ops.removexattr = passthrough_removexattr;
        ops.readdir = passthrough_readdir;
        ops.init = passthrough_init;
        ops.access = passthrough_access;
        ops.create = passthrough_create;
        ops.utimens = passthrough_utimens;
        return ops;
    }

}

int passthrough_setxattr(char const* path, char const* name, char const* value, size_t size, int flags)
{
    CHECK("setxattr", path);
    return answer(::lsetxattr(real(path).c_str(), name, value, size, flags));
}

int passthrough_getxattr(char const* path, char const* name, char* value, size_t size)
{
    CHECK("getxattr", path);
    // With size 0, lgetxattr returns the value's length, which lets a caller size its buffer
    // before asking again.
    return answer(::lgetxattr(real(path).c_str(), name, value, size));
}

int passthrough_listxattr(char const* path, char* list, size_t size)
{
    CHECK("listxattr", path);
    // The l-variants here and above act on a symlink itself, not its target.
    return answer(::llistxattr(real(path).c_str(), list, size));
}

int passthrough_removexattr(char const* path, char const* name)
{
    CHECK("removexattr", path);
    return answer(::lremovexattr(real(path).c_str(), name));
}

// Replaces the hooks wholesale; a later call overwrites an earlier one.
void set_hooks(PassthroughHooks hooks) { g_hooks = std::move(hooks); }

// Builds a fresh table on each call.
fuse_operations operations() { return make_operations(); }
}
