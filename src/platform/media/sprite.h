#pragma once
// Sprite: what a SpriteRenderer paints, in the renderer's local space where the
// sprite fills a box of the renderer's `size` centred on the object. Art is drawn from
// shapes and colours, or from a picture.
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/media/image.h"

namespace khela {

struct Sprite {
  enum class Shape { Rectangle, Circle, Wedge, Polygon, Picture };

  Shape shape = Shape::Rectangle;
  // Wedge: a pie slice of the circle, from `startDeg` sweeping `sweepDeg` counter-clockwise
  // (0 degrees points along the object's local x axis).
  float startDeg = 0;
  float sweepDeg = 360;
  // Polygon: convex outline in unit space (-0.5..0.5 fills the box), in order round it.
  std::vector<Vec2> points;
  // Picture: stretched over the box, top row at the top.
  std::shared_ptr<const Image> image;

  static Sprite Rectangle() { return {}; }
  static Sprite Circle() { Sprite s; s.shape = Shape::Circle; return s; }
  static Sprite Wedge(float startDeg, float sweepDeg) {
    Sprite s;
    s.shape = Shape::Wedge;
    s.startDeg = startDeg;
    s.sweepDeg = sweepDeg;
    return s;
  }
  static Sprite Polygon(std::vector<Vec2> unitPoints) {
    Sprite s;
    s.shape = Shape::Polygon;
    s.points = std::move(unitPoints);
    return s;
  }
  static Sprite Picture(std::shared_ptr<const Image> image) {
    Sprite s;
    s.shape = Shape::Picture;
    s.image = std::move(image);
    return s;
  }
};

}  // namespace khela
