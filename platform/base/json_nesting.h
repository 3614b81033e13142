#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// True when the JSON text opens more than `limit` arrays and objects inside
// one another anywhere. Only the brackets outside strings count, and the text
// need not be valid JSON: this is a look at the bytes, made before any parser
// or serialiser recurses over a value that someone else sent.
bool json_nesting_exceeds(std::string_view text, std::size_t limit);

}
