/*
 * Writes and reads the small text record that ties a transfer's private files to the process that
 * made them, and tells whether that process still runs. The writer builds header, pid, start time,
 * boot id, hex-encoded source and optional published path lines, closes with the end line, and
 * creates the file exclusively. The reader accepts only a regular file of this user that group and
 * others cannot write, and only if the end line is reached, so a half-written record reads as
 * none. owner_alive compares the boot id and the pid's start time, so a reused pid does not pass
 * for the owner.
 */
#include "fileops/transfer_owner.h"

#include "base/hex.h"
#include "fileops/detail/transfer_fd.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::fileops {

namespace {

    namespace fs = std::filesystem;

    constexpr std::string_view record_header = "kesu-transfer-owner 1";
    constexpr std::string_view record_end = "end";
    // Records are a few lines; anything longer is not one of ours.
    constexpr std::size_t max_record_bytes = 64 * 1024;

    std::string read_small_file(fs::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (!in)
            return text;
        // One byte past the limit is read, so an oversized file comes back longer than
        // max_record_bytes and the reader can reject it; a missing or unreadable file gives an
        // empty string.
        text.resize(max_record_bytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        return text;
    }

    // Field 22 of /proc/<pid>/stat: the start time in clock ticks after boot.
    // The command name before it may hold spaces and parentheses, so fields
    // are counted from the last closing parenthesis.
    std::optional<std::uint64_t> process_start_time(std::string const& pid)
    {
        auto text = read_small_file("/proc/" + pid + "/stat");
        auto close = text.rfind(')');
        if (close == std::string::npos)
            return std::nullopt;
        // The first token after the last ')' is field 3, so the loop over 3..22 leaves field 22 in
        // `field`; for "1234 (a b) S 1 ..." the first token read is "S".
        std::istringstream fields(text.substr(close + 1));
        std::string field;
        for (int index = 3; index <= 22; ++index) {
            if (!(fields >> field))
                return std::nullopt;
        }
        std::uint64_t value = 0;
        // The whole token must be digits; trailing text makes the start time unknown.
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error != std::errc {} || end != field.data() + field.size())
            return std::nullopt;
        return value;
    }

    std::string boot_id()
    {
        auto text = read_small_file("/proc/sys/kernel/random/boot_id");
        // Drops the trailing newline so the id compares equal to the one stored in a record.
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    std::string path_hex(fs::path const& path)
    {
        // Hex keeps any byte of the path, newlines included, from breaking the line-based record.
        auto const& bytes = path.native();
        return base::hex_text(
            std::span<std::uint8_t const>(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()));
    }

    std::optional<fs::path> path_from_hex(std::string_view hex)
    {
        if (hex.size() % 2 != 0)
            return std::nullopt;
        std::string bytes;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            int high = base::hex_value(hex[i]);
            int low = base::hex_value(hex[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<char>(high * 16 + low));
        }
        // An empty name, or one holding a NUL byte, cannot name a file and so is refused.
        if (bytes.empty() || bytes.find('\0') != std::string::npos)
            return std::nullopt;
        return fs::path(bytes);
    }

    template<typename T> bool parse_number(std::string_view text, T& value)
    {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc {} && end == text.data() + text.size();
    }

}

base::Result<void> write_transfer_record(
    fs::path const& record, fs::path const& source, std::optional<fs::path> const& published)
{
    auto pid = std::to_string(::getpid());
    // The start time pairs with the pid so a later process given the same pid is not taken for the
    // owner.
    auto start = process_start_time(pid);
    if (!start)
        return base::fail("cannot read this process's start time");
    std::string text = std::string(record_header) + "\npid " + pid + "\nstart " + std::to_string(*start) + "\nboot "
        + boot_id() + "\nsource " + path_hex(source) + "\n";
    if (published)
        text += "published " + path_hex(*published) + "\n";
    text += std::string(record_end) + "\n";
    // O_EXCL fails if the record already exists, and O_NOFOLLOW refuses a symbolic link in its
    // place.
    detail::UniqueFd fd(::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return base::fail_last_errno();
    std::string_view rest = text;
    // Repeats until every byte is written, resuming after short writes and EINTR.
    while (!rest.empty()) {
        auto written = ::write(fd.get(), rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return base::fail_last_errno();
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (fd.close() != 0)
        return base::fail_last_errno();
    return {};
}

std::optional<TransferRecord> read_transfer_record(fs::path const& path)
{
    // Only a file of our own that nobody else may write can be one of ours.
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 022) != 0)
        return std::nullopt;
    auto text = read_small_file(path);
    // Longer than the limit means the file was cut off while reading, so it is not a record.
    if (text.size() > max_record_bytes)
        return std::nullopt;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != record_header)
        return std::nullopt;
    TransferRecord record;
    bool has_pid = false;
    bool has_start = false;
    bool complete = false;
    while (std::getline(lines, line)) {
        if (line == record_end) {
            complete = true;
            break;
        }
        auto space = line.find(' ');
        auto key = std::string_view(line).substr(0, space);
        auto value = space == std::string::npos ? std::string_view {} : std::string_view(line).substr(space + 1);
        // A later line with the same key overrides an earlier one; unknown keys are ignored, and a
        // pid must be positive.
        if (key == "pid")
            has_pid = parse_number(value, record.pid) && record.pid > 0;
        else if (key == "start")
            has_start = parse_number(value, record.start_time);
        else if (key == "boot")
            record.boot_id = value;
        else if (key == "source")
            record.source = path_from_hex(value).value_or(fs::path {});
        else if (key == "published")
            record.published = path_from_hex(value);
    }
    if (!complete || !has_pid || !has_start || record.source.empty())
        return std::nullopt;
    return record;
}

bool owner_alive(TransferRecord const& record)
{
    auto current_boot = boot_id();
    // A different boot means the owner is gone; when either id is unknown this test is skipped.
    if (!record.boot_id.empty() && !current_boot.empty() && record.boot_id != current_boot)
        return false;
    // Without a readable /proc nothing can be told, so the owner counts as alive.
    if (::access("/proc/self/stat", R_OK) != 0)
        return true;
    auto start = process_start_time(std::to_string(record.pid));
    // A vanished pid or one with another start time means the owner is gone.
    return start && *start == record.start_time;
}

}
