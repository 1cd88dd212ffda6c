#include "scenes/board_table.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/media/image.h"
#include "platform/media/sprite_renderer.h"
#include "platform/ui/theme.h"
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

std::shared_ptr<const Image> FeltPicture(int width, int height) {
  auto img = std::make_shared<Image>(width, height);
  // The pattern repeats every `step` pixels, its diamonds `dot` pixels from centre to tip.
  const float step = static_cast<float>(width) / 6.0f, dot = step * 0.06f;
  for (int y = 0; y < height; ++y) {
    const float v = static_cast<float>(y) / static_cast<float>(std::max(1, height - 1));
    const Color row = Mix(theme::kBackdropTop, theme::kBackdropBottom, v);
    for (int x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(std::max(1, width - 1));
      // Light falls on the middle of the table; its corners sink into shade.
      const float dx = u - 0.5f, dy = v - 0.42f;
      const float shade = std::clamp((dx * dx + dy * dy) * 1.1f, 0.0f, 0.45f);
      Color c = theme::Darker(row, shade);
      // The nearest diamond of the staggered grid, painted with a soft edge.
      const float gy = std::round(static_cast<float>(y) / step);
      const float offset = std::fmod(std::fabs(gy), 2.0f) * step / 2;
      const float gx = std::round((static_cast<float>(x) - offset) / step);
      const float d = std::fabs(static_cast<float>(x) - (gx * step + offset)) + std::fabs(static_cast<float>(y) - gy * step);
      const float cover = std::clamp(dot + 0.5f - d, 0.0f, 1.0f);
      c = Mix(c, Color::White(), cover * theme::kBackdropPattern.a * 1.5f);
      c.a = 1;
      img->SetPixel(x, y, c);
    }
  }
  return img;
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

void BuildTable(Engine& e, Transform& parent, int order) {
  // The felt reaches past the view whichever way the camera is turned.
  Shape(e, parent, "Felt", {0, 0}, Sprite::Picture(FeltPicture(360, 360)), {34, 34}, Color::White(), order);
  // Two shadows: a soft wide one and a tighter, darker one under the frame, both falling
  // down and to the right of the light.
  const float f = kFrameHalf;
  Shape(e, parent, "FrameShadowSoft", {0.25f, -0.42f}, RoundedRect({2 * f + 0.9f, 2 * f + 0.9f}, 0.7f),
        {2 * f + 0.9f, 2 * f + 0.9f}, Color::Black().WithAlpha(0.22f), order + 1);
  Shape(e, parent, "FrameShadow", {0.12f, -0.22f}, RoundedRect({2 * f + 0.2f, 2 * f + 0.2f}, 0.4f),
        {2 * f + 0.2f, 2 * f + 0.2f}, Color::Black().WithAlpha(0.38f), order + 2);
  Shape(e, parent, "Frame", {0, 0}, RoundedRect({2 * f, 2 * f}, 0.3f), {2 * f, 2 * f}, kWood, order + 3);
  // The bevel: four sloped faces lit from the top left.
  const float in = kFieldHalf + 0.08f, box = 2 * f;
  const Vec2 top[4] = {{-f + 0.12f, f}, {f - 0.12f, f}, {in, in}, {-in, in}};
  const Vec2 left[4] = {{-f, -f + 0.12f}, {-f, f - 0.12f}, {-in, in}, {-in, -in}};
  const Vec2 bottom[4] = {{f - 0.12f, -f}, {-f + 0.12f, -f}, {-in, -in}, {in, -in}};
  const Vec2 right[4] = {{f, f - 0.12f}, {f, -f + 0.12f}, {in, -in}, {in, in}};
  Shape(e, parent, "BevelTop", {0, 0}, Quad(top, box), {box, box}, kWoodLight, order + 4);
  Shape(e, parent, "BevelLeft", {0, 0}, Quad(left, box), {box, box}, theme::Lighter(kWood, 0.18f), order + 4);
  Shape(e, parent, "BevelBottom", {0, 0}, Quad(bottom, box), {box, box}, kWoodDark, order + 4);
  Shape(e, parent, "BevelRight", {0, 0}, Quad(right, box), {box, box}, theme::Darker(kWood, 0.3f), order + 4);
  // A thin gold inlay where the frame meets the field, then the field's lines.
  Shape(e, parent, "Inlay", {0, 0}, Sprite::Rectangle(), {2 * in, 2 * in}, theme::kGoldDark, order + 5);
  Shape(e, parent, "Field", {0, 0}, Sprite::Rectangle(), {2 * kFieldHalf, 2 * kFieldHalf}, kLine, order + 6);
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
  return star;
}

}  // namespace khela::board_table
