/*
 * Renders small scenes through a real Engine and camera and inspects the resulting DrawList, with
 * no window or GPU. A test places objects in world units, calls Render, and compares vertex
 * positions, colours and texture coordinates with pixel values worked out by hand. World y points
 * up and screen y points down, so a higher object has a smaller pixel y. Objects are told apart by
 * colour, and each Render reflects the components as they are at that moment.
 */
#include "platform/media/sprite_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"

namespace khela {
namespace {

// Starts inside out, so the first matching vertex sets all four sides. If nothing matches it stays
// inside out and the bounds checks fail.
struct Box {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

// Compares colours exactly, so two objects measured separately need different colours.
Box BoundsOf(const DrawList& list, Color color) {
  Box b;
  for (const DrawCommand& c : list.commands)
    for (const DrawVertex& v : c.vertices)
      if (v.color == color) {
        b.minX = std::min(b.minX, v.pos.x);
        b.maxX = std::max(b.maxX, v.pos.x);
        b.minY = std::min(b.minY, v.pos.y);
        b.maxY = std::max(b.maxY, v.pos.y);
      }
  return b;
}

// Screen 1000 x 500, camera at (2, 1) showing 10 units of height: 50 pixels a unit.
class SpriteRendererTest : public ::testing::Test {
 protected:
  SpriteRendererTest() : engine(EngineOptions{.screenSize = {1000, 500}}) {
    GameObject& cam = engine.CreateObject("Main Camera");
    // The tag marks this camera as the scene's main one.
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({2, 1});
    cam.AddComponent<Camera>().orthographicSize = 5;
  }
  // Starts from an empty list each time, so commands from an earlier render cannot mix with the
  // new ones.
  DrawList Render() {
    DrawList list;
    engine.Render(list);
    return list;
  }
  Engine engine;
  const Color red{1, 0, 0, 1};
  const Color blue{0, 0, 1, 1};
};

TEST_F(SpriteRendererTest, RectangleLandsWhereTheCameraShowsIt) {
  GameObject& o = engine.CreateObject("Box");
  o.transform().SetPosition({4, 3});
  o.AddComponent<SpriteRenderer>(Sprite::Rectangle(), Vec2{2, 1}, red);
  // Centre: (500 + 2 * 50, 250 - 2 * 50) = (600, 150); half extents 50 x 25 pixels.
  Box b = BoundsOf(Render(), red);
  EXPECT_FLOAT_EQ(b.minX, 550);
  EXPECT_FLOAT_EQ(b.maxX, 650);
  EXPECT_FLOAT_EQ(b.minY, 125);
  EXPECT_FLOAT_EQ(b.maxY, 175);

  // Turned a quarter and scaled twice along x: the box stands up and doubles in height.
  o.transform().SetLocalRotation(90);
  // Scale applies along the object's own x before the turn: 2 * 2 = 4 units, which now run up the
  // screen as 200 pixels around y = 150. The 1-unit side becomes the 50-pixel width around x =
  // 600.
  o.transform().SetLocalScale({2, 1});
  b = BoundsOf(Render(), red);
  EXPECT_NEAR(b.minX, 575, 1e-3);
  EXPECT_NEAR(b.maxX, 625, 1e-3);
  EXPECT_NEAR(b.minY, 50, 1e-3);
  EXPECT_NEAR(b.maxY, 250, 1e-3);
}

TEST_F(SpriteRendererTest, ChildFollowsItsParent) {
  GameObject& parent = engine.CreateObject("Parent");
  parent.transform().SetPosition({2, 1});  // the screen centre
  parent.transform().SetLocalRotation(90);
  GameObject& child = engine.CreateObject("Child", parent);
  child.transform().SetLocalPosition({1, 0});  // one unit along the parent's turned x: world (2, 2)
  child.AddComponent<SpriteRenderer>(Sprite::Circle(), Vec2{1, 1}, blue);
  Box b = BoundsOf(Render(), blue);
  // World (2, 2) is one unit above the camera centre: (500, 250 - 50).
  EXPECT_NEAR((b.minX + b.maxX) / 2, 500, 1e-3);
  EXPECT_NEAR((b.minY + b.maxY) / 2, 200, 1e-3);
  EXPECT_NEAR(b.maxX - b.minX, 50, 1e-3);  // diameter one unit
}

TEST_F(SpriteRendererTest, CircleAndWedgeStayOnTheirDisc) {
  GameObject& o = engine.CreateObject("Wheel");
  o.transform().SetPosition({2, 1});
  auto& r = o.AddComponent<SpriteRenderer>(Sprite::Circle(), Vec2{4, 4}, red);
  // Diameter 4 units is a radius of 100 pixels around the screen centre, which is where the object
  // stands.
  DrawList disc = Render();
  ASSERT_EQ(disc.commands.size(), 1u);
  for (const DrawVertex& v : disc.commands[0].vertices)
    EXPECT_LE(Vec2::Distance(v.pos, {500, 250}), 100.0f + 1e-3f);

  // A quarter slice from 0 to 90 degrees: right and above the centre on screen (y down).
  r.sprite = Sprite::Wedge(0, 90);
  Box b = BoundsOf(Render(), red);
  // The slice includes the disc's centre (500, 250), so its box starts there and reaches 100
  // pixels right and 100 up.
  EXPECT_NEAR(b.minX, 500, 1e-3);
  EXPECT_NEAR(b.maxX, 600, 1e-3);
  EXPECT_NEAR(b.minY, 150, 1e-3);
  EXPECT_NEAR(b.maxY, 250, 1e-3);
}

TEST_F(SpriteRendererTest, SortingOrderPaintsHigherLater) {
  GameObject& top = engine.CreateObject("Top");
  top.AddComponent<SpriteRenderer>(Sprite::Rectangle(), Vec2{1, 1}, red, 5);
  GameObject& bottom = engine.CreateObject("Bottom");
  auto& low = bottom.AddComponent<SpriteRenderer>(Sprite::Rectangle(), Vec2{1, 1}, blue, 1);

  // Commands are painted in list order, so the first vertex belongs to whatever lies at the
  // bottom. The scene is rendered again on each call, and at() throws if nothing was drawn.
  auto firstColour = [&] {
    DrawList list = Render();
    return list.commands.at(0).vertices.at(0).color;
  };
  EXPECT_EQ(firstColour(), blue);  // created later, but a lower order
  // Changing the order on a live component counts from the next render; red at 5 is now below blue
  // at 9.
  low.sortingOrder = 9;
  EXPECT_EQ(firstColour(), red);
}

TEST_F(SpriteRendererTest, PictureMapsItsTopLeftAndFlips) {
  auto img = std::make_shared<const Image>(2, 2, Color::White());
  GameObject& o = engine.CreateObject("Pic");
  o.transform().SetPosition({2, 1});
  auto& r = o.AddComponent<SpriteRenderer>(Sprite::Picture(img), Vec2{2, 2});
  // Finds the vertex at a given screen corner and returns its texture coordinate, so the test does
  // not depend on vertex order.
  auto uvAt = [&](Vec2 screen) {
    DrawList list = Render();
    const DrawCommand& c = list.commands.at(0);
    EXPECT_EQ(c.texture, img);
    for (const DrawVertex& v : c.vertices)
      if (Vec2::Distance(v.pos, screen) < 1e-3f) return v.uv;
    // Records the failure without stopping. The returned (-1, -1) matches no expected corner, so
    // the caller's comparison fails too.
    ADD_FAILURE() << "no vertex at " << screen.x << "," << screen.y;
    return Vec2{-1, -1};
  };
  // 2 x 2 units around (500, 250) cover 450 to 550 across and 200 to 300 down, and v grows
  // downwards like the picture's rows.
  EXPECT_EQ(uvAt({450, 200}), (Vec2{0, 0}));  // top-left corner of the picture
  EXPECT_EQ(uvAt({550, 300}), (Vec2{1, 1}));
  r.flipX = true;
  // Flipping swaps u and leaves v and the corner positions alone.
  EXPECT_EQ(uvAt({450, 200}), (Vec2{1, 0}));
}

TEST_F(SpriteRendererTest, HiddenObjectsAndClearColoursPaintNothing) {
  GameObject& o = engine.CreateObject("Ghost");
  // With zero alpha no command is issued at all, not an invisible one.
  auto& r = o.AddComponent<SpriteRenderer>(Sprite::Rectangle(), Vec2{1, 1}, red.WithAlpha(0));
  EXPECT_TRUE(Render().commands.empty());
  // Shows that alpha alone kept the list empty, as nothing else about the object has changed.
  r.color = red;
  EXPECT_FALSE(Render().commands.empty());
  o.SetActive(false);
  EXPECT_TRUE(Render().commands.empty());
}

}  // namespace
}  // namespace khela
