/*
 * Checks how the camera converts between screen pixels and world units, and how the input turns
 * fed events into state that holds for a frame. Fed input becomes visible when it is latched,
 * which the tests reach through Engine::Tick or by calling Latch themselves.
 */
#include <gtest/gtest.h>

#include "fixture.h"

namespace khela {
namespace {

TEST(Camera, ScreenAndWorldMapBothWaysWithRotation) {
  Engine e({.screenSize = {1080, 1920}});
  auto& cam = e.CreateObject("cam").AddComponent<Camera>();
  cam.orthographicSize = 8;  // 16 units tall -> 120 px a unit
  EXPECT_FLOAT_EQ(cam.aspect(), 1080.0f / 1920.0f);
  // 120 px right of the centre is 1 unit and 240 px above it is 2 units; screen y grows downwards,
  // so the smaller y gives the positive result.
  Vec2 w = cam.ScreenToWorld({540 + 120, 960 - 240});
  EXPECT_NEAR(w.x, 1, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  cam.transform().SetPosition({3, 0});
  cam.transform().SetRotation(180);  // the second player's view: turned half round
  // World x 4 lies 1 unit right of the camera at 3; the half turn puts it 120 px left of the
  // centre, at 420.
  Vec2 s = cam.WorldToScreen({4, 0});
  EXPECT_NEAR(s.x, 540 - 120, 1e-3);
  Vec2 back = cam.ScreenToWorld(s);
  EXPECT_NEAR(back.x, 4, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
  EXPECT_EQ(e.mainCamera(), &cam);
}

TEST(Input, PressesAndKeysLastOneFrame) {
  Engine e;
  Input& in = e.input();
  in.FeedPointerPress({10, 20});
  in.FeedKeyDown(KeyFromName("L"));
  in.FeedText("ab");
  e.Tick(test::kFrame);
  EXPECT_TRUE(in.PointerPressed());
  EXPECT_TRUE(in.PointerHeld());
  EXPECT_EQ(in.PointerPosition(), (Vec2{10, 20}));
  EXPECT_TRUE(in.KeyPressed(Key::L));
  EXPECT_EQ(in.TypedText(), "ab");
  e.Tick(test::kFrame);
  // Pressed covers one frame, while held lasts until the release is fed.
  EXPECT_FALSE(in.PointerPressed());
  EXPECT_TRUE(in.PointerHeld());
  EXPECT_FALSE(in.KeyPressed(Key::L));
  EXPECT_TRUE(in.KeyHeld(Key::L));
  EXPECT_TRUE(in.TypedText().empty());
  in.FeedPointerRelease({12, 20});
  in.FeedKeyUp(Key::L);
  e.Tick(test::kFrame);
  EXPECT_TRUE(in.PointerReleased());
  EXPECT_FALSE(in.PointerHeld());
  EXPECT_FALSE(in.KeyHeld(Key::L));
}

TEST(Input, WheelNotchesAddUpForOneFrame) {
  Input in;
  in.FeedWheel(1);
  in.FeedWheel(2);
  in.Latch();
  EXPECT_FLOAT_EQ(in.WheelDelta(), 3);
  in.Latch();
  EXPECT_FLOAT_EQ(in.WheelDelta(), 0);
}

TEST(Input, KeyNamesRoundTrip) {
  for (const char* name : {"Escape", "Return", "Backspace", "L", "Z", "0", "9", "Space", "PageUp", "PageDown"})
    EXPECT_EQ(KeyName(KeyFromName(name)), name);
  // An alias: it maps to Return, whose name is "Return", so it would fail the round trip above.
  EXPECT_EQ(KeyFromName("Enter"), Key::Return);
  EXPECT_EQ(KeyFromName("NoSuchKey"), Key::Unknown);
}

}  // namespace
}  // namespace khela
