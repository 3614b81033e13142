#pragma once

// Unicode white space (the White_Space property) in UTF-8 text.

#include <string_view>

namespace base {

[[nodiscard]] bool is_white_space(char32_t code_point);

// `text` without white space at either end. Trimming stops at bytes that are
// not well-formed UTF-8, so they are never taken for white space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}
