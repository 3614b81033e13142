/*
 * Reads typed values out of account settings and counts UTF-8 code points for the length limits
 * used elsewhere.
 */
#include "remote/detail/text_rules.h"

#include "base/utf8.h"

namespace files::remote::detail {

bool setting_is_false(services::accounts::Settings const& settings, std::string const& name)
{
    auto found = settings.find(name);
    return found != settings.end() && std::holds_alternative<bool>(found->second) && !std::get<bool>(found->second);
}

std::string const* text_of(services::accounts::Settings const& settings, std::string const& name)
{
    auto found = settings.find(name);
    return found == settings.end() ? nullptr : std::get_if<std::string>(&found->second);
}

std::size_t character_count(std::string_view text)
{
    std::size_t count = 0;
    // Advances by each decoded sequence's length, so "é" (two bytes) counts as one.
    for (std::size_t at = 0; at < text.size(); ++count)
        at += base::decode_utf8(text, at).length;
    return count;
}

}
