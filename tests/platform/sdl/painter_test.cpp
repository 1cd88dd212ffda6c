// The window's painter, painting into memory: what lands on which pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/image.h"
#include "platform/media/sprite_renderer.h"
#include "platform/sdl/shape_cache.h"
#include "platform/ui/shapes.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/painter.h"

namespace khela {
namespace {

constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    canvas_ = OffscreenPainter::Create(200, 100, error);
    ASSERT_TRUE(canvas_) << error;
    list_.clearColor = kBlue;
  }
  Image Paint() { return canvas_->Paint(list_); }
  static void ExpectColor(const Image& img, int x, int y, Color want) {
    Color got = img.GetPixel(x, y);
    EXPECT_NEAR(got.r, want.r, 0.02) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 0.02) << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 0.02) << x << "," << y;
  }
  // Whether any pixel of the area differs from the clear colour.
  static bool Painted(const Image& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (img.GetPixel(x, y) != kBlue) return true;
    return false;
  }

  std::unique_ptr<OffscreenPainter> canvas_;
  DrawList list_;
};

TEST_F(PainterTest, FillsShapesWhereTheyAreAndBlendsAlpha) {
  list_.FillRect({{10, 10}, {20, 20}}, kRed);                 // top-left 10,10, 20 x 20
  list_.FillCircle({100, 50}, 20, Color{0, 1, 0, 1});
  list_.FillRect({{150, 10}, {40, 40}}, Color{1, 1, 1, 0.5f});  // half white over blue
  Image img = Paint();
  ExpectColor(img, 20, 20, kRed);
  ExpectColor(img, 5, 5, kBlue);
  ExpectColor(img, 35, 35, kBlue);
  ExpectColor(img, 100, 50, {0, 1, 0, 1});
  ExpectColor(img, 100, 75, kBlue);  // below the circle
  ExpectColor(img, 170, 30, {0.5f, 0.5f, 1, 1});
}

TEST_F(PainterTest, ReuploadsAnImageWhenItChangesAndDropsItWhenItIsGone) {
  auto image = std::make_shared<Image>(2, 2, kRed);
  Vec2 corners[4] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  list_.FillImage(corners, image, Color::White());
  ExpectColor(Paint(), 25, 25, kRed);
  EXPECT_EQ(canvas_->painter().cachedImages(), 1u);

  // Same picture, new pixels: the cached texture must not be shown stale.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) image->SetPixel(x, y, Color{0, 1, 0, 1});
  ExpectColor(Paint(), 25, 25, {0, 1, 0, 1});

  // A tint multiplies the picture.
  list_.Clear();
  list_.FillImage(corners, image, Color{0.5f, 0.5f, 0.5f, 1});
  ExpectColor(Paint(), 25, 25, {0, 0.5f, 0, 1});

  list_.Clear();
  image.reset();
  Paint();
  EXPECT_EQ(canvas_->painter().cachedImages(), 0u);
}

TEST_F(PainterTest, ClipsACommandToItsRectangle) {
  list_.FillRect({{0, 0}, {200, 100}}, kRed);
  list_.commands.back().clip = Rect{{0, 0}, {100, 100}};  // the left half only
  list_.FillRect({{0, 0}, {10, 10}}, Color{0, 1, 0, 1});   // after the clip: unclipped
  Image img = Paint();
  ExpectColor(img, 50, 50, kRed);
  ExpectColor(img, 150, 50, kBlue);
  ExpectColor(img, 5, 5, {0, 1, 0, 1});
}

TEST_F(PainterTest, TextLandsInItsRectangleByAlignmentAndWraps) {
  struct Case {
    TextAlign align;
    int x0, x1;  // where the ink must be
    int emptyX0, emptyX1;  // where it must not be
  } cases[] = {
      {TextAlign::Left, 0, 60, 120, 200},
      {TextAlign::Right, 140, 200, 0, 80},
  };
  for (const auto& c : cases) {
    list_.Clear();
    list_.Text("Hi", {{0, 0}, {200, 40}}, 24, kRed, c.align, TextVAlign::Top, false);
    Image img = Paint();
    EXPECT_TRUE(Painted(img, c.x0, 0, c.x1, 40));
    EXPECT_FALSE(Painted(img, c.emptyX0, 0, c.emptyX1, 100));
    EXPECT_FALSE(Painted(img, 0, 45, 200, 100)) << "ink below a one-line top-aligned run";
  }
  // Red ink: the run's colour reaches the glyphs.
  list_.Clear();
  list_.Text("H", {{0, 0}, {200, 100}}, 60, kRed, TextAlign::Center, TextVAlign::Middle, false);
  Image big = Paint();
  bool red = false;
  for (int y = 0; y < 100 && !red; ++y)
    for (int x = 0; x < 200 && !red; ++x) red = big.GetPixel(x, y).r > 0.9f && big.GetPixel(x, y).b < 0.1f;
  EXPECT_TRUE(red);

  // Wrapped into a narrow column, the words go below each other.
  list_.Clear();
  list_.Text("Hello Hello Hello", {{0, 0}, {80, 100}}, 16, kRed, TextAlign::Left, TextVAlign::Top, true);
  Image wrapped = Paint();
  EXPECT_TRUE(Painted(wrapped, 0, 0, 80, 18));
  EXPECT_TRUE(Painted(wrapped, 0, 36, 80, 60)) << "a third line";
  EXPECT_FALSE(Painted(wrapped, 90, 0, 200, 100)) << "ink outside the column";
  EXPECT_GT(canvas_->painter().cachedTextLines(), 0u);
}


// The largest difference of one channel between two pictures of one size, in 1/255 steps.
int MaxDifference(const Image& a, const Image& b) {
  int most = 0;
  for (size_t i = 0; i < a.pixels().size(); ++i) most = std::max(most, std::abs(a.pixels()[i] - b.pixels()[i]));
  return most;
}

TEST_F(PainterTest, ShapesDrawnFrameAfterFrameComeFromTheirStoredPictureUnchanged) {
  // Soft shadow, gradient card and a translucent box over them: one command of
  // overlapping shapes. Then a clipped shape of its own.
  shapes::FillSoftShadow(list_, {{20, 20}, {100, 60}}, 16, 10, Color{0, 0, 0, 0.5f});
  shapes::FillRoundedGradient(list_, {{20, 14}, {100, 60}}, 16, Color{1, 0.9f, 0.6f, 1}, Color{0.8f, 0.5f, 0.1f, 1});
  shapes::FillRoundedRect(list_, {{60, 30}, {100, 50}}, 12, Color{1, 1, 1, 0.4f});
  DrawList clipped;
  shapes::FillRoundedRect(clipped, {{130, 5}, {60, 90}}, 20, kRed);
  list_.commands.push_back(clipped.commands.back());
  list_.commands.back().clip = Rect{{130, 5}, {60, 45}};
  const Image direct = Paint();
  EXPECT_EQ(canvas_->painter().cachedShapes(), 0u) << "a shape seen once is filled directly";
  Paint();
  EXPECT_EQ(canvas_->painter().cachedShapes(), 2u);
  const Image stored = Paint();
  // The stored picture holds eight-bit colours already blended once: a level or a few
  // apart where translucent shapes overlap, never a different colour.
  EXPECT_LE(MaxDifference(direct, stored), 6);
  ExpectColor(stored, 100, 60, {0.9f, 0.75f, 0.52f, 1});  // the white box over the card, blended
  ExpectColor(stored, 160, 80, kBlue);  // clipped away from the stored picture too

  // The same shapes moved by whole pixels reuse the pictures, where they now are.
  for (auto& c : list_.commands)
    for (auto& v : c.vertices) v.pos.x -= 10;
  list_.commands.back().clip = Rect{{120, 5}, {60, 45}};
  const Image moved = Paint();
  EXPECT_EQ(canvas_->painter().cachedShapes(), 2u);
  ExpectColor(moved, 150, 20, kRed);
  ExpectColor(moved, 185, 20, kBlue);
}

TEST_F(PainterTest, AShapeThatChangesEveryFrameIsNeverStoredAndUnusedPicturesGo) {
  for (int frame = 0; frame < 10; ++frame) {
    list_.Clear();
    shapes::FillRoundedRect(list_, {{10.0f + frame * 0.25f, 10}, {120, 70}}, 16, kRed);  // easing in
    Paint();
    EXPECT_EQ(canvas_->painter().cachedShapes(), 0u) << frame;
  }
  Paint();
  Paint();
  EXPECT_EQ(canvas_->painter().cachedShapes(), 1u) << "at rest, it is stored";
  list_.Clear();
  for (int64_t frame = 0; frame <= ShapeCache::kKeepFrames; ++frame) Paint();
  EXPECT_EQ(canvas_->painter().cachedShapes(), 0u);
}

TEST_F(PainterTest, AMovingSpriteLeavesTheStillOnesUnderItStored) {
  // A board (two still sprites of one draw order) and a token over it (a higher order)
  // that moves a fraction of a pixel every frame.
  EngineOptions o;
  o.screenSize = {200, 100};
  Engine engine(o);
  engine.CreateObject("Main Camera").AddComponent<Camera>().orthographicSize = 5;  // 10 pixels a unit
  engine.CreateObject("Board").AddComponent<SpriteRenderer>(Sprite::Rectangle(), Vec2{8, 8}, kRed, 0);
  engine.CreateObject("Square").AddComponent<SpriteRenderer>(Sprite::Circle(), Vec2{6, 6}, Color::White(), 0);
  GameObject& token = engine.CreateObject("Token");
  token.AddComponent<SpriteRenderer>(Sprite::Circle(), Vec2{6, 6}, Color{0, 1, 0, 1}, 1);
  for (int frame = 0; frame < 4; ++frame) {
    token.transform().SetPosition({0.013f * frame, 0});
    list_.Clear();
    engine.Render(list_);
    Paint();
  }
  ASSERT_EQ(list_.commands.size(), 2u) << "one command for each draw order";
  EXPECT_EQ(canvas_->painter().cachedShapes(), 1u) << "the board's, not the token's";
}

}  // namespace
}  // namespace khela
