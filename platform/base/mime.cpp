/*
 * Guesses a MIME type from a file name by its last extension alone: the extension is lowered to
 * ASCII lower case on the stack and found by binary search in a table of extension and type pairs
 * kept in byte order. Each row holds one extension without dots, so a compound ending such as
 * ".tar.gz" is looked up by its last part only. Every miss answers the shared octet-stream
 * constant. Each answer views either a table literal or that constant, both with static storage,
 * so it stays valid after the name it came from is gone.
 */
#include "base/mime.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace base {

namespace {

    using MimePair = std::pair<std::string_view, std::string_view>;

    // Sorted by extension so a lookup is a binary search.
    constexpr auto mime_table = std::to_array<MimePair>({
        { "3gp", "video/3gpp" },
        { "7z", "application/x-7z-compressed" },
        { "aac", "audio/aac" },
        { "abw", "application/x-abiword" },
        { "aiff", "audio/x-aiff" },
        { "avi", "video/x-msvideo" },
        { "avif", "image/avif" },
        { "azw", "application/vnd.amazon.ebook" },
        { "azw3", "application/vnd.amazon.mobi8-ebook" },
        { "bash", "application/x-sh" },
        { "bmp", "image/bmp" },
        { "bz2", "application/x-bzip2" },
        { "c", "text/x-c" },
        { "cab", "application/vnd.ms-cab-compressed" },
        { "cbr", "application/vnd.comicbook-rar" },
        { "cbz", "application/vnd.comicbook+zip" },
        { "cc", "text/x-c++src" },
        { "cfg", "text/plain" },
        { "cmake", "text/x-cmake" },
        { "conf", "text/plain" },
        { "cpp", "text/x-c++src" },
        { "cs", "text/x-csharp" },
        { "css", "text/css" },
        { "csv", "text/csv" },
        { "cxx", "text/x-c++src" },
        { "deb", "application/vnd.debian.binary-package" },
        { "djvu", "image/vnd.djvu" },
        { "dmg", "application/x-apple-diskimage" },
        { "doc", "application/msword" },
        { "docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
        { "dot", "application/msword-template" },
        { "dotx", "application/vnd.openxmlformats-officedocument.wordprocessingml.template" },
        { "epub", "application/epub+zip" },
        { "fb2", "application/x-fictionbook+xml" },
        { "flac", "audio/flac" },
        { "gif", "image/gif" },
        { "go", "text/x-go" },
        { "gz", "application/gzip" },
        { "h", "text/x-c" },
        { "heic", "image/heic" },
        { "heif", "image/heif" },
        { "hh", "text/x-c++hdr" },
        { "hpp", "text/x-c++hdr" },
        { "htm", "text/html" },
        { "html", "text/html" },
        { "ico", "image/vnd.microsoft.icon" },
        { "ics", "text/calendar" },
        { "img", "application/x-raw-disk-image" },
        { "ini", "text/plain" },
        { "iso", "application/x-cd-image" },
        { "java", "text/x-java" },
        { "jpeg", "image/jpeg" },
        { "jpg", "image/jpeg" },
        { "js", "text/javascript" },
        { "json", "application/json" },
        { "jsx", "text/jsx" },
        { "jxl", "image/jxl" },
        { "key", "application/vnd.apple.keynote" },
        { "kt", "text/x-kotlin" },
        { "log", "text/x-log" },
        { "lua", "text/x-lua" },
        { "lz", "application/x-lzip" },
        { "lzma", "application/x-lzma" },
        { "m4a", "audio/mp4" },
        { "m4v", "video/x-m4v" },
        { "md", "text/markdown" },
        { "mid", "audio/midi" },
        { "midi", "audio/midi" },
        { "mjs", "text/javascript" },
        { "mk", "text/x-makefile" },
        { "mkv", "video/x-matroska" },
        { "mobi", "application/x-mobipocket-ebook" },
        { "mov", "video/quicktime" },
        { "mp3", "audio/mpeg" },
        { "mp4", "video/mp4" },
        { "mpeg", "video/mpeg" },
        { "mpg", "video/mpeg" },
        { "numbers", "application/vnd.apple.numbers" },
        { "odp", "application/vnd.oasis.opendocument.presentation" },
        { "ods", "application/vnd.oasis.opendocument.spreadsheet" },
        { "odt", "application/vnd.oasis.opendocument.text" },
        { "oga", "audio/ogg" },
        { "ogg", "audio/ogg" },
        { "ogv", "video/ogg" },
        { "opus", "audio/opus" },
        { "otf", "font/otf" },
        { "otp", "application/vnd.oasis.opendocument.presentation-template" },
        { "ots", "application/vnd.oasis.opendocument.spreadsheet-template" },
        { "ott", "application/vnd.oasis.opendocument.text-template" },
        { "pages", "application/vnd.apple.pages" },
        { "pcf", "application/x-font-pcf" },
        { "pdf", "application/pdf" },
        { "pfb", "application/x-font-type1" },
        { "php", "application/x-php" },
        { "pl", "application/x-perl" },
        { "png", "image/png" },
        { "pps", "application/vnd.ms-powerpoint" },
        { "ppsx", "application/vnd.openxmlformats-officedocument.presentationml.slideshow" },
        { "ppt", "application/vnd.ms-powerpoint" },
        { "pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation" },
        { "py", "text/x-python" },
        { "qcow2", "application/x-qemu-disk" },
        { "rar", "application/vnd.rar" },
        { "rb", "application/x-ruby" },
        { "rpm", "application/x-rpm" },
        { "rs", "text/x-rust" },
        { "rst", "text/x-rst" },
        { "rtf", "application/rtf" },
        { "scala", "text/x-scala" },
        { "scss", "text/x-scss" },
        { "sh", "application/x-sh" },
        { "sql", "application/sql" },
        { "svg", "image/svg+xml" },
        { "swift", "text/x-swift" },
        { "tar", "application/x-tar" },
        { "tbz2", "application/x-bzip2-compressed-tar" },
        { "tgz", "application/gzip" },
        { "tif", "image/tiff" },
        { "tiff", "image/tiff" },
        { "toml", "application/toml" },
        { "ts", "text/x-typescript" },
        { "tsv", "text/tab-separated-values" },
        { "tsx", "text/x-typescript" },
        { "ttc", "font/collection" },
        { "ttf", "font/ttf" },
        { "txt", "text/plain" },
        { "txz", "application/x-xz-compressed-tar" },
        { "vdi", "application/x-virtualbox-vdi" },
        { "vhd", "application/x-virtualbox-vhd" },
        { "vhdx", "application/x-virtualbox-vhdx" },
        { "vmdk", "application/x-virtualbox-vmdk" },
        { "wasm", "application/wasm" },
        { "wav", "audio/wav" },
        { "weba", "audio/webm" },
        { "webm", "video/webm" },
        { "webp", "image/webp" },
        { "wma", "audio/x-ms-wma" },
        { "wmv", "video/x-ms-wmv" },
        { "woff", "font/woff" },
        { "woff2", "font/woff2" },
        { "xls", "application/vnd.ms-excel" },
        { "xlsm", "application/vnd.ms-excel.sheet.macroEnabled.12" },
        { "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
        { "xml", "application/xml" },
        { "xz", "application/x-xz" },
        { "yaml", "application/yaml" },
        { "yml", "application/yaml" },
        { "zip", "application/zip" },
        { "zsh", "application/x-sh" },
        { "zst", "application/zstd" },
    });

    // Checks the ordering at compile time, so a row added out of place stops the build instead of
    // making lower_bound quietly miss rows. The order is plain byte order of string_view, so "azw"
    // comes before "azw3", and "m4a" before "md" because digits sort before letters.
    static_assert(std::is_sorted(
        mime_table.begin(), mime_table.end(), [](MimePair const& a, MimePair const& b) { return a.first < b.first; }));

    // Longer extensions are not in the table; the bound keeps the lowered copy on
    // the stack.
    constexpr std::size_t max_extension_length = 8;

}

// Worked case: for "Photo.JPG" the last dot is at index 5, the extension "JPG" becomes "jpg", and
// the binary search lands on the "jpg" row, giving image/jpeg.
std::string_view mime_for_name(std::string_view file_name)
{
    // The last dot wins, so "archive.tar.gz" is looked up as "gz" and answers application/gzip
    // rather than a tar type.
    auto const dot = file_name.rfind('.');
    // No dot means no extension; a dot only at index 0 marks a hidden name such as ".profile",
    // which has none either.
    if (dot == std::string_view::npos || dot == 0)
        return octet_stream_mime;
    auto const extension = file_name.substr(dot + 1);
    // A trailing dot ("notes.") leaves an empty extension, and one longer than the buffer could
    // not be copied into it below; both answer octet-stream before any copying.
    if (extension.empty() || extension.size() > max_extension_length)
        return octet_stream_mime;
    // Only the first extension.size() bytes are read back through the key, so the zeroed padding
    // never takes part in a comparison.
    std::array<char, max_extension_length> lowered {};
    // Only ASCII A to Z are lowered; every other byte, including those of multi-byte UTF-8
    // sequences, passes through unchanged, and no locale is consulted.
    std::transform(extension.begin(), extension.end(), lowered.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // The key views this stack buffer, so it lives only for this call; just the table's own value
    // is returned.
    std::string_view const key(lowered.data(), extension.size());
    // lower_bound gives the first row whose extension is not less than the key: the "jpg" row for
    // "jpg", but the "js" row for an unknown "jpx", the next greater one.
    auto const it = std::lower_bound(mime_table.begin(), mime_table.end(), key,
        [](MimePair const& pair, std::string_view wanted) { return pair.first < wanted; });
    // A found row must also equal the key, so a near miss ("js" for "jpx") or running past the end
    // ("zzz") falls back.
    if (it == mime_table.end() || it->first != key)
        return octet_stream_mime;
    return it->second;
}

}
