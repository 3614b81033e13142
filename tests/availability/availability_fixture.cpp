/*
 * Builds the simulated workspaces the availability tests mount and reads back what they check.
 * item and mixed_workspace produce the JSON state. MountedWorkspace writes matching files into a
 * backing directory before starting the simulator over it. read() lists the mount into a
 * name-keyed map that entry() and selection() serve from, while writes() and settings() query the
 * simulator through text commands. render flattens a message into one string, so a test can
 * compare it whole.
 */
#include "availability_fixture.h"

#include "model/listing.h"

#include <fstream>
#include <variant>

namespace files::availability::testing {

Json item(int serial, Json settings, bool is_dir)
{
    char id[40];
    // The serial fills the last twelve digits, so serial 3 gives an id ending in 000000000003 and
    // distinct serials give distinct ids.
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", serial);
    Json state { { "record_id", id }, { "sync", "local" }, { "availability", std::move(settings) } };
    if (is_dir)
        state["is_dir"] = true;
    return state;
}

Json mixed_workspace()
{
    Json const stored { { "residency", "resident" }, { "bytes", 6 } };
    // Copies the stored settings and lets extra override them; with({{"durable",1}}) keeps
    // residency and bytes and adds durable.
    auto with = [&](Json extra) {
        Json settings = stored;
        settings.update(extra);
        return settings;
    };
    return { { "files",
        {
            { "/kept", item(1, with({ { "policy", "pinned" }, { "policy_inherited", true } }), true) },
            { "/folder", item(2, stored, true) },
            { "/replicated.txt", item(3, with({ { "durable", 1 } })) },
            { "/only-here.txt", item(4, with({ { "durable", 0 } })) },
            { "/unverified.txt", item(5, with({ { "replicas", "unknown" } })) },
            { "/pinned.txt", item(6, with({ { "policy", "pinned" } })) },
            { "/inherited.txt", item(7, with({ { "policy", "pinned" }, { "policy_inherited", true } })) },
            { "/failed.txt", item(8, { { "residency", "not_resident" }, { "last_error", "server unreachable" } }) },
            { "/partial.txt", item(9, { { "residency", "partial" }, { "bytes", 3 } }) },
            { "/busy.txt", item(10, { { "residency", "partial" }, { "bytes", 3 }, { "phase", "downloading" } }) },
        } } };
}

std::string render(fileops::Message const& message)
{
    std::string text = message.id;
    for (auto const& argument : message.arguments) {
        text += " " + argument.name + "=";
        std::visit(
            [&](auto const& value) {
                // Strings are appended as they are and numbers through to_string, so an argument
                // count of 2 renders as "count=2".
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                    text += value;
                else
                    text += std::to_string(value);
            },
            argument.value);
    }
    return text;
}

MountedWorkspace::MountedWorkspace(test_support::TempDir const& dir, Json const& state)
{
    auto const backing = dir / "workspace" / "backing";
    std::filesystem::create_directories(backing);
    Json const files = state.value("files", Json::object());
    // nlohmann::json objects iterate keys in sorted order and a parent path sorts before its
    // children, so "/folder" is created before "/folder/a.txt" needs it; substr(1) drops the
    // leading slash so the path stays under backing.
    for (auto const& [path, file] : files.items()) {
        if (file.value("is_dir", false))
            std::filesystem::create_directories(backing / path.substr(1));
        else
            std::ofstream(backing / path.substr(1)) << "hello\n";
    }
    // plain.txt exists on disk but has no entry in the state, which is what makes it the
    // non-collaborative item.
    std::ofstream(backing / "plain.txt") << "hello\n";
    m_sim = std::make_unique<test_support::WorkspaceSim>(dir / "workspace", state);
}

void MountedWorkspace::read()
{
    auto listed = model::list_directory(m_sim->root(), model::WorkspaceMetadata::Read);
    // Cleared first, so a failed listing leaves no stale entries, and entry() then throws for any
    // name.
    m_entries.clear();
    if (!listed)
        return;
    for (auto& entry : *listed)
        m_entries.emplace(entry.name, std::move(entry));
}

model::Entry const& MountedWorkspace::entry(std::string const& name) const { return m_entries.at(name); }

// The returned pointers point into m_entries and are invalidated by the next read().
std::vector<model::Entry const*> MountedWorkspace::selection(std::vector<std::string> const& names) const
{
    std::vector<model::Entry const*> selected;
    for (auto const& name : names)
        selected.push_back(&entry(name));
    return selected;
}

std::vector<std::string> MountedWorkspace::writes()
{
    std::vector<std::string> seen;
    // Parsed without exceptions; a log that is not an array yields one sentinel line, so the
    // test's comparison fails with a readable message.
    auto const log = Json::parse(m_sim->command("writes"), nullptr, false);
    if (!log.is_array())
        return { "the simulator's log cannot be read" };
    for (auto const& write : log) {
        auto name = write.value("path", std::string()).substr(1);
        auto attribute = write.value("name", std::string());
        // Only the part of the attribute name after its last dot is kept; a name without a dot is
        // kept whole, since npos + 1 wraps to 0.
        seen.push_back(name + " " + attribute.substr(attribute.rfind('.') + 1) + "="
            + write.value("value", std::string()) + " " + std::to_string(write.value("errno", 0)));
    }
    return seen;
}

Json MountedWorkspace::settings(std::string const& name)
{
    auto const state = Json::parse(m_sim->command("file /" + name), nullptr, false);
    // Anything other than an object yields an empty object, so the value() defaults in the tests
    // apply.
    return state.is_object() ? state.value("availability", Json::object()) : Json::object();
}

}
