// A writer killed at an arbitrary moment must leave a whole save file behind: the store
// as it was after one of the changes the writer made, never a mixture or a torn file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "temp_dir.h"

namespace khela {
namespace {

constexpr int kStringKeys = 3;

std::string KeyName(int k) { return "Key" + std::to_string(k); }

// The value key k holds from version v on: grows with v, so every write changes the size.
std::string ValueOf(int k, int v) { return std::to_string(v) + ":" + std::string(40 + 23 * v, char('a' + k)); }

// The writer's changes, in order: version v sets Key0..Key2, then "Version" = v.
// Returns the store's contents after the first `ops` changes.
std::map<std::string, std::string> StateAfter(int ops) {
  std::map<std::string, std::string> m;
  constexpr int kPerVersion = kStringKeys + 1;
  for (int i = 0; i < ops; ++i) {
    int v = i / kPerVersion + 1, step = i % kPerVersion;
    if (step < kStringKeys)
      m[KeyName(step)] = ValueOf(step, v);
    else
      m["Version"] = std::to_string(v);
  }
  return m;
}

[[noreturn]] void Writer(const std::string& dir, int progressFd) {
  Log::SetStderr(false);
  SaveStore store(dir);
  for (int v = 1;; ++v) {
    for (int k = 0; k < kStringKeys; ++k) store.SetString(KeyName(k), ValueOf(k, v));
    store.SetInt("Version", v);
    char tick = 1;
    if (write(progressFd, &tick, 1) != 1) _exit(3);
  }
}

TEST(SaveStoreCrash, KilledWriterLeavesAWholeStore) {
  Log::SetStderr(false);
  for (int killAfter : {1, 3, 8, 15, 24}) {
    test::TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(dir.path(), fds[1]);
    }
    close(fds[1]);
    // Wait for `killAfter` whole versions, then kill at once: the writer is mid-way
    // through its next changes.
    int seen = 0;
    char buf;
    while (seen < killAfter && read(fds[0], &buf, 1) == 1) ++seen;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_EQ(seen, killAfter);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended on its own";

    LogCapture log;
    SaveStore store(dir.path());
    EXPECT_FALSE(log.Contains("corrupt")) << "after " << killAfter;
    std::map<std::string, std::string> loaded;
    for (const std::string& key : store.Keys())
      loaded[key] = key == "Version" ? std::to_string(store.GetInt(key, -1)) : store.GetString(key, "<not text>");
    ASSERT_GE(store.GetInt("Version"), killAfter);  // every reported version is on disk

    // Find the number of changes that produces exactly what was loaded.
    int version = store.GetInt("Version");
    bool whole = false;
    for (int ops = version * (kStringKeys + 1); ops <= (version + 1) * (kStringKeys + 1) && !whole; ++ops)
      whole = StateAfter(ops) == loaded;
    EXPECT_TRUE(whole) << "after " << killAfter << " versions the store is no state the writer made";
  }
  Log::SetStderr(true);
}

}  // namespace
}  // namespace khela
