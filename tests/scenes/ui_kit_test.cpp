// The kit's buttons on a real canvas: small ones still take a finger's press over the
// whole touch target, and a disabled one takes none.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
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

}  // namespace
}  // namespace khela
