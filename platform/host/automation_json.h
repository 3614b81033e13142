#pragma once

// The JSON forms of the automation protocol: the toolkit's types encoded for
// answers, and requests decoded into events and invocations. Decoders check
// every member's type and answer a readable error instead of throwing.

#include "base/result.h"
#include "ui/access_node.h"
#include "ui/actions.h"
#include "ui/events.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace host {

using Json = nlohmann::ordered_json;

// Arrays and objects may nest at most this deep anywhere in a request, a
// payload given as JSON text included. Deeper values are refused before they
// are parsed, since copying, printing or destroying them recurses.
inline constexpr std::size_t max_request_nesting = 64;

// "<what> nests arrays or objects deeper than 64 levels".
std::string nesting_error(std::string_view what);

Json access_node_json(ui::AccessNode const& node);
Json resource_json(ui::Resource const& resource);
// Appends resource_json(resource) as compact JSON text (invalid UTF-8
// replaced) without building the JSON value first: long lists of resources
// are written this way.
void append_resource_json(std::string& out, ui::Resource const& resource);
Json invoke_result_json(ui::InvokeResult const& result);
Json start_effect_json(ui::StartEffectResult const& result);
Json effect_result_json(ui::EffectResult const& result);

// {type, x, y, button, click_count, dx, dy, key, text, composing, modifiers}.
[[nodiscard]] base::Result<ui::Event> event_from_json(Json const& request);
// {action_id, kind, payload (JSON text), args (object of strings)}. A payload
// text nested deeper than max_request_nesting is refused.
[[nodiscard]] base::Result<ui::ActionInvocation> invocation_from_json(Json const& request);
// The 32 hexadecimal digits under "invocation_id".
[[nodiscard]] base::Result<ui::InvocationId> invocation_id_from_json(Json const& request);

}
