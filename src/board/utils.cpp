/*
 * Turns a box probe into line segments: its start outline, its end outline and the four grey
 * tracks between matching corners. All drawing ends in DrawLine, which does nothing when the
 * engine has no sink attached.
 */
#include "board/utils.h"

#include <cmath>
#include <limits>

#include "platform/engine/engine.h"

namespace khela {

void Utils::DrawLine(Engine& engine, Vec2 from, Vec2 to, Color color) {
  if (const LineSink& sink = engine.Get<DebugLines>().sink) sink(from, to, color);
}

void Utils::DrawBox(Engine& engine, const Box& box, Color color) {
  // The corners run left to right and then top to bottom, so these four pairs are the sides;
  // pairing p1 with p4 would draw a diagonal.
  DrawLine(engine, box.p1, box.p2, color);
  DrawLine(engine, box.p1, box.p3, color);
  DrawLine(engine, box.p3, box.p4, color);
  DrawLine(engine, box.p2, box.p4, color);
}

void Utils::DrawBoxCast2D(Engine& engine, Vec2 origin, Vec2 size, float angle, Vec2 dir, float dist, Color color) {
  if (!engine.Get<DebugLines>().sink) return;
  const float w = size.x, h = size.y;
  // Corners are rotated as offsets before origin is added, so the box turns about its own centre.
  // Size 2 by 1 at angle 0 around (0, 0) gives p1 (-1, 0.5) and p4 (1, -0.5).
  Box box{origin + Vec2{-w / 2, h / 2}.Rotated(angle), origin + Vec2{w / 2, h / 2}.Rotated(angle),
          origin + Vec2{-w / 2, -h / 2}.Rotated(angle), origin + Vec2{w / 2, -h / 2}.Rotated(angle)};
  DrawBox(engine, box, color);
  // An unlimited cast is drawn as far as a float can say; a zero direction draws in place.
  if (!std::isfinite(dist)) dist = std::numeric_limits<float>::max() / 4;
  // The distance has to be finite here, because infinity times a zero direction component would be
  // NaN.
  const Vec2 shift = dir.Normalized() * dist;
  Box moved{box.p1 + shift, box.p2 + shift, box.p3 + shift, box.p4 + shift};
  DrawBox(engine, moved, color);
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  DrawLine(engine, box.p1, moved.p1, grey);
  DrawLine(engine, box.p2, moved.p2, grey);
  DrawLine(engine, box.p3, moved.p3, grey);
  DrawLine(engine, box.p4, moved.p4, grey);
}

}  // namespace khela
