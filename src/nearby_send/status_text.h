#pragma once

// The status lines of Nearby Send. They are English and do not come from the
// catalogue: they repeat what the service reported.

#include "nearby_send/nearby_messages.h"

#include <string>

namespace files::nearby_send {

inline constexpr char const* send_queued_text = "Nearby Send queued securely";
inline constexpr char const* unexpected_response_text = "Nearby Send returned an unexpected response";

std::string unavailable_text(std::string const& reason);
// The status line of a transfer event, with the staging problems it reports
// appended.
std::string event_status(Event const& event);

}
