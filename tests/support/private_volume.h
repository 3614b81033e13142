#pragma once

// A small volume of a test's own: a tmpfs at a folder, mounted in a mount
// namespace of the test process's own so that tests running at the same time
// never see it, and unmounted when the test is done.

#include <filesystem>
#include <string>

namespace test_support {

class PrivateVolume {
public:
    explicit PrivateVolume(std::filesystem::path point, std::string const& size = "4m");
    ~PrivateVolume();
    PrivateVolume(PrivateVolume const&) = delete;
    PrivateVolume& operator=(PrivateVolume const&) = delete;

    // Why the volume could not be mounted (tests skip then); empty once it is.
    std::string const& failure() const { return m_failure; }

private:
    std::filesystem::path m_point;
    std::string m_failure;
};

}
