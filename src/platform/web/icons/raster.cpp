#include "platform/web/icons/raster.h"

#include <algorithm>
#include <cmath>

namespace khela {
namespace {

// A sample on an edge belongs to one of the two triangles sharing it (the "top-left"
// rule), so a shape cut into a fan of triangles is painted once along its seams.
bool OwnsEdge(Vec2 from, Vec2 to) {
  float dx = to.x - from.x, dy = to.y - from.y;
  return dy < 0 || (dy == 0 && dx > 0);
}

float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Which side of the edge a sample is on, computed the same way whichever triangle asks
// (the rounding of the cross product depends on the corner it is taken from), so the
// two triangles of a seam see exactly opposite signs and no sample falls between them.
float Side(Vec2 from, Vec2 to, Vec2 p) {
  bool forward = from.x < to.x || (from.x == to.x && from.y < to.y);
  return forward ? Cross(from, to, p) : -Cross(to, from, p);
}

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
};

// Paints one triangle, scaled to the sample grid, over the samples (source over).
void PaintTriangle(std::vector<Premultiplied>& grid, int gw, int gh, float scale, const DrawVertex* tri) {
  Vec2 p[3];
  for (int i = 0; i < 3; ++i) p[i] = {tri[i].pos.x * scale, tri[i].pos.y * scale};
  float area = Cross(p[0], p[1], p[2]);
  if (area == 0) return;
  // Wound one way for the edge tests below.
  int order[3] = {0, 1, 2};
  if (area < 0) {
    std::swap(order[1], order[2]);
    area = -area;
  }
  const Vec2 a = p[order[0]], b = p[order[1]], c = p[order[2]];
  const Color ca = tri[order[0]].color, cb = tri[order[1]].color, cc = tri[order[2]].color;
  const bool ownA = OwnsEdge(b, c), ownB = OwnsEdge(c, a), ownC = OwnsEdge(a, b);
  int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  int x1 = std::min(gw - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  int y1 = std::min(gh - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const Vec2 s{x + 0.5f, y + 0.5f};
      // Weights of the corners opposite each edge; all positive inside.
      float wa = Side(b, c, s), wb = Side(c, a, s), wc = Side(a, b, s);
      if (wa < 0 || wb < 0 || wc < 0) continue;
      if ((wa == 0 && !ownA) || (wb == 0 && !ownB) || (wc == 0 && !ownC)) continue;
      wa /= area;
      wb /= area;
      wc /= area;
      float alpha = ca.a * wa + cb.a * wb + cc.a * wc;
      if (alpha <= 0) continue;
      // Straight colours blend across the triangle, then go over what is below.
      float r = ca.r * wa + cb.r * wb + cc.r * wc;
      float g = ca.g * wa + cb.g * wb + cc.g * wc;
      float bl = ca.b * wa + cb.b * wb + cc.b * wc;
      Premultiplied& d = grid[static_cast<size_t>(y) * static_cast<size_t>(gw) + static_cast<size_t>(x)];
      float keep = 1 - alpha;
      d.r = r * alpha + d.r * keep;
      d.g = g * alpha + d.g * keep;
      d.b = bl * alpha + d.b * keep;
      d.a = alpha + d.a * keep;
    }
  }
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

RgbaPixels Rasterize(const DrawList& list, int width, int height, int samples) {
  RgbaPixels out;
  if (width <= 0 || height <= 0 || samples <= 0) return out;
  const int gw = width * samples, gh = height * samples;
  std::vector<Premultiplied> grid(static_cast<size_t>(gw) * static_cast<size_t>(gh));
  for (const DrawCommand& cmd : list.commands) {
    if (cmd.kind != DrawCommand::Kind::Triangles || cmd.texture) continue;
    for (size_t i = 0; i + 2 < cmd.vertices.size(); i += 3)
      PaintTriangle(grid, gw, gh, static_cast<float>(samples), &cmd.vertices[i]);
  }
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const float n = static_cast<float>(samples * samples);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Premultiplied sum;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Premultiplied& s =
              grid[static_cast<size_t>(y * samples + sy) * static_cast<size_t>(gw) + static_cast<size_t>(x * samples + sx)];
          sum.r += s.r;
          sum.g += s.g;
          sum.b += s.b;
          sum.a += s.a;
        }
      }
      uint8_t* px = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      float a = sum.a / n;
      px[0] = Byte(a > 0 ? sum.r / sum.a : 0);
      px[1] = Byte(a > 0 ? sum.g / sum.a : 0);
      px[2] = Byte(a > 0 ? sum.b / sum.a : 0);
      px[3] = Byte(a);
    }
  }
  return out;
}

}  // namespace khela
