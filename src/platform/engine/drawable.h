#pragma once
// Drawable: a component that paints into the frame's DrawList. The engine paints
// drawables by layer (world first, then interface), then by order, then by creation.
#include "platform/engine/draw_list.h"
#include "platform/engine/math.h"

namespace khela {

class Camera;

struct View {
  Vec2 screen;                   // pixels
  const Camera* camera = nullptr;
  Vec2 WorldToScreen(Vec2 world) const;
  float PixelsPerUnit() const;
};

class Drawable {
 public:
  enum Layer { kWorld = 0, kInterface = 1 };
  virtual ~Drawable() = default;
  virtual int DrawLayer() const { return kWorld; }
  virtual int DrawOrder() const { return 0; }
  virtual void Draw(DrawList& out, const View& view) = 0;
};

}  // namespace khela
