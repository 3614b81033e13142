/*
 * Turns a call failure into status-line text, passing $error and $code only when the failure
 * carries them.
 */
#include "collab/service_call.h"
#include "i18n/translate.h"

namespace files::collaboration {

std::string service_error_text(ServiceCallError const& error)
{
    i18n::Arguments arguments;
    if (error.error)
        arguments.emplace_back("error", *error.error);
    if (error.code)
        arguments.emplace_back("code", *error.code);
    return i18n::translate_with(error.message_id, arguments);
}

}
