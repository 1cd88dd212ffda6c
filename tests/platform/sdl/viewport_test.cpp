#include <gtest/gtest.h>

#include <optional>

#include "platform/sdl/window_fit.h"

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

// A window of `window` coordinates whose renderer has `scale` pixels per coordinate:
// the canvas box (renderer pixels) and where the pointer lands on the canvas at the
// box's corners and middle, and in the bar beside it.
TEST(CanvasPoint, ThePointerLandsOnTheCanvasInEveryWindowShapeAndDensity) {
  struct Case {
    Vec2 window;
    float scale;
    Rect canvas;
  } cases[] = {
      {{540, 960}, 1, {{0, 0}, {540, 960}}},      // opened size
      {{540, 960}, 2, {{0, 0}, {1080, 1920}}},    // high density: twice the pixels
      {{1920, 1080}, 1, {{656, 0}, {608, 1080}}}, // landscape: bars at both sides
      {{960, 540}, 2, {{656, 0}, {608, 1080}}},   // landscape at high density
      {{675, 1200}, 1, {{0, 0}, {675, 1200}}},    // resized, aspect kept
      {{1000, 960}, 1, {{230, 0}, {540, 960}}},   // a little wider than portrait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y << " at " << c.scale << "x");
    const Vec2 pixels = c.window * c.scale;
    const Rect canvas = PortraitViewport(pixels);
    EXPECT_EQ(canvas, c.canvas);
    // Window coordinates of a renderer pixel.
    auto at = [&](Vec2 px) { return CanvasPoint(px / c.scale, c.window, pixels, canvas); };
    EXPECT_EQ(at(canvas.min), Vec2(0, 0)) << "top-left corner";
    EXPECT_EQ(at(canvas.Max()), canvas.size) << "bottom-right corner";
    EXPECT_EQ(at(canvas.Center()), canvas.size / 2) << "middle";
    if (canvas.min.x > 0) {
      EXPECT_LT(at({canvas.min.x / 2, canvas.size.y / 2}).x, 0) << "left bar: off the canvas";
    }
    // A touch gives its place as a fraction of the window.
    const Vec2 middle{canvas.Center().x / pixels.x, 0.5f};
    EXPECT_EQ(CanvasPoint(middle, {1, 1}, pixels, canvas), canvas.size / 2) << "touch in the middle";
  }
  // Before the window reports a size, only the canvas offset is taken off.
  EXPECT_EQ(CanvasPoint({700, 300}, {0, 0}, {1920, 1080}, {{656, 0}, {608, 1080}}), Vec2(44, 300));
}

// A window the player drags to `now` from `last` is held to the aspect it opened with:
// the side dragged further (relative to its length) leads.
TEST(KeptAspect, AResizedWindowKeepsItsAspectLedByTheSideDraggedFurther) {
  constexpr float kPortrait = 540.0f / 960.0f;
  struct Case {
    WindowSize now, last;
    float aspect;
    std::optional<WindowSize> kept;
  } cases[] = {
      {{600, 960}, {540, 960}, kPortrait, WindowSize{600, 1067}},    // wider: the height follows
      {{540, 1200}, {540, 960}, kPortrait, WindowSize{675, 1200}},   // taller: the width follows
      {{700, 1000}, {540, 960}, kPortrait, WindowSize{700, 1244}},   // both, the width further
      {{560, 1400}, {540, 960}, kPortrait, WindowSize{788, 1400}},   // both, the height further
      {{300, 900}, {540, 960}, kPortrait, WindowSize{300, 533}},     // narrower: shorter too
      {{270, 480}, {540, 960}, kPortrait, WindowSize{270, 480}},     // halved: already fits
      {{1, 100}, {400, 100}, 4.0f, WindowSize{1, 1}},                // never below one pixel
      {{540, 960}, {540, 960}, kPortrait, std::nullopt},             // no change
      {{0, 960}, {540, 960}, kPortrait, std::nullopt},               // no size yet
      {{600, 960}, {540, 960}, 0.0f, std::nullopt},                  // no aspect to keep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.last.w << "x" << c.last.h << " -> " << c.now.w << "x" << c.now.h);
    std::optional<WindowSize> kept = KeptAspect(c.now, c.last, c.aspect);
    ASSERT_EQ(kept.has_value(), c.kept.has_value());
    if (!kept) continue;
    EXPECT_EQ(kept->w, c.kept->w);
    EXPECT_EQ(kept->h, c.kept->h);
  }
}

}  // namespace
}  // namespace khela
