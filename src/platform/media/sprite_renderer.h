#pragma once
// SpriteRenderer: paints a Sprite in the world at its object's position, rotation and
// scale, through the main camera. Higher `sortingOrder` paints later (on top); equal
// orders paint in object creation order.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/drawable.h"
#include "platform/media/sprite.h"

namespace khela {

class SpriteRenderer : public Component, public Drawable {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(Sprite s, Vec2 size = {1, 1}, Color c = Color::White(), int order = 0)
      : sprite(std::move(s)), size(size), color(c), sortingOrder(order) {}

  Sprite sprite;
  Vec2 size{1, 1};  // world units, before the object's scale
  Color color = Color::White();  // fill colour, or the picture's tint
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;

  int DrawOrder() const override { return sortingOrder; }
  void Draw(DrawList& out, const View& view) override;

  // The sprite's outline in world space (a polygon for every shape; the picture's
  // corners top-left, top-right, bottom-right, bottom-left).
  std::vector<Vec2> WorldOutline() const;

 private:
  std::vector<Vec2> LocalOutline() const;
};

}  // namespace khela
