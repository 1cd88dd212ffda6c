// Rectangles from anchors, through a canvas scaled to different screens.
#include <ostream>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace khela {
namespace {

void ExpectRect(Rect got, Rect want) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
  EXPECT_NEAR(got.size.x, want.size.x, 1e-3f);
  EXPECT_NEAR(got.size.y, want.size.y, 1e-3f);
}

struct ScreenCase {
  Vec2 screen;
  float scale;     // pixels per canvas unit
  Vec2 canvasSize; // canvas units
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.screen.x << "x" << c.screen.y; }

class CanvasScaling : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CanvasScaling, AnchoredRectanglesFollowTheScaledCanvas) {
  const ScreenCase& sc = GetParam();
  EngineOptions opt;
  opt.screenSize = sc.screen;
  Engine engine(opt);
  GameObject& root = engine.CreateObject("Canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), sc.scale);
  ExpectRect(RectTransform::Of(root).rect(), {{0, 0}, sc.canvasSize});

  // A panel filling the canvas less margins, a header across its top, a button at the
  // header's right end, and a box pinned to the canvas's centre.
  GameObject& panel = engine.CreateObject("Panel", root);
  RectTransform::Of(panel).Stretch(40, 60, 100, 200);
  GameObject& header = engine.CreateObject("Header", panel);
  auto& h = RectTransform::Of(header);
  h.anchorMin = {0, 1};
  h.anchorMax = {1, 1};
  h.pivot = {0.5f, 1};
  h.sizeDelta = {0, 150};
  h.anchoredPosition = {0, -10};
  GameObject& close = engine.CreateObject("Close", header);
  auto& c = RectTransform::Of(close);
  c.Place({1, 0.5f}, {-50, 0}, {80, 80});
  GameObject& box = engine.CreateObject("Box", root);
  RectTransform::Of(box).Place({0.5f, 0.5f}, {0, 0}, {300, 200});

  Vec2 cs = sc.canvasSize;
  Rect panelRect{{40, 100}, {cs.x - 100, cs.y - 300}};
  ExpectRect(RectTransform::Of(panel).rect(), panelRect);
  Rect headerRect{{40, panelRect.Max().y - 10 - 150}, {panelRect.size.x, 150}};
  ExpectRect(h.rect(), headerRect);
  ExpectRect(c.rect(), {{headerRect.Max().x - 50 - 40, headerRect.min.y + 75 - 40}, {80, 80}});
  ExpectRect(RectTransform::Of(box).rect(), {{cs.x / 2 - 150, cs.y / 2 - 100}, {300, 200}});

  // In pixels: y flips (the screen's origin is its top-left corner) and everything scales.
  Rect px = RectTransform::Of(box).ScreenRect();
  ExpectRect(px, {{(cs.x / 2 - 150) * sc.scale, sc.screen.y - (cs.y / 2 + 100) * sc.scale}, {300 * sc.scale, 200 * sc.scale}});
  Vec2 back = canvas.ScreenToCanvas(canvas.CanvasToScreen(Vec2{123, 456}));
  EXPECT_NEAR(back.x, 123, 1e-3f);
  EXPECT_NEAR(back.y, 456, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling,
                         ::testing::Values(ScreenCase{{1080, 1920}, 1.0f, {1080, 1920}},
                                           ScreenCase{{540, 960}, 0.5f, {1080, 1920}},
                                           // Wider than portrait: height decides, the canvas grows wider.
                                           ScreenCase{{1920, 1080}, 0.5625f, {1920 / 0.5625f, 1920}},
                                           // Taller and narrow: width decides, the canvas grows taller.
                                           ScreenCase{{720, 1600}, 720.0f / 1080, {1080, 1600 * 1080.0f / 720}}));

TEST(RectTransform, ObjectsWithoutARectTransformAreSkippedForTheParentRectangle) {
  Engine engine;
  GameObject& root = engine.CreateObject("Canvas");
  root.AddComponent<Canvas>();
  GameObject& panel = engine.CreateObject("Panel", root);
  RectTransform::Of(panel).Place({0, 0}, {200, 300}, {400, 600});
  GameObject& plain = engine.CreateObject("Group", panel);  // no rectangle of its own
  GameObject& child = engine.CreateObject("Child", plain);
  RectTransform::Of(child).Stretch(10, 10, 10, 10);
  ExpectRect(RectTransform::Of(child).rect(), {{10, 10}, {380, 580}});
}

}  // namespace
}  // namespace khela
