/*
 * Maintains a trash folder's directorysizes file. update_directory_sizes keeps the lines still
 * matching a trashed item other than `name`, appends the new line, and replaces the file in one
 * rename; tree_size supplies the sizes.
 */
#include "services/trash/detail/directory_sizes.h"

#include "services/trash/trash_info.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace services::trash::detail {

namespace fs = std::filesystem;

namespace {

    struct SizeLine {
        std::string size;
        std::string mtime;
        std::string encoded_name;
    };

    std::vector<SizeLine> read_lines(fs::path const& file)
    {
        std::vector<SizeLine> lines;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            SizeLine entry;
            // Lines with fewer than three whitespace-separated fields are dropped, and extra
            // fields are ignored. A missing file yields no lines.
            if (fields >> entry.size >> entry.mtime >> entry.encoded_name)
                lines.push_back(std::move(entry));
        }
        return lines;
    }

    bool still_trashed(fs::path const& trash_folder, SizeLine const& entry)
    {
        auto name = percent_decode(entry.encoded_name);
        struct stat info { };
        // This uses lstat, so a trashed link still counts even when its target is gone.
        return name && ::lstat((trash_folder / "files" / *name).c_str(), &info) == 0;
    }

    std::string info_mtime(fs::path const& trash_folder, std::string const& name)
    {
        struct stat info { };
        if (::stat((trash_folder / "info" / (name + ".trashinfo")).c_str(), &info) != 0)
            return "0";
        return std::to_string(info.st_mtim.tv_sec);
    }

    base::Result<void> write_atomically(fs::path const& file, std::string const& text)
    {
        // The temporary file sits beside the target, so the rename stays on one file system and
        // replaces the file in a single step.
        std::string temporary = file.string() + ".XXXXXX";
        int fd = ::mkstemp(temporary.data());
        if (fd < 0)
            return base::fail_errno(errno, file.string());
        std::size_t written = 0;
        while (written < text.size()) {
            auto count = ::write(fd, text.data() + written, text.size() - written);
            if (count < 0) {
                int code = errno;
                ::close(fd);
                ::unlink(temporary.c_str());
                return base::fail_errno(code, file.string());
            }
            written += static_cast<std::size_t>(count);
        }
        // The fsync comes before the rename, so the name never points at unwritten data. errno is
        // saved before unlink can change it.
        if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
            int code = errno;
            ::unlink(temporary.c_str());
            return base::fail_errno(code, file.string());
        }
        return {};
    }

}

std::uintmax_t tree_size(fs::path const& folder)
{
    // What the folder takes on disk, as `du -B1` counts it: the blocks of the
    // folder and of everything below, links not followed, and a file with
    // several names counted once.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::uintmax_t total = 0;
    auto add = [&](fs::path const& path) {
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0)
            return;
        // Directories stay out of the set because their link count is always above one. A file
        // with three names adds its blocks only on the first.
        if (info.st_nlink > 1 && !S_ISDIR(info.st_mode) && !seen.emplace(info.st_dev, info.st_ino).second)
            return;
        // st_blocks counts 512-byte units: 8 blocks make 4096 bytes.
        total += static_cast<std::uintmax_t>(info.st_blocks) * 512;
    };
    add(folder);
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        add(it->path());
    return total;
}

base::Result<void> update_directory_sizes(
    fs::path const& trash_folder, std::string const& name, std::optional<std::uintmax_t> size)
{
    auto file = trash_folder / "directorysizes";
    auto encoded = percent_encode(name);
    std::string text;
    for (auto const& entry : read_lines(file)) {
        // The old line for `name` is dropped first, which keeps one line per name; the new line
        // goes at the end.
        if (entry.encoded_name == encoded || !still_trashed(trash_folder, entry))
            continue;
        text += entry.size + " " + entry.mtime + " " + entry.encoded_name + "\n";
    }
    if (size)
        text += std::to_string(*size) + " " + info_mtime(trash_folder, name) + " " + encoded + "\n";
    return write_atomically(file, text);
}

}
