/*
 * Tests where the favourites settings and the home folder are looked up from the environment.
 * config_folder uses XDG_CONFIG_HOME when it is set and HOME/.config otherwise, with kesu-files
 * appended, while a home override changes home_folder only. ScopedEnv sets or unsets one variable
 * for its scope.
 */
#include "favorites/locations.h"
#include "services/user_dirs/home.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace {

using std::filesystem::path;
using test_support::ScopedEnv;

TEST(Locations, ConfigurationFollowsTheBaseDirectories)
{
    ScopedEnv home("HOME", "/home/ada");
    {
        // Unset, so the fallback under HOME is used.
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(files::favorites::config_folder(), path("/home/ada/.config/kesu-files"));
    }
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(files::favorites::config_folder(), path("/cfg/kesu-files"));
}

TEST(Locations, HomeOverrideMovesHomeButNotTheSettings)
{
    ScopedEnv home("HOME", "/home/ada");
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    services::set_home_override(path("/tmp/demo"));
    auto overridden_home = files::favorites::home_folder();
    auto overridden_config = files::favorites::config_folder();
    // The override is process-wide, so it is cleared right after use, and home_folder then reads
    // HOME again.
    services::set_home_override(std::nullopt);

    EXPECT_EQ(overridden_home, path("/tmp/demo"));
    EXPECT_EQ(overridden_config, path("/home/ada/.config/kesu-files"));
    EXPECT_EQ(files::favorites::home_folder(), path("/home/ada"));
}

}
