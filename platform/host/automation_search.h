#pragma once

// The desktop's search, as automation drives it: `search` asks the root
// widget's search providers, `activate` does what the search surface does
// when a result's action is chosen (ask the provider, then invoke the action
// of the resource it answers).

#include "base/result.h"
#include "host/automation_json.h"
#include "host/automation_protocol.h"

namespace host {

// {query, provider?, limit?} → {results: [{provider, id, title, subtitle,
// icon, action}]}.
base::Result<Json> search_request(Json const& request, AutomationTarget& target);
// {provider, result, action} → {resource (or null), outcome, failure}.
base::Result<Json> activate_request(Json const& request, AutomationTarget& target);

}
