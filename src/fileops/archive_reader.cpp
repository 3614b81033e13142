#include "fileops/archive_reader.h"

#include "fileops/archive.h"
#include "fileops/archive_names.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <zlib.h>

namespace files::fileops::archive_detail {

namespace {

    constexpr std::size_t read_block_size = 1 << 20;

    base::Result<void> write_all_at(
        int fd, char const* data, std::size_t size, std::uint64_t offset, std::string const& name)
    {
        while (size > 0) {
            ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return base::fail_errno(errno, name);
            }
            data += written;
            size -= static_cast<std::size_t>(written);
            offset += static_cast<std::uint64_t>(written);
        }
        return {};
    }

    EntryKind kind_of(struct archive_entry* entry, ArchiveFormat format)
    {
        auto type = archive_entry_filetype(entry);
        if (type == AE_IFDIR)
            return EntryKind::Folder;
        // A ZIP entry holds data whatever its stored mode says; a TAR entry of
        // another type (a device, a FIFO) has none to write.
        if (format == ArchiveFormat::Zip || type == AE_IFREG)
            return EntryKind::File;
        return EntryKind::Other;
    }

    bool is_skipped_link(struct archive_entry* entry, ArchiveFormat format)
    {
        if (archive_entry_filetype(entry) == AE_IFLNK)
            return true;
        return format != ArchiveFormat::Zip && archive_entry_hardlink(entry) != nullptr;
    }

    // "./" and the like: the folder the archive was made from, which is the
    // extraction folder itself. Only "." components, at least one of them.
    bool names_the_archive_root(std::string_view stored)
    {
        if (stored.empty() || stored.starts_with('/'))
            return false;
        bool dot = false;
        while (!stored.empty()) {
            auto slash = stored.find('/');
            auto component = stored.substr(0, slash);
            stored = slash == std::string_view::npos ? std::string_view {} : stored.substr(slash + 1);
            if (component == ".")
                dot = true;
            else if (!component.empty())
                return false;
        }
        return dot;
    }

    // The stored name in the process's character set, or as UTF-8 when it
    // cannot be converted to that; nothing when neither form exists.
    char const* stored_name(struct archive_entry* entry)
    {
        if (char const* name = archive_entry_pathname(entry))
            return name;
        return archive_entry_pathname_utf8(entry);
    }

    constexpr std::size_t gzip_block_size = 256 * 1024;

    // The library converts names between the archive's character set and the
    // thread's. File names here are UTF-8 whatever locale the process was
    // started in (LC_ALL=C included), so the reader works in a UTF-8
    // character type while it runs and gives the thread its own back after.
    class Utf8CharacterType {
    public:
        Utf8CharacterType()
        {
            static locale_t const utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t {});
            if (utf8)
                m_previous = ::uselocale(utf8);
        }
        ~Utf8CharacterType()
        {
            if (m_previous)
                ::uselocale(m_previous);
        }
        Utf8CharacterType(Utf8CharacterType const&) = delete;
        Utf8CharacterType& operator=(Utf8CharacterType const&) = delete;

    private:
        locale_t m_previous {};
    };

}

// Inflates a gzip file for the TAR reader with zlib's own gzip framing, which
// checks every member's CRC-32 and length trailer.
class ArchiveReader::GzipSource {
public:
    explicit GzipSource(int fd)
        : m_fd(fd)
        , m_input(gzip_block_size)
        , m_output(gzip_block_size)
    {
        // 16 + 15: a gzip header and trailer around a full-window stream.
        m_ready = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK;
        if (!m_ready)
            m_failure = "gzip decompression failed";
    }
    ~GzipSource()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    GzipSource(GzipSource const&) = delete;
    GzipSource& operator=(GzipSource const&) = delete;

    // The next piece of inflated data: its size, 0 at the end, -1 on failure.
    la_ssize_t read(void const** buffer)
    {
        if (!m_failure.empty())
            return -1;
        if (m_finished)
            return 0;
        m_stream.next_out = m_output.data();
        m_stream.avail_out = static_cast<uInt>(m_output.size());
        while (m_stream.avail_out == m_output.size() && !m_finished) {
            if (m_stream.avail_in == 0 && !fill())
                return m_failure.empty() ? fail("truncated TAR entry") : -1;
            int status = inflate(&m_stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                if (!next_member())
                    m_finished = true;
                continue;
            }
            if (status == Z_DATA_ERROR && m_stream.msg
                && (std::strcmp(m_stream.msg, "incorrect data check") == 0
                    || std::strcmp(m_stream.msg, "incorrect length check") == 0))
                return fail("corrupt gzip data: the checksum does not match");
            if (status != Z_OK && status != Z_BUF_ERROR)
                return fail("gzip decompression failed");
        }
        *buffer = m_output.data();
        return static_cast<la_ssize_t>(m_output.size() - m_stream.avail_out);
    }

    std::string const& failure() const { return m_failure; }
    bool finished() const { return m_finished; }

private:
    la_ssize_t fail(std::string text)
    {
        m_failure = std::move(text);
        return -1;
    }

    // More compressed input; false at the end of the file or on a read error.
    bool fill()
    {
        while (true) {
            ssize_t got = ::read(m_fd, m_input.data(), m_input.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                m_failure = std::strerror(errno);
                return false;
            }
            if (got == 0)
                return false;
            m_stream.next_in = m_input.data();
            m_stream.avail_in = static_cast<uInt>(got);
            return true;
        }
    }

    // After one member's trailer: whether another member follows. Anything
    // else after the last member (padding zeros) is ignored, as gzip does.
    bool next_member()
    {
        if (m_stream.avail_in == 0 && !fill())
            return false;
        if (m_stream.next_in[0] != 0x1f)
            return false;
        return inflateReset(&m_stream) == Z_OK;
    }

    int m_fd;
    z_stream m_stream {};
    std::vector<Bytef> m_input;
    std::vector<Bytef> m_output;
    bool m_ready { false };
    bool m_finished { false };
    std::string m_failure;
};

namespace {

    la_ssize_t read_gzip(struct archive* handle, void* source, void const** buffer)
    {
        auto* gzip = static_cast<ArchiveReader::GzipSource*>(source);
        la_ssize_t size = gzip->read(buffer);
        if (size < 0)
            archive_set_error(handle, EINVAL, "%s", gzip->failure().c_str());
        return size;
    }

}

ArchiveFormat archive_format_for(std::filesystem::path const& archive_path)
{
    std::string name = archive_path.filename().string();
    auto extension = name_extension(name);
    if (extension && equals_ignoring_ascii_case(*extension, "zip"))
        return ArchiveFormat::Zip;
    if (extension && (equals_ignoring_ascii_case(*extension, "gz") || equals_ignoring_ascii_case(*extension, "tgz")))
        return ArchiveFormat::GzipTar;
    return ArchiveFormat::Tar;
}

ArchiveReader::ArchiveReader(struct archive* handle, ArchiveFormat format)
    : m_archive(handle)
    , m_format(format)
{
}

base::Result<std::unique_ptr<ArchiveReader>> ArchiveReader::open(std::filesystem::path const& archive_path)
{
    Utf8CharacterType character_type;
    struct archive* handle = archive_read_new();
    if (!handle)
        return base::fail_errno(ENOMEM);
    auto format = archive_format_for(archive_path);
    std::unique_ptr<ArchiveReader> reader(new ArchiveReader(handle, format));
    switch (format) {
    case ArchiveFormat::Zip:
        archive_read_support_format_zip_seekable(handle);
        break;
    case ArchiveFormat::GzipTar:
        // Inflated here rather than by the library, which skips the trailer.
        archive_read_support_format_tar(handle);
        break;
    case ArchiveFormat::Tar:
        archive_read_support_format_tar(handle);
        break;
    }
    // Opened here so that a missing or unreadable file fails with its errno.
    reader->m_fd = ::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader->m_fd < 0)
        return base::fail_errno(errno, archive_path.string());
    if (format == ArchiveFormat::GzipTar) {
        reader->m_gzip = std::make_unique<GzipSource>(reader->m_fd);
        if (archive_read_open(handle, reader->m_gzip.get(), nullptr, read_gzip, nullptr) != ARCHIVE_OK)
            return std::unexpected(reader->library_error());
        return reader;
    }
    if (archive_read_open_fd(handle, reader->m_fd, read_block_size) != ARCHIVE_OK)
        return std::unexpected(reader->library_error());
    return reader;
}

ArchiveReader::~ArchiveReader()
{
    archive_read_free(m_archive);
    if (m_fd >= 0)
        ::close(m_fd);
}

base::Error ArchiveReader::library_error() const
{
    if (m_gzip && !m_gzip->failure().empty())
        return base::Error::from_text(m_gzip->failure());
    char const* text = archive_error_string(m_archive);
    // The TAR reader's own word for data that ends too soon.
    if (m_format != ArchiveFormat::Zip && text && std::string_view(text).starts_with("Truncated tar archive"))
        return base::Error::from_text("truncated TAR entry");
    if (text && *text)
        return base::Error::from_text(text);
    int code = archive_errno(m_archive);
    return code > 0 ? base::Error::from_errno(code) : base::Error::from_text("the archive could not be read");
}

base::Result<void> ArchiveReader::count(std::uint64_t declared_size)
{
    if (m_counted >= max_archive_entries)
        return base::fail("archive has too many entries");
    std::uint64_t total = 0;
    if (__builtin_add_overflow(m_declared_total, declared_size, &total))
        return base::fail("archive size overflow");
    if (total > max_archive_expanded_size)
        return base::fail("archive expands beyond the safety limit");
    m_declared_total = total;
    ++m_counted;
    return {};
}

base::Result<std::optional<ReadEntry>> ArchiveReader::next()
{
    Utf8CharacterType character_type;
    while (true) {
        struct archive_entry* entry = nullptr;
        int status = archive_read_next_header(m_archive, &entry);
        if (status == ARCHIVE_EOF) {
            TRY_VOID(finish_stream());
            return std::optional<ReadEntry> {};
        }
        if (status < ARCHIVE_WARN)
            return std::unexpected(library_error());
        if (is_skipped_link(entry, m_format))
            continue;
        char const* stored = stored_name(entry);
        // A name the library could not decode must not pass for an empty one.
        if (!stored)
            return base::fail("archive entry name cannot be decoded");
        if (names_the_archive_root(stored))
            continue;
        la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        TRY_VOID(count(size > 0 ? static_cast<std::uint64_t>(size) : 0));
        ReadEntry result;
        result.components = TRY(sanitise_entry_path(stored));
        result.relative_path = join_components(result.components);
        result.declared_size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        result.kind = kind_of(entry, m_format);
        result.sparse = m_format != ArchiveFormat::Zip && archive_entry_sparse_count(entry) > 0;
        return std::optional<ReadEntry> { std::move(result) };
    }
}

base::Result<void> ArchiveReader::copy_data(int fd, ReadEntry const& entry)
{
    Utf8CharacterType character_type;
    bool zip = m_format == ArchiveFormat::Zip;
    std::uint64_t end = 0;
    std::uint64_t written_end = 0;
    while (true) {
        void const* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        int status = archive_read_data_block(m_archive, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return std::unexpected(library_error());
        // A warning while reading data is a checksum or size mismatch: the
        // bytes are damaged and must not pass for the entry. Data that ends
        // before its declared size is reported as such.
        if (status == ARCHIVE_WARN) {
            auto reached = std::max(end, offset >= 0 ? static_cast<std::uint64_t>(offset) + size : end);
            if (reached < entry.declared_size)
                return base::fail(zip ? "truncated ZIP entry" : "truncated TAR entry");
            return base::fail((zip ? "corrupt ZIP entry: " : "corrupt TAR entry: ") + entry.relative_path);
        }
        if (offset < 0)
            return base::fail(zip ? "ZIP entry has a negative data offset" : "TAR entry has a negative data offset");
        auto block_start = static_cast<std::uint64_t>(offset);
        // A lying header must never make us write past what was declared and
        // counted against the archive's size limit.
        if (size > entry.declared_size || block_start > entry.declared_size - size)
            return base::fail(
                zip ? "ZIP entry is larger than its declared size" : "TAR entry is larger than its declared size");
        TRY_VOID(write_all_at(fd, static_cast<char const*>(block), size, block_start, entry.relative_path));
        end = std::max(end, block_start + size);
        if (size > 0)
            written_end = std::max(written_end, block_start + size);
    }
    // A cut-off TAR stream is reported by the library; a sparse entry may
    // legitimately end in a hole that no block covers.
    if (entry.sparse && end < entry.declared_size)
        end = entry.declared_size;
    if (end != entry.declared_size)
        return base::fail(zip ? "truncated ZIP entry" : "truncated TAR entry");
    if (written_end < end && ::ftruncate(fd, static_cast<off_t>(end)) != 0)
        return base::fail_errno(errno, entry.relative_path);
    return {};
}

base::Result<void> ArchiveReader::finish_stream()
{
    if (!m_gzip)
        return {};
    void const* ignored = nullptr;
    la_ssize_t size = 0;
    while ((size = m_gzip->read(&ignored)) > 0) { }
    if (size < 0)
        return base::fail(m_gzip->failure());
    return {};
}

}
