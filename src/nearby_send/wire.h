#pragma once

// The JSON text of requests, responses and transfer events as they travel
// over the request channel (docs/nearby-transfer-service.md). Decoding is
// strict about what the explorer relies on and ignores members it does not
// know, so a newer service can add fields.

#include "base/result.h"
#include "nearby_send/nearby_messages.h"

#include <string>
#include <string_view>

namespace files::nearby_send {

// One request as a JSON object, with the application id and request id.
// Fails for an item path that is not UTF-8: the service names items by text.
[[nodiscard]] base::Result<std::string> encode_request(Request const& request);

// A response (it has "request_id") or an event (it has "event").
[[nodiscard]] base::Result<Incoming> decode_incoming(std::string_view json);

// The other direction, for the stand-in service and tests.
[[nodiscard]] base::Result<Request> decode_request(std::string_view json);
std::string encode_response(Response const& response);
std::string encode_event(Event const& event);

}
