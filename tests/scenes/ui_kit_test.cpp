// The kit's buttons on a real canvas: small ones still take a finger's press over the
// whole touch target, and a disabled one takes none; a window's dismiss control sits in
// its top-right corner and does what Escape / Back does.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/layer.h"
#include "scenes/dismiss_control.h"
#include "scenes/ui_kit.h"

namespace khela {
namespace {

TEST(UiKitTest, ButtonsTakePressesOverTheWholeTouchTargetUnlessDisabled) {
  struct Case {
    const char* what;
    bool round;
    float asked;    // the height (or round size) asked for, under the touch target
    float offset;   // how far below the centre the press lands, canvas units
    bool disabled;
    bool clicked;
  };
  const float edge = theme::kMinTouch / 2 - 4;  // inside the target, outside the asked size
  const Case cases[] = {
      {"low button, press near the target's edge", false, 60, edge, false, true},
      {"small round button, press near the edge", true, 40, edge, false, true},
      {"press beyond the target", false, 60, theme::kMinTouch / 2 + 8, false, false},
      {"disabled button", false, 60, 0, true, false},
  };
  for (const Case& c : cases) {
    Engine engine;
    GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    RectTransform::Of(canvas);
    int clicks = 0;
    Button& b = c.round ? ui_kit::IconButton(engine, canvas, "Close", Icon::Close, {0, -400}, [&] { ++clicks; },
                                             {0.5f, 1}, c.asked)
                        : ui_kit::ButtonWith(engine, canvas, "Go", "Go", {0, -400}, [&] { ++clicks; }, {300, c.asked});
    b.interactable = !c.disabled;
    engine.Tick(1.0 / 60.0);
    const Rect r = RectTransform::Of(b.gameObject()).ScreenRect();
    EXPECT_GE(r.size.y * 1920 / engine.screenSize().y, theme::kMinTouch - 0.5f) << c.what;
    const float scale = engine.screenSize().y / 1920;
    const Vec2 at = RectTransform::Of(b.gameObject()).ScreenCenter() + Vec2{0, c.offset * scale};
    engine.input().FeedPointerPress(at);
    engine.Tick(1.0 / 60.0);
    engine.input().FeedPointerRelease(at);
    engine.Tick(1.0 / 60.0);
    EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.what;
  }
}

struct DialogOnCanvas {
  Engine engine;
  GameObject* canvas = nullptr;
  Layer* layer = nullptr;
  int dismissed = 0;
  int escapedBefore = 0;

  DialogOnCanvas() {
    canvas = &engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    RectTransform::Of(*canvas);
    // The window's own Escape handler, set before the dismiss control: it is replaced,
    // so the X and Escape cannot drift apart.
    layer = &ui_kit::Dialog(engine, *canvas, "Window", {900, 700}, {0, 0}, [this] { ++escapedBefore; });
    ui_kit::DismissControl(engine, layer->gameObject(), "WindowClose", [this] {
      ++dismissed;
      layer->Close();
    });
    engine.Tick(1.0 / 60.0);
  }
  void Tap(Vec2 at) {
    engine.input().FeedPointerPress(at);
    engine.Tick(1.0 / 60.0);
    engine.input().FeedPointerRelease(at);
    engine.Tick(1.0 / 60.0);
  }
  void Key(Key k) {
    engine.input().FeedKeyDown(k);
    engine.Tick(1.0 / 60.0);
    engine.input().FeedKeyUp(k);
    engine.Tick(1.0 / 60.0);
  }
};

TEST(UiKitTest, TheDismissControlSitsInTheTopRightCornerAndEscapeDoesTheSame) {
  {
    DialogOnCanvas d;
    GameObject* x = d.engine.Find("Window/WindowClose");
    ASSERT_NE(x, nullptr);
    Rect window = RectTransform::Of(d.layer->gameObject()).rect();
    Rect cross = RectTransform::Of(*x).rect();
    EXPECT_GE(cross.size.x, theme::kMinTouch - 0.01f);
    EXPECT_GE(cross.size.y, theme::kMinTouch - 0.01f);
    // Inside the window, in its top-right quarter.
    EXPECT_GE(cross.min.x, window.min.x + window.size.x / 2);
    EXPECT_LE(cross.Max().x, window.Max().x);
    EXPECT_GE(cross.min.y, window.min.y + window.size.y / 2);
    EXPECT_LE(cross.Max().y, window.Max().y);
    d.Tap(RectTransform::Of(*x).ScreenCenter());
    EXPECT_EQ(d.dismissed, 1);
    EXPECT_FALSE(d.layer->gameObject().activeSelf());
  }
  {
    DialogOnCanvas d;
    d.Key(Key::Escape);
    EXPECT_EQ(d.dismissed, 1);
    EXPECT_EQ(d.escapedBefore, 0);
    EXPECT_FALSE(d.layer->gameObject().activeSelf());
  }
}

}  // namespace
}  // namespace khela
