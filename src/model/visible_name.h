#pragma once

// A display name made safe to draw: characters that would silently reorder
// the text around them are shown instead of obeyed.

#include <string>
#include <string_view>

namespace files::model {

// `name` (already display text, see display_name) with each bidirectional
// control character replaced by a marked escape of its code point, such as
// "[U+202E]", so "photo\u202Egpj.exe" reads "photo[U+202E]gpj.exe" and never
// as "photoexe.jpg". Names without one come back unchanged. For drawing and
// for what assistive technology reads; operations keep the real name.
std::string visible_name(std::string_view name);

}
