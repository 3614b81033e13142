/*
 * Mounts a tmpfs at the given folder inside a new mount namespace whose mounts were first made
 * recursively private, keeping it from other processes; the destructor lazily detaches it only
 * when mounting succeeded.
 */
#include "support/private_volume.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace test_support {

PrivateVolume::PrivateVolume(std::filesystem::path point, std::string const& size)
    : m_point(std::move(point))
{
    std::string const options = "size=" + size;
    // The || chain stops at the first failing call, so errno in the message comes from that call.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", m_point.c_str(), "tmpfs", 0, options.c_str()) != 0)
        m_failure = std::string("cannot mount a small volume here: ") + std::strerror(errno);
}

PrivateVolume::~PrivateVolume()
{
    if (m_failure.empty())
        ::umount2(m_point.c_str(), MNT_DETACH);
}

}
