#include "platform/sdl/spawn.h"

#include <gtest/gtest.h>

#include "platform/sdl/desktop_hooks.h"

namespace khela {
namespace {

TEST(SpawnDetached, ReportsWhetherTheProgramStarted) {
  std::string error;
  EXPECT_TRUE(SpawnDetached({"true"}, &error)) << error;
  EXPECT_FALSE(SpawnDetached({"/nonexistent/khela-no-such-program", "x"}, &error));
  EXPECT_NE(error.find("khela-no-such-program"), std::string::npos) << error;
  EXPECT_FALSE(SpawnDetached({}, &error));
}

TEST(DesktopHooks, OpenWithSystemRefusesTargetsTheOpenerWouldReadAsOptions) {
  // "true" stands in for the opener: it starts, so only the refusals can fail.
  DesktopHooks hooks("true");
  EXPECT_TRUE(hooks.OpenWithSystem("https://example.org/a b;c"));
  EXPECT_FALSE(hooks.OpenWithSystem(""));
  EXPECT_FALSE(hooks.OpenWithSystem("--help"));
  DesktopHooks missing("/nonexistent/khela-opener");
  EXPECT_FALSE(missing.OpenWithSystem("file.png"));
}

}  // namespace
}  // namespace khela
