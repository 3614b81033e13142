#pragma once

// The simulated workspace's state: per file (keyed by its path inside the
// mount, "/docs/a.txt") what the synchronising file system would know about
// it, kept as JSON so that a test or a demonstration can describe it in a
// file. From it the projection attributes are computed on every read, and
// control attribute writes and service requests change it. Every member is
// safe to call from any thread.

#include "collab/received_file_protocol.h"
#include "collab/share_protocol.h"
#include "sim_record_index.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace workspace_sim {

using Json = nlohmann::ordered_json;

class WorkspaceState {
public:
    // `mount_point` makes the local paths the received-file service answers;
    // `share_socket` is what the root publishes in user.kesu.share-control.
    WorkspaceState(std::string mount_point, std::string share_socket);

    // Replaces the state of every file: an object {"files": {path: state}}.
    void load(Json const& document);
    // Replaces one file's state.
    void set_file(std::string const& path, Json state);
    Json file(std::string const& path) const;

    // An attribute value that replaces what would be computed (or, with
    // nothing, hides it), for values no projection would ever make.
    void set_raw_attribute(std::string const& path, std::string const& name, std::optional<std::string> value);
    void clear_raw_attribute(std::string const& path, std::string const& name);

    // The value the file system shows for attribute `name` of `path`: kind
    // Computed with the value, Hidden (answer ENODATA), or PassThrough (the
    // backing file's own attribute).
    enum class Answer { Computed, Hidden, PassThrough };
    Answer attribute(std::string const& path, std::string const& name, std::string& value) const;
    // The names the simulator adds to a file's own attributes.
    std::vector<std::string> attribute_names(std::string const& path) const;

    // Which version of the record index the root publishes, and a new
    // revision of it without any file changing.
    void set_index_version(IndexVersion version);
    void bump_index_revision();

    // Whether writing `name` is a request the simulator handles.
    static bool is_control_attribute(std::string const& name);
    // Handles a control write: 0, or the errno of the refusal.
    int control(std::string const& path, std::string const& name, std::string const& value);

    // Where the mirrored files live, so a request that drops a file's only
    // local copy can drop its bytes.
    void set_backing(std::string backing);
    // Every control attribute write that reached the file system, in order:
    // a list of {path, name, value, errno}, errno 0 for an accepted one.
    void record_control_write(std::string const& path, std::string const& name, std::string const& value, int error);
    Json control_writes() const;
    void forget_control_writes();

    // The share service's operations.
    files::collaboration::ShareResponse share(files::collaboration::ShareRequest const& request);
    files::collaboration::ReceivedFileResponse receive(files::collaboration::ReceivedFileRequest const& request);

private:
    Json* file_with_record(files::collaboration::Uuid const& record_id, std::string* path);
    std::optional<std::string> computed(std::string const& path, std::string const& name) const;
    PublishedIndex published_index() const;
    // In sim_availability.cpp.
    int pin(std::string const& path, Json& state, std::string const& value);
    int availability_control(std::string const& path, Json& state, std::string const& value);

    mutable std::mutex m_mutex;
    std::string m_mount_point;
    std::string m_share_socket;
    std::map<std::string, Json> m_files;
    std::map<std::string, std::map<std::string, std::optional<std::string>>> m_raw;
    std::uint64_t m_next_id { 1 };
    std::string m_backing;
    Json m_writes = Json::array();
    IndexVersion m_index_version { IndexVersion::V1 };
    std::uint64_t m_index_epoch { 0 };
};

}
