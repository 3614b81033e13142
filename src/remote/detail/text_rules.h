#pragma once

// Small rules shared by the account checks and the listing parser.

#include "services/accounts/account_store.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace files::remote::detail {

// The setting holds the boolean false (any other value or none means yes).
bool setting_is_false(services::accounts::Settings const& settings, std::string const& name);
// The setting when it holds text; null otherwise.
std::string const* text_of(services::accounts::Settings const& settings, std::string const& name);
// The number of code points of UTF-8 text (an ill-formed sequence counts once).
std::size_t character_count(std::string_view text);

}
