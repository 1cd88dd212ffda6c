/*
 * Feeds made-up argument lists to the command-line parser and checks whether the program should
 * run, with which options, or with which exit code and message it stops. A small helper adds the
 * program name, so the tests list flags alone. Options are parsed into a fresh object for each
 * list, so no value carries over from one case to the next. The server address is worked out from
 * the parsed options in a second step.
 */
#include "app/options.h"

#include "app/data_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace khela {
namespace {

// Two flags become a count of three, since the program name takes the first place. The vector is a
// copy, so the insertion leaves the caller's table unchanged. No null pointer follows the last
// argument, so the count alone marks the end.
ParseOutcome Parse(std::vector<const char*> args, AppOptions& o) {
  args.insert(args.begin(), "khela");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o);
}

TEST(ParseOptions, ReadsEveryFlag) {
  AppOptions o;
  auto r = Parse({"--headless", "--data-dir", "/tmp/k", "--seed", "42", "--scene", "Demo", "--server",
                  "ws://127.0.0.1:8080", "--frames", "30", "--width", "600", "--height", "800", "--update-key",
                  "4A9d60b899ba473b82e48627fb17361c9e58eceb867c36635066c74b80a02941"},
                 o);
  ASSERT_TRUE(r.run) << r.message;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.dataDir, "/tmp/k");
  // Reading an empty optional is undefined, so the test stops here if the seed was not stored.
  ASSERT_TRUE(o.seed.has_value());
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(o.scene, "Demo");
  EXPECT_EQ(o.server, "ws://127.0.0.1:8080");
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.width, 600);
  EXPECT_EQ(o.height, 800);
  // The key comes back as typed: its capital A is not folded to lower case.
  EXPECT_EQ(o.updateKey, "4A9d60b899ba473b82e48627fb17361c9e58eceb867c36635066c74b80a02941");
}

TEST(ParseOptions, DefaultsLeaveTheChoicesOpen) {
  AppOptions o;
  ASSERT_TRUE(Parse({}, o).run);
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.seed.has_value());  // the engine's own default seed
  EXPECT_TRUE(o.scene.empty());      // the lowest registered scene
  EXPECT_TRUE(o.dataDir.empty());    // the per-user folder
  // Minus one means no frame count was given. The flag refuses negative numbers, so it cannot be
  // mistaken for a typed value.
  EXPECT_EQ(o.frames, -1);
}

// Some rows fail on a single value, others on a combination: a screenshot needs both the window
// and a frame count, and a server or board mode alone does not give a headless run something to
// do. Of the two keys, one is a digit short at 63 and the other has 64 characters but ends in g.
TEST(ParseOptions, RefusesWhatCannotWork) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--frames", "-3"}, ""},
      {{"--seed", "many"}, ""},
      {{"--script", "/nonexistent/khela-script.jsonl"}, ""},
      {{"--no-such-flag"}, ""},
      {{"--headless", "--screenshot", "a.png", "--frames", "3"}, "needs the window"},
      {{"--screenshot", "a.png"}, "needs --frames"},
      {{"--headless"}, "nothing to do"},
      {{"--headless", "--server", "ws://127.0.0.1:7350"}, "nothing to do"},
      {{"--headless", "--board-mode", "two-humans"}, "nothing to do"},
      {{"--update-key", "4a9d60b899ba473b82e48627fb17361c9e58eceb867c36635066c74b80a0294"}, "64 hex digits"},
      {{"--update-key", "4a9d60b899ba473b82e48627fb17361c9e58eceb867c36635066c74b80a0294g"}, "64 hex digits"},
  };
  for (auto& c : cases) {
    AppOptions o;
    auto r = Parse(c.args, o);
    SCOPED_TRACE(c.args[0]);
    EXPECT_FALSE(r.run);
    // Help also leaves run false, so the non-zero exit code is what marks a refusal.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
}

// The local default belongs to windowed runs. An address given with --server is used in either
// mode, with its scheme unchanged.
TEST(ParseOptions, TheWindowTalksToTheLocalServerUnlessToldOtherwise) {
  struct Case {
    std::vector<const char*> args;
    std::string server;
  } cases[] = {
      {{}, "ws://127.0.0.1:7350"},
      {{"--server", "ws://10.0.0.2:9000"}, "ws://10.0.0.2:9000"},
      {{"--headless", "--frames", "1"}, ""},
      {{"--headless", "--frames", "1", "--server", "http://127.0.0.1:7351"}, "http://127.0.0.1:7351"},
      {{"--offline"}, ""},
      {{"--headless", "--frames", "1", "--offline"}, ""},
  };
  for (auto& c : cases) {
    AppOptions o;
    auto r = Parse(c.args, o);
    ASSERT_TRUE(r.run) << r.message;
    EXPECT_EQ(ServerAddress(o), c.server) << (c.args.empty() ? "(no flags)" : c.args[0]);
  }
  AppOptions both;
  // The two flags contradict each other, so the parser refuses them instead of letting one win.
  EXPECT_FALSE(Parse({"--offline", "--server", "ws://x:1"}, both).run);
}

TEST(ParseOptions, HelpExitsZeroWithTheFlags) {
  AppOptions o;
  auto r = Parse({"--help"}, o);
  EXPECT_FALSE(r.run);
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag : {"--headless", "--script", "--data-dir", "--seed", "--scene", "--server", "--screenshot",
                           "--frames", "--offline", "paced at real time", "ws://127.0.0.1:7350"})
    EXPECT_NE(r.message.find(flag), std::string::npos) << flag;
  // Every flag with a value shows its default after "=" on its line.
  const std::vector<std::pair<std::string, std::string>> defaults = {
      {"--data-dir TEXT", DefaultDataDir()}, {"--seed UINT", "a new one each run"},
      {"--scene TEXT", "0, the sign-in"},    {"--width INT:INT in [64 - 8192]", "540"},
      {"--height INT:INT in [64 - 8192]", "960"}, {"--frames INT:NONNEGATIVE", "no limit"},
      {"--log-level TEXT:{debug,info,warning,error}", "info"},
  };
  // Flag, type, range and default must appear as one unbroken piece, so changing the width limits
  // fails here as well as changing 540. The data folder's default is computed at run time to match
  // the machine.
  for (const auto& [flag, value] : defaults)
    EXPECT_NE(r.message.find(flag + "=" + value), std::string::npos) << flag << " without its default " << value;
}

}  // namespace
}  // namespace khela
