#include "scenes/wheel_face.h"

#include <cmath>

#include "platform/engine/draw_list.h"
#include "platform/engine/transform.h"
#include "platform/ui/rect_transform.h"

namespace khela {
namespace {
constexpr float kPi = 3.14159265358979f;
}

float WheelFace::SectorAngle(int i) const {
  float turn = turnedBy ? turnedBy->localRotation() : transform().localRotation();
  return i * 360.0f / static_cast<float>(sectors) - turn;
}

void WheelFace::Paint(DrawList& out, const PaintContext& ctx) {
  if (sectors < 1) return;
  const Rect& r = ctx.screenRect;
  Vec2 c{r.min.x + r.size.x / 2, r.min.y + r.size.y / 2};
  float rad = std::fmin(r.size.x, r.size.y) / 2;
  const float width = 360.0f / static_cast<float>(sectors);
  std::vector<DrawVertex> v;
  auto at = [&](float deg) {
    float a = deg * kPi / 180.0f;
    return Vec2{c.x + rad * std::sin(a), c.y - rad * std::cos(a)};
  };
  for (int i = 0; i < sectors; ++i) {
    Color col = colors.empty() ? color : colors[static_cast<std::size_t>(i) % colors.size()];
    col = col.WithAlpha(col.a * ctx.alpha);
    float from = SectorAngle(i) - width / 2;
    const int steps = 8;
    for (int s = 0; s < steps; ++s) {
      v.push_back({c, col, {0.5f, 0.5f}});
      v.push_back({at(from + width * s / steps), col, {0, 0}});
      v.push_back({at(from + width * (s + 1) / steps), col, {0, 0}});
    }
  }
  out.FillTriangles(std::move(v));
}

void WheelLabels::OnLateUpdate() {
  if (!face) return;
  RectTransform& faceRect = RectTransform::Of(face->gameObject());
  float rad = std::fmin(faceRect.sizeDelta.x, faceRect.sizeDelta.y) / 2 * radius;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i]) continue;
    int sector = i < sectorOf.size() ? sectorOf[i] : static_cast<int>(i);
    float a = face->SectorAngle(sector) * kPi / 180.0f;
    labels[i]->anchorMin = labels[i]->anchorMax = {0.5f, 0.5f};
    labels[i]->anchoredPosition = {rad * std::sin(a), rad * std::cos(a)};
  }
}

}  // namespace khela
