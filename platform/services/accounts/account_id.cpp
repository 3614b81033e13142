/*
 * Checks account id text and builds an AccountId only from valid text: 1 to 128 characters from
 * letters, digits, '.', '_' and '-', and no leading full stop.
 */
#include "services/accounts/account_id.h"

#include <algorithm>

namespace services::accounts {

namespace {

    constexpr std::size_t max_id_length = 128;

    bool id_character(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
            || c == '-';
    }

}

base::Result<AccountId> AccountId::from_text(std::string_view text)
{
    if (text.empty() || text.size() > max_id_length || text.front() == '.' || !std::ranges::all_of(text, id_character))
        return base::fail("invalid account id");
    return AccountId(std::string(text));
}

}
