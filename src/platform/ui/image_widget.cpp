/*
 * Paints an image along one of two paths. A plain rectangle with rounded corners or a shadow goes
 * to the shape helpers; anything else becomes an outline in unit coordinates, which Paint cuts
 * into triangles. The same unit coordinates place a vertex and pick its point in the sprite, so a
 * partial fill crops the picture instead of squeezing it.
 */
#include "platform/ui/image_widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/shapes.h"
#include "platform/ui/theme.h"

namespace khela {
namespace {

constexpr float kPi = 3.14159265358979f;

// A convex outline in unit coordinates of the rectangle (u right, v down, 0..1).
std::vector<Vec2> Outline(ImageWidget::Shape shape, ImageWidget::FillMethod method, float amount) {
  std::vector<Vec2> pts;
  const float t = Clamp01(amount);
  auto ellipse = [](float deg) {
    // 0 degrees at the top, clockwise on screen.
    float r = deg * kPi / 180.0f;
    return Vec2{0.5f + 0.5f * std::sin(r), 0.5f - 0.5f * std::cos(r)};
  };
  if (method == ImageWidget::FillMethod::Radial360) {
    if (t <= 0) return pts;
    // One step for every 9 degrees or less, but at least 3. An amount of 0.25 spans 90 degrees and
    // takes 10 steps.
    int steps = std::max(3, static_cast<int>(std::ceil(360.0f * t / 9.0f)));
    pts.push_back({0.5f, 0.5f});
    for (int i = 0; i <= steps; ++i) {
      float deg = 360.0f * t * i / steps;
      if (shape == ImageWidget::Shape::Circle) {
        pts.push_back(ellipse(deg));
      } else {
        // The ray from the centre at this angle, stopped at the rectangle's edge.
        float r = deg * kPi / 180.0f, dx = std::sin(r), dy = -std::cos(r);
        // Stretches the longer component to 0.5, which lands on the edge. At 45 degrees both
        // become 0.5, the corner.
        float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        pts.push_back({0.5f + dx * k, 0.5f + dy * k});
      }
    }
    return pts;
  }
  float u1 = 1, v0 = 0;
  if (method == ImageWidget::FillMethod::Horizontal) u1 = t;
  if (method == ImageWidget::FillMethod::Vertical) v0 = 1 - t;
  if (u1 <= 0 || v0 >= 1) return pts;
  if (shape == ImageWidget::Shape::Circle) {
    for (int i = 0; i < 40; ++i) {
      Vec2 p = ellipse(360.0f * i / 40);
      // Points beyond the fill line are moved onto it, which flattens that side and keeps the
      // outline convex.
      pts.push_back({std::min(p.x, u1), std::max(p.y, v0)});
    }
    return pts;
  }
  return {{0, v0}, {u1, v0}, {u1, 1}, {0, 1}};
}

}  // namespace

void ImageWidget::Paint(DrawList& out, const PaintContext& ctx) {
  Color tint = color.WithAlpha(color.a * ctx.alpha);
  if (tint.a <= 0) return;
  if (!sprite && shape == Shape::Rectangle && fillMethod == FillMethod::None && (cornerRadius > 0 || shadow > 0)) {
    const Rect& r = ctx.screenRect;
    float k = ctx.scale;
    if (shadow > 0)
      shapes::FillSoftShadow(out, {{r.min.x, r.min.y + theme::kShadowOffset * k}, r.size}, cornerRadius * k, shadow * k,
                             theme::kShadow.WithAlpha(theme::kShadow.a * tint.a));
    shapes::FillRoundedRect(out, r, cornerRadius * k, tint);
    return;
  }
  std::vector<Vec2> unit = Outline(shape, fillMethod, fillMethod == FillMethod::None ? 1.0f : fillAmount);
  // An empty fill returns no points; stopping here also keeps the unsigned size() - 2 from
  // wrapping.
  if (unit.size() < 3) return;
  const Rect& r = ctx.screenRect;
  std::vector<DrawVertex> v;
  v.reserve((unit.size() - 2) * 3);
  auto vertex = [&](Vec2 uv) { return DrawVertex{{r.min.x + uv.x * r.size.x, r.min.y + uv.y * r.size.y}, tint, uv}; };
  // A fan from the first point, which for a pie is its centre. Four points give two triangles.
  for (size_t i = 1; i + 1 < unit.size(); ++i) {
    v.push_back(vertex(unit[0]));
    v.push_back(vertex(unit[i]));
    v.push_back(vertex(unit[i + 1]));
  }
  out.FillTriangles(std::move(v), sprite);
}

}  // namespace khela
