#pragma once
// Camera: an orthographic view of the world. `orthographicSize` is half the visible
// height in world units; the width follows the screen's aspect. The camera looks at
// its object's position, turned by its object's rotation.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

  float aspect() const;  // screen width / height
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec2 world) const;
  // Pixels per world unit at the current screen size.
  float PixelsPerUnit() const;
};

}  // namespace khela
