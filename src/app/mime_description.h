#pragma once

// Human names of file types ("ODS spreadsheet") from the desktop's shared
// MIME database: one XML file per type under <data dir>/mime/<media>/<sub>.xml,
// with a comment per language, and an aliases file that maps old names to
// the current ones.

#include "i18n/locale.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace files::app {

// The database folders in the order they take precedence: the user's
// ($XDG_DATA_HOME, else ~/.local/share) first, then those of $XDG_DATA_DIRS
// (/usr/local/share and /usr/share when unset), each with "/mime" appended.
std::vector<std::filesystem::path> shared_mime_folders();

// The language names a comment may be tagged with, most specific first:
// de-DE gives de_DE and de. The pseudo-locale and English need none.
std::vector<std::string> mime_comment_languages(i18n::LanguageId const& locale);

// The comment of `mime` in the first of `languages` the first folder that
// describes the type has, else its untranslated comment. Nothing when `mime`
// is not a well-formed type/subtype, when no folder describes it (directly
// or through an alias), or when its file is unreadable, larger than 1 MiB or
// not the expected XML.
std::optional<std::string> mime_type_description(
    std::string_view mime, std::span<std::string const> languages, std::span<std::filesystem::path const> folders);

}
