/*
 * Builds a sprite's outline as points and hands it to the draw list. The points go from unit space
 * to the sized and flipped box, then through the object's transform to the world, and in Draw
 * through the view to the screen. Pictures are drawn by their four corners, other shapes as filled
 * polygons.
 */
#include "platform/media/sprite_renderer.h"

#include <cmath>

#include "platform/engine/game_object.h"

namespace khela {
namespace {
constexpr float kRad = 3.14159265358979f / 180.0f;
constexpr float kDegreesPerStep = 9.0f;

// Adds both end points, so there is one point more than steps. A 90 degree sweep takes 10 steps
// and gives 11 points; small sweeps still get 3 steps. A negative sweep runs clockwise.
void AddArc(std::vector<Vec2>& out, float startDeg, float sweepDeg) {
  int steps = std::max(3, static_cast<int>(std::ceil(std::fabs(sweepDeg) / kDegreesPerStep)));
  for (int i = 0; i <= steps; ++i) {
    float a = (startDeg + sweepDeg * static_cast<float>(i) / static_cast<float>(steps)) * kRad;
    out.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
  }
}
}  // namespace

std::vector<Vec2> SpriteRenderer::LocalOutline() const {
  // Unit space first (-0.5..0.5), then the box size and the flips.
  std::vector<Vec2> unit;
  switch (sprite.shape) {
    case Sprite::Shape::Rectangle:
    case Sprite::Shape::Picture:
      unit = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
      break;
    case Sprite::Shape::Circle:
      AddArc(unit, 0, 360);
      // A full circle takes 40 steps, so 41 points become 40.
      unit.pop_back();  // the closing point repeats the first
      break;
    case Sprite::Shape::Wedge: {
      float sweep = std::clamp(sprite.sweepDeg, -360.0f, 360.0f);
      // A slice with no width has no area, so the outline is empty.
      if (sweep == 0) return {};
      unit.push_back({0, 0});  // the fan centre: a slice wider than half a turn still fans correctly
      AddArc(unit, sprite.startDeg, sweep);
      break;
    }
    case Sprite::Shape::Polygon:
      unit = sprite.points;
      break;
  }
  // A flip moves the points but keeps their order, so a picture's first corner is still its
  // top-left and the image appears mirrored.
  float sx = size.x * (flipX ? -1.0f : 1.0f), sy = size.y * (flipY ? -1.0f : 1.0f);
  for (Vec2& p : unit) p = {p.x * sx, p.y * sy};
  return unit;
}

std::vector<Vec2> SpriteRenderer::WorldOutline() const {
  std::vector<Vec2> pts = LocalOutline();
  const Transform& t = transform();
  for (Vec2& p : pts) p = t.TransformPoint(p);
  return pts;
}

void SpriteRenderer::Draw(DrawList& out, const View& view) {
  if (color.a <= 0) return;
  std::vector<Vec2> pts = WorldOutline();
  for (Vec2& p : pts) p = view.WorldToScreen(p);
  if (sprite.shape == Sprite::Shape::Picture) {
    // Picture outlines have exactly four points, which makes these indexes valid.
    Vec2 corners[4] = {pts[0], pts[1], pts[2], pts[3]};
    // A missing or empty picture still paints its box in the plain colour.
    if (sprite.image && !sprite.image->empty())
      out.FillImage(corners, sprite.image, color);
    else
      out.FillQuad(corners, color);
    return;
  }
  out.FillPolygon(pts, color);
}

}  // namespace khela
