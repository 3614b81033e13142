/*
 * Reduces text to a key for typed-prefix matching, and finds the first entry whose key starts with
 * the typed key; find_by_prefix computes each entry's key again on every call, so its cost grows
 * with the list and the names' lengths.
 */
#include "model/name_match.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace files::model {

std::string match_key(std::string_view text)
{
    auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    icu::Normalizer2 const* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status))
        decomposed = nfd->normalize(source, status);
    // When ICU cannot supply or apply the decomposition, the text goes on undecomposed, so accents
    // on precomposed letters are then kept and only case is folded.
    if (U_FAILURE(status))
        decomposed = source;
    icu::UnicodeString bare;
    for (std::int32_t i = 0; i < decomposed.length();) {
        UChar32 const c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    bare.foldCase();
    std::string key;
    bare.toUTF8String(key);
    return key;
}

std::optional<std::size_t> find_by_prefix(std::span<Entry const> entries, std::string_view typed)
{
    auto const wanted = match_key(typed);
    if (wanted.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (match_key(entries[i].name).starts_with(wanted))
            return i;
    }
    return std::nullopt;
}

}
