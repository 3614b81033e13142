/*
 * Records a tree as a map from relative path to a one-line description that describe builds from
 * lstat, so links are reported with their target and never followed. Two snapshots of one tree
 * compare equal only when every entry kept its type, permission bits and content or target, and no
 * entry appeared or vanished.
 */
#include "support/tree_snapshot.h"

#include "support/temp_dir.h"

#include <functional>
#include <stdexcept>

#include <sys/stat.h>

namespace test_support {

namespace {

    namespace fs = std::filesystem;

    std::string describe(fs::path const& path)
    {
        struct stat status { };
        if (::lstat(path.c_str(), &status) != 0)
            throw std::runtime_error("lstat failed: " + path.string());
        // Only the permission, setuid, setgid and sticky bits are kept, written in decimal: 0644
        // appears as 420.
        auto mode = std::to_string(status.st_mode & 07777);
        if (S_ISLNK(status.st_mode))
            return "link " + fs::read_symlink(path).string();
        if (S_ISDIR(status.st_mode))
            return "folder " + mode;
        if (S_ISREG(status.st_mode)) {
            // Long contents are summarised so a failing comparison stays readable.
            auto content = read_file(path);
            // A 100-byte file, for example, becomes "file 420 100 bytes, hash …" with the hash of
            // its content.
            if (content.size() > 64)
                content = std::to_string(content.size()) + " bytes, hash "
                    + std::to_string(std::hash<std::string> {}(content));
            return "file " + mode + " " + content;
        }
        return "other " + mode;
    }

}

std::map<std::string, std::string> snapshot(fs::path const& root)
{
    std::map<std::string, std::string> entries;
    entries[""] = describe(root);
    // symlink_status keeps a root that is a link to a folder from being walked; it gets only its
    // own entry.
    if (fs::is_directory(fs::symlink_status(root))) {
        for (auto const& entry : fs::recursive_directory_iterator(root))
            entries[entry.path().lexically_relative(root).string()] = describe(entry.path());
    }
    return entries;
}

}
