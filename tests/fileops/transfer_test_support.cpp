/*
 * Implements the shared helpers of the transfer tests. `show_message` flattens a message into one
 * comparable string and `resolver` hands it out as the resolver. `names_in` and
 * `has_private_folder` look at a single folder level. `TmpfsMount` owns a tmpfs mount and detaches
 * it on destruction. `set_immutable` toggles the inode flag through ioctl, and `write_file`
 * creates parent folders and then applies the requested mode.
 */
#include "transfer_test_support.h"

#include <algorithm>
#include <fstream>
#include <utility>
#include <variant>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace transfer_test {

namespace fs = std::filesystem;

std::string show_message(files::fileops::Message const& message)
{
    // Example: id "x" with arguments name="item" and count=2 gives "x(name=item, count=2)"; no
    // arguments give "x()".
    std::string text = message.id + "(";
    for (std::size_t i = 0; i < message.arguments.size(); ++i) {
        auto const& argument = message.arguments[i];
        // The separator goes only before the second and later arguments.
        text += (i ? ", " : "") + argument.name + "=";
        // Any value that is not a string is read as an int64.
        if (auto const* value = std::get_if<std::string>(&argument.value))
            text += *value;
        else
            text += std::to_string(std::get<std::int64_t>(argument.value));
    }
    return text + ")";
}

files::fileops::MessageResolver resolver() { return show_message; }

std::vector<std::string> names_in(fs::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified and skips "." and ".."; sorting makes comparisons
    // with fixed vectors stable.
    std::sort(names.begin(), names.end());
    return names;
}

bool has_private_folder(fs::path const& folder)
{
    auto names = names_in(folder);
    // Quarantined sources and their ".owner" records start with the same prefix, so they count as
    // private folders here too.
    return std::any_of(
        names.begin(), names.end(), [](auto const& name) { return name.starts_with(".kesu-transfer-"); });
}

std::optional<TmpfsMount> TmpfsMount::create(fs::path const& mount_point, std::string const& size)
{
    fs::create_directories(mount_point);
    // The tmpfs root gets mode 0755 whatever the mount point had before.
    auto options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::nullopt;
    return TmpfsMount(mount_point);
}

// The moved-from object is left with an empty path, so its destructor unmounts nothing; move
// assignment is deleted.
TmpfsMount::TmpfsMount(TmpfsMount&& other) noexcept
    : m_path(std::exchange(other.m_path, {}))
{
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH unmounts lazily, so the unmount goes ahead even while files on the tmpfs are
    // still open.
    if (!m_path.empty())
        ::umount2(m_path.c_str(), MNT_DETACH);
}

bool set_immutable(fs::path const& path, bool immutable)
{
    // O_NONBLOCK keeps the open from blocking on special files; O_RDONLY also opens directories.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; every other inode flag is written back as it was read.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

void write_file(fs::path const& path, std::string const& content, unsigned mode)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before the mode is
    // applied.
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, static_cast<fs::perms>(mode));
}

}
