/*
 * Builds rounded shapes from polygons and triangles for a DrawList. RoundedOutline turns a
 * rectangle into a closed loop of points, and Band joins two loops with triangles; strokes, shadow
 * edges and rings are all Bands. Band pairs points by index, so both loops must have the same
 * count, direction and starting angle, which holds when both come from RoundedOutline with equal
 * segments. Rectangles here have y pointing down, with min at the top left.
 */
#include "platform/ui/shapes.h"

#include <algorithm>
#include <cmath>

namespace khela::shapes {
namespace {

constexpr float kPi = 3.14159265358979f;

void Vertex(std::vector<DrawVertex>& v, Vec2 p, Color c) { v.push_back({p, c, {0, 0}}); }

// Triangles joining two outlines of the same length, with a colour on each.
void Band(DrawList& out, const std::vector<Vec2>& inner, const std::vector<Vec2>& outer, Color ci, Color co) {
  size_t n = std::min(inner.size(), outer.size());
  if (n < 2) return;
  std::vector<DrawVertex> v;
  v.reserve(n * 6);
  for (size_t i = 0; i < n; ++i) {
    // The last point joins back to the first, so loops must not repeat their starting point at the
    // end.
    size_t j = (i + 1) % n;
    Vertex(v, inner[i], ci);
    Vertex(v, outer[i], co);
    Vertex(v, outer[j], co);
    Vertex(v, inner[i], ci);
    Vertex(v, outer[j], co);
    Vertex(v, inner[j], ci);
  }
  out.FillTriangles(std::move(v));
}

Rect Grow(Rect r, float d) { return {{r.min.x - d, r.min.y - d}, {r.size.x + 2 * d, r.size.y + 2 * d}}; }

}  // namespace

std::vector<Vec2> RoundedOutline(Rect r, float radius, int segments) {
  // A radius beyond half the shorter side would make the corners overlap; a 100 x 40 box asked for
  // 30 gets 20.
  float rad = std::clamp(radius, 0.0f, std::min(r.size.x, r.size.y) / 2);
  segments = std::max(1, segments);
  std::vector<Vec2> pts;
  // The count depends on segments alone. Even at radius 0 each corner yields segments + 1
  // coinciding points, which lets Band pair a sharp inner outline with a rounded outer one.
  pts.reserve(static_cast<size_t>(4 * (segments + 1)));
  // Corner centres, clockwise on screen from the top-left; each arc turns 90 degrees.
  const Vec2 centres[4] = {{r.min.x + rad, r.min.y + rad},
                           {r.min.x + r.size.x - rad, r.min.y + rad},
                           {r.min.x + r.size.x - rad, r.min.y + r.size.y - rad},
                           {r.min.x + rad, r.min.y + r.size.y - rad}};
  for (int c = 0; c < 4; ++c) {
    // With y down, angle pi points left and 3 pi / 2 points up, so the first arc runs from the
    // left edge to the top edge.
    float start = kPi + c * kPi / 2;
    for (int i = 0; i <= segments; ++i) {
      float a = start + (kPi / 2) * i / segments;
      pts.push_back({centres[c].x + rad * std::cos(a), centres[c].y + rad * std::sin(a)});
    }
  }
  return pts;
}

void FillRoundedRect(DrawList& out, Rect r, float radius, Color color) {
  if (color.a <= 0 || r.size.x <= 0 || r.size.y <= 0) return;
  if (radius <= 0.5f) {
    out.FillRect(r, color);
    return;
  }
  out.FillPolygon(RoundedOutline(r, radius), color);
}

void FillRoundedGradient(DrawList& out, Rect r, float radius, Color top, Color bottom) {
  if ((top.a <= 0 && bottom.a <= 0) || r.size.x <= 0 || r.size.y <= 0) return;
  std::vector<Vec2> pts = RoundedOutline(r, radius);
  auto colourAt = [&](float y) {
    float t = Clamp01((y - r.min.y) / r.size.y);
    return Color{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t), Lerp(top.a, bottom.a, t)};
  };
  // A fan from the centre covers the shape because the outline is convex. Colour changes linearly
  // with height alone, so blending between the three corners of each triangle reproduces the
  // gradient without extra rows of vertices.
  Vec2 c = r.Center();
  std::vector<DrawVertex> v;
  v.reserve(pts.size() * 3);
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[(i + 1) % pts.size()];
    Vertex(v, c, colourAt(c.y));
    Vertex(v, a, colourAt(a.y));
    Vertex(v, b, colourAt(b.y));
  }
  out.FillTriangles(std::move(v));
}

void StrokeRoundedRect(DrawList& out, Rect r, float radius, float width, Color color) {
  if (color.a <= 0 || width <= 0) return;
  Rect inner = Grow(r, -width);
  // The stroke leaves no hole here, so the whole shape is filled: a 20 x 20 box with width 10 has
  // an inner size of 0.
  if (inner.size.x <= 0 || inner.size.y <= 0) {
    FillRoundedRect(out, r, radius, color);
    return;
  }
  // Reducing the inner radius by the width keeps the stroke even round the corners, for example 12
  // outside and 8 inside at width 4.
  Band(out, RoundedOutline(inner, std::max(0.0f, radius - width)), RoundedOutline(r, radius), color, color);
}

void FillSoftShadow(DrawList& out, Rect r, float radius, float blur, Color color) {
  if (color.a <= 0) return;
  FillRoundedRect(out, r, radius, color);
  if (blur <= 0) return;
  // The solid middle is already painted; this band fades from full colour at its edge to
  // transparent at blur distance outside.
  Band(out, RoundedOutline(r, radius), RoundedOutline(Grow(r, blur), radius + blur), color, color.WithAlpha(0));
}

void FillRing(DrawList& out, Vec2 centre, float innerRadius, float outerRadius, Color color, int segments) {
  if (color.a <= 0 || outerRadius <= innerRadius) return;
  std::vector<Vec2> in, outer;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * kPi * i / segments;
    in.push_back({centre.x + innerRadius * std::cos(a), centre.y + innerRadius * std::sin(a)});
    outer.push_back({centre.x + outerRadius * std::cos(a), centre.y + outerRadius * std::sin(a)});
  }
  Band(out, in, outer, color, color);
}

void StrokeLine(DrawList& out, Vec2 a, Vec2 b, float width, Color color) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  // A zero-length line paints nothing, not even its caps, and this also keeps the division below
  // from dividing by zero.
  if (len <= 0 || color.a <= 0) return;
  // This is the line's normal scaled to half the width: from (0, 0) to (10, 0) at width 4 it is
  // (0, 2), so the quad spans y -2 to 2.
  float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  const Vec2 q[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
  out.FillQuad(q, color);
  // Round caps.
  out.FillCircle(a, width / 2, color);
  out.FillCircle(b, width / 2, color);
}

}  // namespace khela::shapes
