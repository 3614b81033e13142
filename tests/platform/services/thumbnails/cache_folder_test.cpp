/*
 * thumbnail_cache_folder uses a "thumbnails" folder inside the configuration folder when it can
 * create it there, creating missing parents as well. Otherwise it falls back to a fixed folder
 * under the temporary folder, whether the configuration folder is absent, blocked by a file, or is
 * itself a file.
 */
#include "services/thumbnails/cache_folder.h"
#include "support/temp_dir.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

using services::thumbnail_cache_folder;
using test_support::TempDir;

TEST(ThumbnailCacheFolder, LivesInTheConfigurationFolderWhenItCanBeCreatedThere)
{
    TempDir dir;
    auto const config = dir / "config" / "kesu-files";
    // config does not exist beforehand, so the parents are created along the way.
    auto const folder = thumbnail_cache_folder(config, dir / "tmp");
    EXPECT_EQ(folder, config / "thumbnails");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(ThumbnailCacheFolder, FallsBackToTheTemporaryFolder)
{
    TempDir dir;
    auto const temporary = dir / "tmp";
    auto const fallback = temporary / "kesu-file-explorer-thumbnails";

    EXPECT_EQ(thumbnail_cache_folder(std::nullopt, temporary), fallback);

    // A file where the cache folder should be.
    auto const blocked = dir / "blocked";
    std::filesystem::create_directories(blocked);
    std::ofstream(blocked / "thumbnails") << "not a folder";
    EXPECT_EQ(thumbnail_cache_folder(blocked, temporary), fallback);

    // A configuration "folder" that is a file.
    std::ofstream(dir / "config-file") << "x";
    EXPECT_EQ(thumbnail_cache_folder(dir / "config-file", temporary), fallback);
    // When the configuration path is a file, nothing is created beneath it.
    EXPECT_FALSE(std::filesystem::exists(dir / "config-file" / "thumbnails"));
}

}
