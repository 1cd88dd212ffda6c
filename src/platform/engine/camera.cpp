/*
 * Maps pixels, whose y grows downward, to world units and back; each conversion undoes the other's
 * steps in reverse order.
 */
#include "platform/engine/camera.h"

#include "platform/engine/engine.h"

namespace khela {

float Camera::aspect() const {
  Vec2 s = engine().screenSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

float Camera::PixelsPerUnit() const {
  return orthographicSize > 0 ? engine().screenSize().y / (2 * orthographicSize) : 1.0f;
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
  Vec2 s = engine().screenSize();
  float ppu = PixelsPerUnit();
  // On an 800x600 screen with size 5, a unit is 60 pixels, so pixel (400, 0) gives view (0, 5).
  Vec2 view{(screen.x - s.x / 2) / ppu, (s.y / 2 - screen.y) / ppu};
  return view.Rotated(transform().rotation()) + transform().position();
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  Vec2 s = engine().screenSize();
  float ppu = PixelsPerUnit();
  Vec2 view = (world - transform().position()).Rotated(-transform().rotation());
  return {s.x / 2 + view.x * ppu, s.y / 2 - view.y * ppu};
}

}  // namespace khela
