/*
 * Checks how the home folder and the XDG base folders are resolved. user_home returns a
 * process-wide override while one is set and platform_home otherwise. platform_home ignores the
 * override and, when HOME is unset, empty or relative, uses the password database entry of the
 * effective user. xdg_config_home and xdg_data_home take their variable only when it is absolute,
 * otherwise deriving from the home passed in. ScopedEnv sets each variable for the scope it is
 * declared in.
 */
#include "services/user_dirs/home.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

using std::filesystem::path;
using test_support::ScopedEnv;

TEST(Home, OverrideWinsOverHomeVariable)
{
    ScopedEnv home("HOME", "/home/real");
    EXPECT_EQ(services::user_home(), path("/home/real"));
    // The override is process-wide state, so it is cleared again below to keep it from reaching
    // other tests.
    services::set_home_override(path("/tmp/demo-home"));
    EXPECT_EQ(services::user_home(), path("/tmp/demo-home"));
    // platform_home still reports HOME while the override is set.
    EXPECT_EQ(services::platform_home(), path("/home/real"));
    services::set_home_override(std::nullopt);
    EXPECT_EQ(services::user_home(), path("/home/real"));
}

TEST(Home, UnsetOrRelativeHomeFallsBackToPasswordDatabase)
{
    // The expected folder comes from the same lookup. The ASSERT stops the test before a null
    // entry would be dereferenced.
    passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    // The three rows are unset (an empty optional), a relative value and an empty string, and all
    // of them must fall back.
    for (std::optional<std::string> value :
        { std::optional<std::string>(), std::optional<std::string>("relative"), std::optional<std::string>("") }) {
        SCOPED_TRACE(value.value_or("<unset>"));
        ScopedEnv home("HOME", value);
        EXPECT_EQ(services::platform_home(), path(entry->pw_dir));
    }
}

TEST(Home, BaseDirectoriesIgnoreRelativeValues)
{
    struct Case {
        char const* name;
        std::optional<std::string> value;
        std::optional<path> home;
        std::optional<path> config;
        std::optional<path> data;
    };
    // Each row sets both variables to the same value. The last row has neither a home nor a
    // variable, so both results must be nullopt.
    Case const cases[] = {
        { "absolute", "/xdg", path("/h"), path("/xdg"), path("/xdg") },
        { "unset", std::nullopt, path("/h"), path("/h/.config"), path("/h/.local/share") },
        { "relative", "rel/xdg", path("/h"), path("/h/.config"), path("/h/.local/share") },
        { "empty", "", path("/h"), path("/h/.config"), path("/h/.local/share") },
        { "unset without home", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        ScopedEnv config("XDG_CONFIG_HOME", row.value);
        ScopedEnv data("XDG_DATA_HOME", row.value);
        // The home is passed as an argument, so HOME itself plays no part here.
        EXPECT_EQ(services::xdg_config_home(row.home), row.config);
        EXPECT_EQ(services::xdg_data_home(row.home), row.data);
    }
}

}
