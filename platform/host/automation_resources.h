#pragma once

// The answer to `resources`: the root's resources, then one control resource
// for every accessibility node with a control id, optionally cut to `limit`
// of them from `offset` on. What it lists is taken when the request is
// answered; the text is written a piece at a time (see AnswerStream).

#include "base/result.h"
#include "host/automation_protocol.h"

#include <memory>

namespace host {

[[nodiscard]] base::Result<std::unique_ptr<AnswerStream>> resources_answer(
    Json const& request, AutomationTarget& target, Json const& id);

}
