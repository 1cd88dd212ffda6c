#include "scenes/board_table.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/media/sprite_renderer.h"
#include "platform/ui/theme.h"
#include "scenes/board_art.h"
#include "scenes/board_theme.h"

namespace khela::board_table {
namespace {

using namespace board_theme;

Color Mix(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

GameObject& Shape(Engine& e, Transform& parent, const std::string& name, Vec2 at, Sprite s, Vec2 size, Color c,
                  int order) {
  GameObject& o = e.CreateObject(name, parent.gameObject());
  o.transform().SetPosition(at);
  o.AddComponent<SpriteRenderer>(std::move(s), size, c, order);
  return o;
}

// A quadrilateral in world coordinates as a polygon sprite on a box of `box` at the origin.
Sprite Quad(const Vec2 (&p)[4], float box) {
  std::vector<Vec2> pts;
  for (const Vec2& v : p) pts.push_back(v / box);
  return Sprite::Polygon(pts);
}

}  // namespace

Color Felt::At(float u, float v) {
  const Color row = Mix(theme::kBackdropTop, theme::kBackdropBottom, v);
  // Light falls on the middle of the table; its corners sink into shade.
  const float dx = u - 0.5f, dy = v - 0.42f;
  Color c = theme::Darker(row, std::clamp((dx * dx + dy * dy) * 1.1f, 0.0f, 0.45f));
  c.a = 1;
  return c;
}

void Felt::Draw(DrawList& out, const View& view) {
  const Vec2 size = view.screen;
  if (size.x <= 0 || size.y <= 0) return;
  // A grid fine enough that the shade reads as smooth.
  constexpr int kCols = 12, kRows = 20;
  std::vector<DrawVertex> v;
  v.reserve(kCols * kRows * 6 + 600);
  auto corner = [&](int i, int j) {
    const float u = static_cast<float>(i) / kCols, w = static_cast<float>(j) / kRows;
    return DrawVertex{{u * size.x, w * size.y}, At(u, w), {}};
  };
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kCols; ++i) {
      const DrawVertex a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
      for (const DrawVertex& p : {a, b, c, a, c, d}) v.push_back(p);
    }
  // The diamonds of the menus' felt: one every sixth of the width, rows staggered.
  const float step = size.x / 6, tip = step * 0.06f;
  const Color dot = Color::White().WithAlpha(theme::kBackdropPattern.a * 1.5f);
  int row = 0;
  for (float y = step / 2; y < size.y; y += step, ++row)
    for (float x = step / 2 + (row % 2) * step / 2; x < size.x; x += step) {
      const Vec2 p[4] = {{x, y - tip}, {x + tip, y}, {x, y + tip}, {x - tip, y}};
      for (int k : {0, 1, 2, 0, 2, 3}) v.push_back({p[k], dot, {}});
    }
  out.FillTriangles(std::move(v));
}

Sprite RoundedRect(Vec2 size, float radius) {
  radius = std::min({radius, size.x / 2, size.y / 2});
  const Vec2 half = size / 2;
  const Vec2 centres[4] = {{half.x - radius, half.y - radius},
                           {-half.x + radius, half.y - radius},
                           {-half.x + radius, -half.y + radius},
                           {half.x - radius, -half.y + radius}};
  std::vector<Vec2> pts;
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= 4; ++k) {
      const Vec2 p = centres[c] + Vec2{radius, 0}.Rotated(90.0f * static_cast<float>(c) + 22.5f * static_cast<float>(k));
      pts.push_back({p.x / size.x, p.y / size.y});
    }
  return Sprite::Polygon(pts);
}

void BuildTable(Engine& e, Transform& root, int order) {
  // The table turns with the camera, so its light stays at the top left of the screen.
  GameObject& table = e.CreateObject("Table", root.gameObject());
  table.AddComponent<FaceCamera>();
  Transform& parent = table.transform();
  e.CreateObject("Felt", table).AddComponent<Felt>().order = order;
  // Two shadows: a soft wide one and a tighter, darker one under the frame, both falling
  // down and to the right of the light.
  const float f = kFrameHalf;
  Shape(e, parent, "FrameShadowSoft", {0.25f, -0.42f}, RoundedRect({2 * f + 0.9f, 2 * f + 0.9f}, 0.7f),
        {2 * f + 0.9f, 2 * f + 0.9f}, Color::Black().WithAlpha(0.22f), order);
  Shape(e, parent, "FrameShadow", {0.12f, -0.22f}, RoundedRect({2 * f + 0.2f, 2 * f + 0.2f}, 0.4f),
        {2 * f + 0.2f, 2 * f + 0.2f}, Color::Black().WithAlpha(0.38f), order);
  Shape(e, parent, "Frame", {0, 0}, RoundedRect({2 * f, 2 * f}, 0.3f), {2 * f, 2 * f}, kWood, order);
  // The bevel: four sloped faces lit from the top left.
  const float in = kFieldHalf + 0.08f, box = 2 * f;
  const Vec2 top[4] = {{-f + 0.12f, f}, {f - 0.12f, f}, {in, in}, {-in, in}};
  const Vec2 left[4] = {{-f, -f + 0.12f}, {-f, f - 0.12f}, {-in, in}, {-in, -in}};
  const Vec2 bottom[4] = {{f - 0.12f, -f}, {-f + 0.12f, -f}, {-in, -in}, {in, -in}};
  const Vec2 right[4] = {{f, f - 0.12f}, {f, -f + 0.12f}, {in, -in}, {in, in}};
  Shape(e, parent, "BevelTop", {0, 0}, Quad(top, box), {box, box}, kWoodLight, order);
  Shape(e, parent, "BevelLeft", {0, 0}, Quad(left, box), {box, box}, theme::Lighter(kWood, 0.18f), order);
  Shape(e, parent, "BevelBottom", {0, 0}, Quad(bottom, box), {box, box}, kWoodDark, order);
  Shape(e, parent, "BevelRight", {0, 0}, Quad(right, box), {box, box}, theme::Darker(kWood, 0.3f), order);
  // A thin gold inlay where the frame meets the field, then the field's lines.
  Shape(e, parent, "Inlay", {0, 0}, Sprite::Rectangle(), {2 * in, 2 * in}, theme::kGoldDark, order);
  Shape(e, parent, "Field", {0, 0}, Sprite::Rectangle(), {2 * kFieldHalf, 2 * kFieldHalf}, kLine, order);
}

GameObject& AddStar(Engine& e, Transform& parent, const std::string& name, Vec2 at, float size, Color color,
                    int order) {
  GameObject& star = e.CreateObject(name, parent.gameObject());
  star.transform().SetPosition(at);
  constexpr float kOuter = 0.5f, kInner = 0.5f * 0.382f;
  std::vector<Vec2> pentagon;
  for (int i = 0; i < 5; ++i) {
    const float a = 90.0f + 72.0f * static_cast<float>(i);
    const Vec2 tip = Vec2{kOuter, 0}.Rotated(a);
    const Vec2 l = Vec2{kInner, 0}.Rotated(a + 36), r = Vec2{kInner, 0}.Rotated(a - 36);
    Shape(e, star.transform(), "Point" + std::to_string(i), at, Sprite::Polygon({tip, l, r}), {size, size}, color,
          order);
    pentagon.push_back(l);
  }
  Shape(e, star.transform(), "Middle", at, Sprite::Polygon(pentagon), {size, size}, color, order);
  star.AddComponent<FaceCamera>();  // points up on the screen
  return star;
}

}  // namespace khela::board_table
