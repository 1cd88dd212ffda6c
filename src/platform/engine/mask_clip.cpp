#include "platform/engine/mask_clip.h"

namespace khela {
namespace {

struct HalfPlane {
  Vec2 a, b;   // the edge a -> b
  float sign;  // +1: keep the side the polygon lies on; -1: the other side
  float Side(Vec2 p) const { return sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); }
};

DrawVertex Lerp(const DrawVertex& p, const DrawVertex& q, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return {{mix(p.pos.x, q.pos.x), mix(p.pos.y, q.pos.y)},
          Color(mix(p.color.r, q.color.r), mix(p.color.g, q.color.g), mix(p.color.b, q.color.b),
                mix(p.color.a, q.color.a)),
          {mix(p.uv.x, q.uv.x), mix(p.uv.y, q.uv.y)}};
}

// One Sutherland-Hodgman step: the part of the convex polygon on the kept side.
std::vector<DrawVertex> Cut(const std::vector<DrawVertex>& poly, const HalfPlane& h) {
  std::vector<DrawVertex> out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const DrawVertex& p = poly[i];
    const DrawVertex& q = poly[(i + 1) % poly.size()];
    float sp = h.Side(p.pos), sq = h.Side(q.pos);
    if (sp >= 0) out.push_back(p);
    if ((sp >= 0) != (sq >= 0)) out.push_back(Lerp(p, q, sp / (sp - sq)));
  }
  return out;
}

void Fan(const std::vector<DrawVertex>& poly, std::vector<DrawVertex>& out) {
  for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
    out.push_back(poly[0]);
    out.push_back(poly[i]);
    out.push_back(poly[i + 1]);
  }
}

}  // namespace

std::vector<DrawVertex> ClipToMask(const std::vector<DrawVertex>& triangles, const std::vector<Vec2>& mask,
                                   MaskSide side) {
  const std::size_t whole = triangles.size() - triangles.size() % 3;
  if (mask.size() < 3) return std::vector<DrawVertex>(triangles.begin(), triangles.begin() + whole);
  // Which way the polygon winds decides which side of each edge is its inside.
  float area = 0;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const Vec2& a = mask[i];
    const Vec2& b = mask[(i + 1) % mask.size()];
    area += a.x * b.y - b.x * a.y;
  }
  const float inward = area >= 0 ? 1.0f : -1.0f;
  std::vector<HalfPlane> edges;
  for (std::size_t i = 0; i < mask.size(); ++i) edges.push_back({mask[i], mask[(i + 1) % mask.size()], inward});

  std::vector<DrawVertex> out;
  for (std::size_t t = 0; t < whole; t += 3) {
    std::vector<DrawVertex> tri(triangles.begin() + t, triangles.begin() + t + 3);
    if (side == MaskSide::Inside) {
      for (const HalfPlane& h : edges) {
        tri = Cut(tri, h);
        if (tri.size() < 3) break;
      }
      Fan(tri, out);
      continue;
    }
    // Outside a convex polygon = for each edge i, beyond edge i but within edges 0..i-1:
    // pieces that do not overlap, so a translucent image is not painted twice.
    std::vector<DrawVertex> rest = tri;
    for (const HalfPlane& h : edges) {
      if (rest.size() < 3) break;
      Fan(Cut(rest, {h.a, h.b, -h.sign}), out);
      rest = Cut(rest, h);
    }
  }
  return out;
}

}  // namespace khela
