#include <gtest/gtest.h>

#include "platform/sdl/window.h"

namespace khela {
namespace {

TEST(PortraitViewport, WideWindowsLetterBoxThePortraitCanvasAndOthersUseTheWholeWindow) {
  struct Case {
    Vec2 window;
    Rect expected;
  } cases[] = {
      {{540, 960}, {{0, 0}, {540, 960}}},        // exactly portrait
      {{540, 1200}, {{0, 0}, {540, 1200}}},      // taller: the canvas grows downwards
      {{1920, 1080}, {{656, 0}, {608, 1080}}},   // landscape: bars at both sides
      {{1000, 960}, {{230, 0}, {540, 960}}},     // a little wider than portrait
      {{541, 960}, {{0, 0}, {540, 960}}},        // one pixel too wide: the canvas keeps its shape
  };
  for (const Case& c : cases) {
    Rect r = PortraitViewport(c.window);
    EXPECT_EQ(r, c.expected) << c.window.x << "x" << c.window.y;
    EXPECT_LE(r.min.x + r.size.x, c.window.x);
    if (r.size.x < c.window.x) {
      EXPECT_NEAR(r.size.x / r.size.y, 1080.0f / 1920.0f, 0.001f) << "never stretched";
    }
  }
}

}  // namespace
}  // namespace khela
