// workspace-sim: a stand-in for the synchronising workspace file system, for
// tests and demonstrations. It mirrors a backing folder at a mount point
// through FUSE and adds what the real file system publishes: per-file
// projection attributes computed from a state it keeps, the record index and
// share-control attributes on its root, control attributes that change the
// state, and the share and received-file services on Unix sockets. Faults
// are injected on request through its control socket.
//
// Usage: workspace-sim BACKING MOUNT_POINT CONTROL_FOLDER [--state FILE] [FUSE options]
//
// CONTROL_FOLDER receives control.sock (see sim_control.h), share.sock (the
// share service, published in user.kesu.share-control of the root) and
// received.sock (the received-file service, for a launcher to connect to and
// hand over as the portal's "kesu-fs" descriptor). FILE holds the initial
// state: {"files": {"/path/in/mount": {…}}}; see docs/workspace-simulator.md.

#include "fuse_passthrough/passthrough.h"
#include "sim_control.h"
#include "sim_faults.h"
#include "sim_services.h"
#include "sim_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace workspace_sim;

WorkspaceState* g_state = nullptr;
Faults* g_faults = nullptr;

int copy_value(std::string const& value, char* out, size_t size)
{
    if (size == 0)
        return static_cast<int>(value.size());
    if (size < value.size())
        return -ERANGE;
    std::memcpy(out, value.data(), value.size());
    return static_cast<int>(value.size());
}

int sim_getxattr(char const* path, char const* name, char* value, size_t size)
{
    if (int error = g_faults->injected("getxattr", path))
        return -error;
    std::string computed;
    switch (g_state->attribute(path, name, computed)) {
    case WorkspaceState::Answer::Computed:
        return copy_value(computed, value, size);
    case WorkspaceState::Answer::Hidden:
        return -ENODATA;
    case WorkspaceState::Answer::PassThrough:
        break;
    }
    return fuse_passthrough::passthrough_getxattr(path, name, value, size);
}

int sim_setxattr(char const* path, char const* name, char const* value, size_t size, int flags)
{
    if (WorkspaceState::is_control_attribute(name)) {
        std::string const request(value, size);
        int error = g_faults->injected("setxattr", path);
        if (error == 0)
            error = g_state->control(path, name, request);
        g_state->record_control_write(path, name, request, error);
        return -error;
    }
    if (int error = g_faults->injected("setxattr", path))
        return -error;
    return fuse_passthrough::passthrough_setxattr(path, name, value, size, flags);
}

int sim_listxattr(char const* path, char* list, size_t size)
{
    if (int error = g_faults->injected("listxattr", path))
        return -error;
    std::string names;
    int const own = fuse_passthrough::passthrough_listxattr(path, nullptr, 0);
    if (own > 0) {
        names.resize(static_cast<std::size_t>(own));
        int const got = fuse_passthrough::passthrough_listxattr(path, names.data(), names.size());
        names.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    std::set<std::string> present;
    for (std::size_t at = 0; at < names.size();) {
        std::string const one(names.c_str() + at);
        present.insert(one);
        at += one.size() + 1;
    }
    for (auto const& name : g_state->attribute_names(path)) {
        if (present.insert(name).second) {
            names += name;
            names.push_back('\0');
        }
    }
    return copy_value(names, list, size);
}

std::optional<Json> read_state_file(char const* path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    auto document = Json::parse(in, nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BACKING MOUNT_POINT CONTROL_FOLDER [--state FILE] [FUSE options]\n", argv[0]);
        return 2;
    }
    std::string const backing = std::filesystem::absolute(argv[1]).string();
    std::string const mount_point = std::filesystem::absolute(argv[2]).string();
    std::filesystem::path const control = argv[3];
    std::filesystem::create_directories(control);
    int next = 4;
    std::optional<Json> initial;
    if (argc > 5 && std::strcmp(argv[4], "--state") == 0) {
        initial = read_state_file(argv[5]);
        if (!initial) {
            std::fprintf(stderr, "%s: cannot read the state file %s\n", argv[0], argv[5]);
            return 2;
        }
        next = 6;
    }

    Faults faults;
    WorkspaceState state(mount_point, (control / "share.sock").string());
    state.set_backing(backing);
    if (initial)
        state.load(*initial);
    Service share(ServiceKind::Share, control / "share.sock", state, faults);
    Service received(ServiceKind::ReceivedFile, control / "received.sock", state, faults);
    ControlSocket control_socket(control / "control.sock", { state, faults, share, received });
    if (!share.listening() || !received.listening() || !control_socket.listening()) {
        std::fprintf(stderr, "%s: cannot listen on the sockets in %s\n", argv[0], control.c_str());
        return 1;
    }
    g_state = &state;
    g_faults = &faults;

    fuse_passthrough::set_hooks(
        { backing, [&faults](char const* operation, char const* path) { return faults.injected(operation, path); } });
    auto operations = fuse_passthrough::operations();
    operations.getxattr = sim_getxattr;
    operations.setxattr = sim_setxattr;
    operations.listxattr = sim_listxattr;

    std::vector<char*> arguments { argv[0], const_cast<char*>(mount_point.c_str()), const_cast<char*>("-f"),
        const_cast<char*>("-s"), const_cast<char*>("-o"),
        const_cast<char*>("fsname=workspace-sim,subtype=workspace-sim") };
    for (int i = next; i < argc; ++i)
        arguments.push_back(argv[i]);
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
