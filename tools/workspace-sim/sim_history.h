#pragma once

// The simulated file system's version history of one file. The file's state
// keeps its versions (newest first), their contents ("contents": version id
// → text; the current version's content is the backing file), its heads, its
// conflicts and the outcome of every checked restore ("history_results",
// with "history_intents" remembering what each intent changed). Reads answer
// the history read queries and the review; writes restore, undo and redo a
// version or resolve a conflict, each adding a version and, where the
// content changes, rewriting the backing file.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace workspace_sim {

using Json = nlohmann::ordered_json;

// The value of a history attribute `name` of a file with `state`, whose
// content lies in `backing_file`: a read query's answer (a page, a version,
// or a version's raw content) or the review. Nothing for other names, and
// for a content the simulator does not know (the file system answers
// ENODATA).
std::optional<std::string> history_attribute(
    Json const& state, std::string const& name, std::string const& backing_file);
bool is_history_attribute(std::string const& name);

// A write of user.xan.history-restore: 0 or the errno of the refusal.
int history_restore(Json& state, std::string const& value, std::string const& backing_file);
// A write of user.kesu.history-control.
int history_control(Json& state, std::string const& value, std::string const& backing_file);

}
