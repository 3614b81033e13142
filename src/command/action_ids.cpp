/*
 * Answers two questions about an action id: whether the explorer handles it, by a linear search of
 * the fixed id table, and which kind rule applies to it.
 */
#include "command/action_ids.h"

#include <algorithm>

namespace files::command {

bool is_handled_action(std::string_view action_id)
{
    return std::find(handled_action_ids.begin(), handled_action_ids.end(), action_id) != handled_action_ids.end();
}

KindRule kind_rule(std::string_view action_id)
{
    if (action_id == "files.folder-command" || action_id == "files.entry-command")
        return KindRule::PerCommand;
    if (action_id == "kesu.ui.control.invoke")
        return KindRule::Any;
    if (action_id == "files.open" || action_id == "files.reveal-record" || action_id == "files.remote-account")
        return KindRule::Navigation;
    // Every other id, unknown ones included, falls to Effect.
    return KindRule::Effect;
}

}
