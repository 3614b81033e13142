#pragma once

namespace base {

// Takes the user's locale for the whole process, as every program of this
// desktop does before it touches a file name. File names on this desktop are
// UTF-8, so when the environment asks for a locale without a UTF-8 character
// set (LC_ALL=C, an unknown name) the character type falls back to C.UTF-8,
// which the C library always has. Numbers keep the "C" form so that texts
// written for files and protocols always carry a decimal point.
// Call once from main, before any other thread starts.
void adopt_process_locale();

// Whether the process's character type currently decodes UTF-8.
bool process_locale_is_utf8();

}
