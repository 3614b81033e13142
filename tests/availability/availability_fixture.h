#pragma once

// A simulated workspace of files in every availability state, mounted
// through FUSE for one test, and what the tests read back from it.

#include "fileops/transfer_message.h"
#include "model/entry.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace files::availability::testing {

using Json = nlohmann::json;

// A collaborative item with these availability settings (see the
// simulator's sim_availability.h).
Json item(int serial, Json settings, bool is_dir = false);

// The workspace most tests use, by name:
//   kept/            folder kept offline through its parent
//   folder/          folder, automatic, stored here
//   replicated.txt   stored here, one durable copy elsewhere
//   only-here.txt    stored here, no durable copy elsewhere
//   unverified.txt   stored here, copies not known
//   pinned.txt       kept offline by itself
//   inherited.txt    kept offline through its folder
//   failed.txt       not stored, the last download failed
//   partial.txt      partly stored, idle
//   busy.txt         partly stored, downloading
//   plain.txt        not collaborative
Json mixed_workspace();

// One message as "id name=value …", so a test compares the choice of
// message and its arguments at once.
std::string render(fileops::Message const& message);

class MountedWorkspace {
public:
    MountedWorkspace(test_support::TempDir const& dir, Json const& state);

    // Why it is not mounted (the test skips then), or empty.
    std::string const& failure() const { return m_sim->failure(); }
    test_support::WorkspaceSim& sim() { return *m_sim; }
    std::filesystem::path path(std::string const& name) const { return m_sim->root() / name; }

    // The root listed as the explorer lists it, with its workspace records.
    void read();
    model::Entry const& entry(std::string const& name) const;
    // The entries named, in this order (a selection in selection order).
    std::vector<model::Entry const*> selection(std::vector<std::string> const& names) const;

    // Every control write the file system saw, as "name value=… errno",
    // the name without the leading slash.
    std::vector<std::string> writes();
    // The file's simulated availability settings.
    Json settings(std::string const& name);

private:
    std::unique_ptr<test_support::WorkspaceSim> m_sim;
    std::map<std::string, model::Entry> m_entries;
};

}
