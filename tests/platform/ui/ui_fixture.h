#pragma once
// The smallest interface scene: one engine, one root canvas, and helpers that work the
// pointer the way a player's finger would, one frame at a time on the fixed clock.
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace khela::test {

constexpr double kFrame = 1.0 / 60.0;

class UiTest : public ::testing::Test {
 protected:
  explicit UiTest(Vec2 screen = {1080, 1920}) : engine(MakeOptions(screen)) {
    canvasObject = &engine.CreateObject("Canvas");
    canvas = &canvasObject->AddComponent<Canvas>();
  }

  static EngineOptions MakeOptions(Vec2 screen) {
    EngineOptions o;
    o.screenSize = screen;
    return o;
  }

  // A child of `parent` (the canvas when null) with a fixed box: pivot at `centre`
  // (canvas units from the parent's lower-left corner), `size` big.
  template <typename W = RectTransform>
  W& Add(std::string name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
    GameObject& o = engine.CreateObject(std::move(name), parent ? *parent : *canvasObject);
    RectTransform::Of(o).Place({0, 0}, centre, size);
    if constexpr (std::is_same_v<W, RectTransform>) return RectTransform::Of(o);
    else return o.AddComponent<W>();
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Tick(kFrame);
  }
  Vec2 ToScreen(Vec2 canvasPoint) const { return canvas->CanvasToScreen(canvasPoint); }
  void Press(Vec2 canvasPoint) {
    engine.input().FeedPointerPress(ToScreen(canvasPoint));
    Frame();
  }
  void Release(Vec2 canvasPoint) {
    engine.input().FeedPointerRelease(ToScreen(canvasPoint));
    Frame();
  }
  void Tap(Vec2 canvasPoint) {
    Press(canvasPoint);
    Release(canvasPoint);
  }

  Engine engine;
  GameObject* canvasObject;
  Canvas* canvas;
};

}  // namespace khela::test
