/*
 * Checks how the per-user data folder is chosen, how loose files in its root are moved into the
 * game's folder, and how a folder is created on demand. The choice is made from two strings passed
 * in, so that test sets no environment variables. The other two tests work on real folders under
 * the system's temporary directory, named with the process id, cleared before use and removed at
 * the end.
 */
#include "app/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace khela {
namespace {

// The root follows the user's data folder; the game's own folder is client/ under it,
// where scripts/run keeps the game's data too.
TEST(DefaultDataDir, IsTheClientFolderOfTheUsersDataRoot) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* root;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/khela"},
      {nullptr, "/home/u", "/home/u/.local/share/khela"},
      {"", "/home/u", "/home/u/.local/share/khela"},
      {"relative/data", "/home/u", "/home/u/.local/share/khela"},  // not absolute: ignored
      {nullptr, nullptr, "khela-data"},
  };
  // An absolute xdg path wins; otherwise home supplies .local/share, and with neither the root is
  // a relative folder. So "relative/data" with "/home/u" gives /home/u/.local/share/khela, and the
  // game's folder adds /client.
  for (const auto& c : cases) {
    // The label swaps a null xdg for text, because streaming a null char pointer is undefined.
    EXPECT_EQ(DefaultDataRoot(c.xdg, c.home), c.root) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(DefaultDataDir(c.xdg, c.home), std::string(c.root) + "/client") << (c.xdg ? c.xdg : "(unset)");
  }
}

// A root an earlier version wrote the game's files into, beside scripts/run's folders:
// the game's files move into client/, scripts/run's stay, and a name client/ already
// has is not overwritten. A second look moves nothing.
TEST(AdoptLooseData, MovesTheGamesOldFilesIntoItsFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("khela-adopt-" + std::to_string(::getpid()));
  // Leftovers from a run that stopped early under the same process id would change the list of
  // moved names.
  fs::remove_all(root);
  const fs::path client = root / "client";
  fs::create_directories(root / "server");
  fs::create_directories(client);
  fs::create_directories(root / "pictures");
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // later step moves or reads the file.
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  write(root / "settings.json", "old settings");
  write(root / "savestore.json", "old saves");
  write(root / "pictures/me.png", "picture");
  write(root / "credentials", "old sign-in");
  write(client / "credentials", "kept sign-in of scripts/run");
  write(root / "server/khela.db", "db");
  for (const char* name : {"run.lock", "run.pid", "server.log"}) write(root / name, name);

  // The comparison depends on order, and the expected names are sorted. A moved folder is listed
  // once by its own name, "pictures", not by the files in it. The clashing credentials file is
  // left out because it did not move.
  EXPECT_EQ(AdoptLooseData(root.string(), client.string()),
            (std::vector<std::string>{"pictures", "savestore.json", "settings.json"}));
  EXPECT_EQ(read(client / "settings.json"), "old settings");
  EXPECT_EQ(read(client / "pictures/me.png"), "picture");
  EXPECT_EQ(read(client / "credentials"), "kept sign-in of scripts/run");
  EXPECT_EQ(read(root / "credentials"), "old sign-in") << "the clashing one stays where it was";
  EXPECT_EQ(read(root / "server/khela.db"), "db");
  for (const char* name : {"run.lock", "run.pid", "server.log"}) EXPECT_TRUE(fs::exists(root / name)) << name;
  // The clashing file and the run files are still in the root here, so an empty list means nothing
  // was moved, not that nothing is left.
  EXPECT_TRUE(AdoptLooseData(root.string(), client.string()).empty());
  // A root that does not exist gives an empty list too, with no exception.
  EXPECT_TRUE(AdoptLooseData((root / "nowhere").string(), (root / "nowhere/client").string()).empty());
  fs::remove_all(root);
}

TEST(EnsureDataDir, CreatesNestedFoldersAndRefusesAFile) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("khela-datadir-" + std::to_string(::getpid()));
  fs::remove_all(root);
  std::string error;
  ASSERT_TRUE(EnsureDataDir((root / "a/b/c").string(), error)) << error;
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  EXPECT_TRUE(EnsureDataDir((root / "a/b/c").string(), error)) << "an existing folder is fine";
  std::ofstream(root / "file") << "x";
  // A path already taken by a plain file is refused, and the error text has to contain that file's
  // name.
  EXPECT_FALSE(EnsureDataDir((root / "file").string(), error));
  EXPECT_NE(error.find("file"), std::string::npos) << error;
  EXPECT_FALSE(EnsureDataDir("", error));
  fs::remove_all(root);
}

}  // namespace
}  // namespace khela
