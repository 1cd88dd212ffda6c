#pragma once
// FullScreenSprite: scales its object, once when it starts, so that its sprite covers
// the main camera's whole view: the larger of the width and height ratios, the same on
// both axes, so the picture is cropped on its longer side and never stretched.
#include "platform/engine/component.h"

namespace khela {

class FullScreenSprite : public Component {
 public:
  // Does nothing without a SpriteRenderer on the object or a main camera.
  void ScaleToMatchScreen();

 protected:
  void OnStart() override { ScaleToMatchScreen(); }
};

}  // namespace khela
