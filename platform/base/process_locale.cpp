/*
 * Sets the process locale from the environment, falling back to "C", then forces a UTF-8 character
 * type and the "C" numeric form.
 */
#include "base/process_locale.h"

#include <clocale>
#include <cstring>

#include <langinfo.h>

namespace base {

bool process_locale_is_utf8()
{
    char const* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

void adopt_process_locale()
{
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_ALL, "C");
    if (!process_locale_is_utf8())
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
}

}
