/*
 * Holds the backing directory and the ordered log of control writes; each member locks the state
 * mutex, so recording, reading and clearing can interleave across threads.
 */
#include "sim_state.h"

namespace workspace_sim {

void WorkspaceState::set_backing(std::string backing)
{
    std::lock_guard lock(m_mutex);
    m_backing = std::move(backing);
}

void WorkspaceState::record_control_write(
    std::string const& path, std::string const& name, std::string const& value, int error)
{
    std::lock_guard lock(m_mutex);
    m_writes.push_back({ { "path", path }, { "name", name }, { "value", value }, { "errno", error } });
}

Json WorkspaceState::control_writes() const
{
    std::lock_guard lock(m_mutex);
    // Returned by value under the lock, so the caller's copy stays fixed while later writes keep
    // arriving.
    return m_writes;
}

void WorkspaceState::forget_control_writes()
{
    std::lock_guard lock(m_mutex);
    m_writes = Json::array();
}

}
