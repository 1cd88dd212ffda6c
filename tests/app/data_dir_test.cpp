/*
 * Checks the choice of the default data folder and its creation on disk. DefaultDataDir gets its
 * two inputs as arguments, so a table covers set, unset and relative values; EnsureDataDir works
 * on a real tree under the temporary folder, removed at the end.
 */
#include "app/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace khela {
namespace {

TEST(DefaultDataDir, FollowsTheUsersDataFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/khela"},
      {nullptr, "/home/u", "/home/u/.local/share/khela"},
      {"", "/home/u", "/home/u/.local/share/khela"},
      {"relative/data", "/home/u", "/home/u/.local/share/khela"},  // not absolute: ignored
      {nullptr, nullptr, "khela-data"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultDataDir(c.xdg, c.home), c.want) << (c.xdg ? c.xdg : "(unset)");
}

TEST(EnsureDataDir, CreatesNestedFoldersAndRefusesAFile) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("khela-datadir-" + std::to_string(::getpid()));
  // Process ids are reused, so a tree left by an earlier run could otherwise make the creation
  // check pass without creating anything.
  fs::remove_all(root);
  std::string error;
  ASSERT_TRUE(EnsureDataDir((root / "a/b/c").string(), error)) << error;
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  EXPECT_TRUE(EnsureDataDir((root / "a/b/c").string(), error)) << "an existing folder is fine";
  std::ofstream(root / "file") << "x";
  // The path exists but is not a folder, so existence alone must not count as success.
  EXPECT_FALSE(EnsureDataDir((root / "file").string(), error));
  EXPECT_NE(error.find("file"), std::string::npos) << error;
  EXPECT_FALSE(EnsureDataDir("", error));
  fs::remove_all(root);
}

}  // namespace
}  // namespace khela
