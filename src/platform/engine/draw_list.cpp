/*
 * Turns shapes into triangles and queues them, with text runs, as draw commands in call order. The
 * shape helpers all end in FillTriangles, so joining and sealing are decided in one place. Text
 * appends a command of its own, which also ends a run of joined triangles and so keeps the paint
 * order.
 */
#include "platform/engine/draw_list.h"

#include <cmath>

namespace khela {

void DrawList::FillTriangles(std::vector<DrawVertex> vertices, std::shared_ptr<const Image> texture) {
  if (vertices.empty()) return;
  // Untextured triangles in a row share one command, which keeps backends fast.
  if (!texture && !sealed_ && !commands.empty() && commands.back().kind == DrawCommand::Kind::Triangles &&
      !commands.back().texture && !commands.back().clip) {
    auto& v = commands.back().vertices;
    v.insert(v.end(), vertices.begin(), vertices.end());
    return;
  }
  // A seal is used up by the first command after it; later untextured triangles may join that one
  // again.
  sealed_ = false;
  DrawCommand cmd;
  cmd.vertices = std::move(vertices);
  cmd.texture = std::move(texture);
  commands.push_back(std::move(cmd));
}

void DrawList::FillQuad(const Vec2 c[4], Color color) {
  FillTriangles({{c[0], color, {}}, {c[1], color, {}}, {c[2], color, {}},
                 {c[0], color, {}}, {c[2], color, {}}, {c[3], color, {}}});
}

void DrawList::FillRect(Rect r, Color color) {
  Vec2 c[4] = {r.min, {r.min.x + r.size.x, r.min.y}, r.Max(), {r.min.x, r.min.y + r.size.y}};
  FillQuad(c, color);
}

void DrawList::FillPolygon(const std::vector<Vec2>& p, Color color) {
  if (p.size() < 3) return;
  std::vector<DrawVertex> v;
  // A fan round p[0] gives size - 2 triangles: 5 points make 3 triangles, 9 vertices. It covers
  // the shape correctly only if the polygon is convex.
  v.reserve((p.size() - 2) * 3);
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    v.push_back({p[0], color, {}});
    v.push_back({p[i], color, {}});
    v.push_back({p[i + 1], color, {}});
  }
  FillTriangles(std::move(v));
}

void DrawList::FillCircle(Vec2 center, float radius, Color color) { FillWedge(center, radius, 0, 360, color); }

void DrawList::FillWedge(Vec2 center, float radius, float startDeg, float sweepDeg, Color color) {
  if (radius <= 0 || sweepDeg == 0) return;
  // One step per 9 degrees, at least 3: a full circle gets 40 triangles, a 10 degree slice gets 3.
  int steps = std::max(3, static_cast<int>(std::ceil(std::fabs(sweepDeg) / 9.0f)));
  std::vector<DrawVertex> v;
  v.reserve(steps * 3);
  constexpr float kRad = 3.14159265358979f / 180.0f;
  auto at = [&](float deg) {
    // Screen y grows downwards, so counter-clockwise on screen subtracts the sine.
    return Vec2{center.x + radius * std::cos(deg * kRad), center.y - radius * std::sin(deg * kRad)};
  };
  for (int i = 0; i < steps; ++i) {
    // Angles come from the index, not a running sum, so rounding does not build up and
    // neighbouring triangles share an edge.
    float a0 = startDeg + sweepDeg * i / steps, a1 = startDeg + sweepDeg * (i + 1) / steps;
    v.push_back({center, color, {}});
    v.push_back({at(a0), color, {}});
    v.push_back({at(a1), color, {}});
  }
  FillTriangles(std::move(v));
}

void DrawList::FillImage(const Vec2 c[4], std::shared_ptr<const Image> image, Color tint) {
  // Without a picture the tint becomes a plain fill.
  if (!image) return FillQuad(c, tint);
  // corners: top-left, top-right, bottom-right, bottom-left of the picture
  FillTriangles({{c[0], tint, {0, 0}}, {c[1], tint, {1, 0}}, {c[2], tint, {1, 1}},
                 {c[0], tint, {0, 0}}, {c[2], tint, {1, 1}}, {c[3], tint, {0, 1}}},
                std::move(image));
}

void DrawList::Text(std::string text, Rect r, float fontSize, Color color, TextAlign align, TextVAlign valign,
                    bool wrap) {
  if (text.empty() || color.a <= 0) return;
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Text;
  cmd.text = std::move(text);
  cmd.rect = r;
  cmd.fontSize = fontSize;
  cmd.color = color;
  cmd.align = align;
  cmd.valign = valign;
  cmd.wrap = wrap;
  commands.push_back(std::move(cmd));
}

}  // namespace khela
