/*
 * Finds a file type's human description in the shared MIME database. mime_type_description checks
 * that the name is well formed, then tries each folder in turn for <name>.xml whose mime-type
 * element names that same type. From that file it takes the comment in the first requested
 * language, else the untranslated one. Only when no folder describes the name directly does it
 * look the name up in each folder's aliases file and describe the canonical name instead. Every
 * file goes through read_small_file, and the caller supplies the folder and language lists built
 * by shared_mime_folders and mime_comment_languages.
 */
#include "app/mime_description.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

namespace files::app {

namespace {

    // Files larger than this are treated as unreadable rather than parsed, which bounds the memory
    // each lookup can take.
    constexpr std::uintmax_t max_file_bytes = 1u << 20;

    // RFC 6838 restricts names to these characters, which also keeps the
    // text from naming any file outside the database ("..", "/", NUL).
    bool is_name_character(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' || c == '#'
            || c == '$' || c == '&' || c == '-' || c == '^' || c == '_' || c == '.' || c == '+';
    }

    // A part must have 1 to 127 name characters and must not start with a dot, so "." and ".." are
    // refused as either half even though '.' is otherwise allowed.
    bool is_name(std::string_view part)
    {
        return !part.empty() && part.size() <= 127 && part.front() != '.'
            && std::ranges::all_of(part, is_name_character);
    }

    // Splits at the first slash. Any further slash lands in the subtype and fails its character
    // check, so "text/plain" passes while "text/x/y" and "/plain" do not.
    bool is_mime_type(std::string_view mime)
    {
        auto slash = mime.find('/');
        return slash != std::string_view::npos && is_name(mime.substr(0, slash)) && is_name(mime.substr(slash + 1));
    }

    // Returns the whole file only for a regular file no larger than max_file_bytes. The string is
    // trimmed to the byte count actually read, in case the file shrank between the size check and
    // the read.
    std::optional<std::string> read_small_file(std::filesystem::path const& path)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return std::nullopt;
        auto size = std::filesystem::file_size(path, error);
        if (error || size > max_file_bytes)
            return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        return text;
    }

    // The current name for an alias, from the folder's aliases file
    // ("alias canonical" per line).
    std::optional<std::string> canonical_name(std::filesystem::path const& folder, std::string_view mime)
    {
        auto text = read_small_file(folder / "aliases");
        if (!text)
            return std::nullopt;
        std::istringstream lines(*text);
        std::string alias;
        std::string canonical;
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            // Lines with fewer than two fields are skipped, and the first matching line wins. The
            // canonical name must itself be a well-formed type before it is used to build a file
            // path.
            if (fields >> alias >> canonical && alias == mime && is_mime_type(canonical))
                return canonical;
        }
        return std::nullopt;
    }

    std::optional<std::string> comment_in(
        std::filesystem::path const& file, std::string_view mime, std::span<std::string const> languages)
    {
        auto text = read_small_file(file);
        if (!text)
            return std::nullopt;
        pugi::xml_document document;
        if (!document.load_buffer(text->data(), text->size(), pugi::parse_default, pugi::encoding_utf8))
            return std::nullopt;
        auto type = document.child("mime-type");
        // The type attribute must equal the name asked for, so a file whose contents describe
        // another type is ignored.
        if (!type || std::string_view(type.attribute("type").as_string()) != mime)
            return std::nullopt;
        std::optional<std::string> untranslated;
        // One slot per requested language makes the order of `languages` the precedence, not the
        // order of comments in the file. With {de_DE, de}, a file listing de before de_DE still
        // yields the de_DE comment.
        std::vector<std::optional<std::string>> translated(languages.size());
        for (auto comment : type.children("comment")) {
            std::string_view language = comment.attribute("xml:lang").as_string();
            std::string value = comment.text().as_string();
            // Empty comments are skipped so they never mask a filled one.
            if (value.empty())
                continue;
            if (language.empty()) {
                // The last untranslated comment wins, while for each language the first one found
                // is kept.
                untranslated = value;
                continue;
            }
            for (std::size_t i = 0; i < languages.size(); ++i) {
                if (languages[i] == language && !translated[i])
                    translated[i] = value;
            }
        }
        for (auto const& found : translated) {
            if (found)
                return found;
        }
        return untranslated;
    }

    void add_data_folders(std::vector<std::filesystem::path>& folders, char const* list)
    {
        // Splits a colon-separated list. For example, "/usr/local/share::/usr/share" gives
        // /usr/local/share/mime and /usr/share/mime, and the empty middle entry is dropped.
        std::string_view rest = list;
        while (!rest.empty()) {
            auto colon = rest.find(':');
            std::string_view entry = rest.substr(0, colon);
            // Relative entries are invalid in the base directory rules.
            if (!entry.empty() && entry.front() == '/')
                folders.push_back(std::filesystem::path(entry) / "mime");
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }

}

std::vector<std::filesystem::path> shared_mime_folders()
{
    std::vector<std::filesystem::path> folders;
    char const* data_home = std::getenv("XDG_DATA_HOME");
    char const* home = std::getenv("HOME");
    // An empty or relative XDG_DATA_HOME falls back to HOME. When neither is absolute, no user
    // folder is added.
    if (data_home && data_home[0] == '/')
        folders.push_back(std::filesystem::path(data_home) / "mime");
    else if (home && home[0] == '/')
        folders.push_back(std::filesystem::path(home) / ".local/share/mime");
    char const* data_dirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS uses the default pair.
    add_data_folders(folders, data_dirs && data_dirs[0] ? data_dirs : "/usr/local/share:/usr/share");
    return folders;
}

std::vector<std::string> mime_comment_languages(i18n::LanguageId const& locale)
{
    // An empty language or "qps" yields no languages, so only untranslated comments are used.
    if (locale.language.empty() || locale.language == "qps")
        return {};
    std::vector<std::string> languages;
    // Language "de" with region "DE" gives {"de_DE", "de"}.
    if (!locale.region.empty())
        languages.push_back(locale.language + "_" + locale.region);
    languages.push_back(locale.language);
    return languages;
}

std::optional<std::string> mime_type_description(
    std::string_view mime, std::span<std::string const> languages, std::span<std::filesystem::path const> folders)
{
    if (!is_mime_type(mime))
        return std::nullopt;
    // A folder whose file is missing, unreadable or describes another type is passed over for the
    // next one.
    auto describe = [&](std::string const& name) -> std::optional<std::string> {
        for (auto const& folder : folders) {
            if (auto comment = comment_in(folder / (name + ".xml"), name, languages))
                return comment;
        }
        return std::nullopt;
    };
    if (auto comment = describe(std::string(mime)))
        return comment;
    // Aliases are consulted only after the direct name fails in every folder. The first folder
    // whose aliases file maps the name decides, and its canonical name is described without a
    // further alias step.
    for (auto const& folder : folders) {
        if (auto canonical = canonical_name(folder, mime))
            return describe(*canonical);
    }
    return std::nullopt;
}

}
