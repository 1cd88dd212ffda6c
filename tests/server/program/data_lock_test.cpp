/*
 * Takes the lock on a data folder several times and checks that one holder at a time gets it. Take
 * returns an empty result and fills in the error text when it fails. The lock lasts as long as the
 * object that owns it, also after a move.
 */
#include "server/program/data_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/scratch_dir.h"

namespace khela {
namespace {

using khela::testing::ScratchDir;

TEST(DataFolderLock, OneHolderAtATimeNamingTheHolder) {
  ScratchDir dir;
  std::string error;
  {
    auto first = DataFolderLock::Take(dir.path(), error);
    ASSERT_TRUE(first) << error;
    std::ifstream in(dir.path() / DataFolderLock::kFileName);
    std::string pid;
    in >> pid;
    EXPECT_EQ(pid, std::to_string(getpid()));

    // Even the process that holds the lock is refused a second one, so the error names its own id.
    auto second = DataFolderLock::Take(dir.path(), error);
    EXPECT_FALSE(second);
    EXPECT_NE(error.find("in use by another khela-server (process " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << error;
    // A moved lock is still held.
    DataFolderLock moved(std::move(*first));
    // Destroying the emptied object must not release the lock that `moved` now owns.
    first.reset();
    EXPECT_FALSE(DataFolderLock::Take(dir.path(), error));
  }
  // Released with its holder; the file left behind does not block the next one.
  auto again = DataFolderLock::Take(dir.path(), error);
  EXPECT_TRUE(again) << error;
}

TEST(DataFolderLock, AFolderThatCannotHoldTheFileIsReported) {
  ScratchDir dir;
  std::string error;
  EXPECT_FALSE(DataFolderLock::Take(dir.path() / "missing" / "deeper", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace khela
