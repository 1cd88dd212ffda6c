/*
 * Builds each icon from flat shapes added to a DrawList. PaintIcon picks the drawing by the Icon
 * value and leaves the longer ones to the helpers above it. Positions are offsets from a centre c
 * and, like radii and stroke widths, are fractions of the side s, so one set of numbers serves any
 * size. Later shapes lie over earlier ones, so the order of calls is part of the picture.
 * IconWidget::Paint finds the square inside the widget's rectangle, applies the inherited alpha
 * and then goes through PaintIcon too.
 */
#include "platform/ui/icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/shapes.h"
#include "platform/ui/theme.h"

namespace khela {
namespace {

constexpr float kPi = 3.14159265358979f;

void Coin(DrawList& out, Vec2 c, float s, Color color, Color detail) {
  // Must come first, because the face covers most of it. With s = 100 this disc reaches 52 below c
  // and 44 above, the face 46 both ways, so 6 units of rim show at the bottom and none at the top.
  out.FillCircle({c.x, c.y + s * 0.04f}, s * 0.48f, detail);          // the coin's edge below it
  out.FillCircle(c, s * 0.46f, color);
  shapes::FillRing(out, c, s * 0.34f, s * 0.39f, theme::Darker(color, 0.18f));
  // A four-pointed star stamped in the middle, and a highlight.
  float r = s * 0.22f, w = s * 0.07f;
  // Eight points, 45 degrees apart, starting at the top: even ones are tips at radius r, odd ones
  // are notches at radius w.
  std::vector<Vec2> star;
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4 - kPi / 2;
    float d = i % 2 == 0 ? r : w;
    star.push_back({c.x + d * std::cos(a), c.y + d * std::sin(a)});
  }
  // Each tip is filled as two halves, one to the notch on either side. The centre is given twice,
  // which turns the four-cornered quad into a triangle. Adding 7 steps back by one without a
  // negative index: tip 0 takes notches 1 and 7.
  for (int i = 0; i < 8; i += 2) {
    const Vec2 q[4] = {c, star[static_cast<size_t>(i)], star[static_cast<size_t>((i + 1) % 8)], c};
    out.FillQuad(q, theme::Darker(color, 0.28f));
    const Vec2 q2[4] = {c, star[static_cast<size_t>((i + 7) % 8)], star[static_cast<size_t>(i)], c};
    out.FillQuad(q2, theme::Darker(color, 0.28f));
  }
  // The highlight's alpha is scaled by the coin's own, so it fades along with the coin.
  out.FillWedge(c, s * 0.44f, 100, 60, theme::Lighter(color, 0.35f).WithAlpha(0.55f * color.a));
}

void Gear(DrawList& out, Vec2 c, float s, Color color) {
  const int teeth = 8;
  for (int i = 0; i < teeth; ++i) {
    float a = 2 * kPi * i / teeth;
    // d points outwards along the tooth and n is d turned by a right angle, so the corners are d
    // times a radius plus or minus n times half the tooth's width.
    Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
    float r0 = s * 0.28f, r1 = s * 0.47f, hw = s * 0.075f;
    const Vec2 q[4] = {{c.x + d.x * r0 + n.x * hw, c.y + d.y * r0 + n.y * hw},
                       {c.x + d.x * r1 + n.x * hw, c.y + d.y * r1 + n.y * hw},
                       {c.x + d.x * r1 - n.x * hw, c.y + d.y * r1 - n.y * hw},
                       {c.x + d.x * r0 - n.x * hw, c.y + d.y * r0 - n.y * hw}};
    out.FillQuad(q, color);
  }
  // The ring reaches out to 0.36s while the teeth start at 0.28s, so their inner ends are buried
  // in it and no gap shows at the joints.
  shapes::FillRing(out, c, s * 0.14f, s * 0.36f, color);
}

void Speaker(DrawList& out, Vec2 c, float s, Color color) {
  const Vec2 box[4] = {{c.x - s * 0.40f, c.y - s * 0.12f}, {c.x - s * 0.22f, c.y - s * 0.12f},
                       {c.x - s * 0.22f, c.y + s * 0.12f}, {c.x - s * 0.40f, c.y + s * 0.12f}};
  out.FillQuad(box, color);
  // The cone starts at -0.24s, 0.02s inside the box's right edge, so the two shapes overlap
  // instead of leaving a seam.
  out.FillPolygon({{c.x - s * 0.24f, c.y - s * 0.12f}, {c.x + s * 0.02f, c.y - s * 0.36f},
                   {c.x + s * 0.02f, c.y + s * 0.36f}, {c.x - s * 0.24f, c.y + s * 0.12f}},
                  color);
}

// Approximates the arc by 12 straight strokes, each starting where the last one ended. Degrees run
// from the right and, as y grows downwards, clockwise on screen. A sweep from -60 to 240 gives
// pieces of 25 degrees.
void Arc(DrawList& out, Vec2 c, float radius, float width, float fromDeg, float toDeg, Color color) {
  const int steps = 12;
  for (int i = 0; i < steps; ++i) {
    float a0 = (fromDeg + (toDeg - fromDeg) * i / steps) * kPi / 180;
    float a1 = (fromDeg + (toDeg - fromDeg) * (i + 1) / steps) * kPi / 180;
    Vec2 p0{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    Vec2 p1{c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)};
    shapes::StrokeLine(out, p0, p1, width, color);
  }
}

}  // namespace

void PaintIcon(DrawList& out, Icon icon, Rect sq, Color color, Color detail) {
  // Tests only the main colour: a transparent icon paints nothing, even if detail is opaque.
  if (color.a <= 0) return;
  Vec2 c = sq.Center();
  // The shorter side sets the scale, so a rectangle that is not square still gets an undistorted
  // icon at its centre.
  float s = std::min(sq.size.x, sq.size.y);
  float stroke = s * 0.11f;
  switch (icon) {
    case Icon::Coin:
      Coin(out, c, s, color, detail);
      break;
    case Icon::Gear:
      Gear(out, c, s, color);
      break;
    case Icon::Back:
      shapes::StrokeLine(out, {c.x + s * 0.10f, c.y - s * 0.30f}, {c.x - s * 0.20f, c.y}, stroke, color);
      shapes::StrokeLine(out, {c.x - s * 0.20f, c.y}, {c.x + s * 0.10f, c.y + s * 0.30f}, stroke, color);
      shapes::StrokeLine(out, {c.x - s * 0.18f, c.y}, {c.x + s * 0.32f, c.y}, stroke, color);
      break;
    case Icon::Close:
      shapes::StrokeLine(out, {c.x - s * 0.28f, c.y - s * 0.28f}, {c.x + s * 0.28f, c.y + s * 0.28f}, stroke, color);
      shapes::StrokeLine(out, {c.x - s * 0.28f, c.y + s * 0.28f}, {c.x + s * 0.28f, c.y - s * 0.28f}, stroke, color);
      break;
    case Icon::Sound:
      Speaker(out, c, s, color);
      Arc(out, {c.x + s * 0.02f, c.y}, s * 0.18f, s * 0.07f, -50, 50, color);
      Arc(out, {c.x + s * 0.02f, c.y}, s * 0.34f, s * 0.07f, -50, 50, color);
      break;
    case Icon::SoundOff:
      Speaker(out, c, s, color);
      shapes::StrokeLine(out, {c.x + s * 0.14f, c.y - s * 0.14f}, {c.x + s * 0.40f, c.y + s * 0.14f}, s * 0.08f, color);
      shapes::StrokeLine(out, {c.x + s * 0.14f, c.y + s * 0.14f}, {c.x + s * 0.40f, c.y - s * 0.14f}, s * 0.08f, color);
      break;
    case Icon::Copy: {
      float w = s * 0.50f, h = s * 0.60f, line = s * 0.08f;
      Rect back{{c.x - s * 0.36f, c.y - s * 0.40f}, {w, h}};
      Rect front{{c.x - s * 0.14f, c.y - s * 0.20f}, {w, h}};
      shapes::StrokeRoundedRect(out, back, s * 0.08f, line, color);
      // Painted second so that the filled sheet hides the part of the outlined one that it
      // overlaps.
      shapes::FillRoundedRect(out, front, s * 0.08f, color);
      break;
    }
    case Icon::Person:
      out.FillCircle({c.x, c.y - s * 0.16f}, s * 0.20f, color);
      out.FillWedge({c.x, c.y + s * 0.42f}, s * 0.36f, 0, 180, color);
      break;
    case Icon::Play:
      out.FillPolygon({{c.x - s * 0.22f, c.y - s * 0.32f}, {c.x + s * 0.34f, c.y}, {c.x - s * 0.22f, c.y + s * 0.32f}},
                      color);
      break;
    case Icon::Star: {
      // Five points round a pentagon (y grows downwards: the first point is the top).
      Vec2 outer[5], inner[5];
      for (int i = 0; i < 5; ++i) {
        // In radians, a starts at -90 degrees and steps by 72; b lies 36 degrees further on,
        // halfway to the next tip.
        const float a = -1.5707964f + i * 1.2566371f, b = a + 0.62831855f;
        outer[i] = {c.x + s * 0.46f * std::cos(a), c.y + s * 0.46f * std::sin(a)};
        inner[i] = {c.x + s * 0.19f * std::cos(b), c.y + s * 0.19f * std::sin(b)};
      }
      // The star's outline is concave, so it is split into convex pieces: the inner pentagon, then
      // a triangle for each tip. Tip i stands between inner points i - 1 and i; for tip 0 the
      // index (0 + 4) % 5 wraps to 4.
      out.FillPolygon({inner[0], inner[1], inner[2], inner[3], inner[4]}, color);
      for (int i = 0; i < 5; ++i) out.FillPolygon({inner[(i + 4) % 5], outer[i], inner[i]}, color);
      break;
    }
    case Icon::Refresh:
      // Leaves a 60 degree gap centred on the top. The arrowhead below covers the arc's -60 degree
      // end, near (0.15s, -0.26s) from the centre.
      Arc(out, c, s * 0.30f, stroke, -60, 240, color);
      out.FillPolygon({{c.x + s * 0.10f, c.y - s * 0.40f}, {c.x + s * 0.32f, c.y - s * 0.24f},
                       {c.x + s * 0.06f, c.y - s * 0.12f}},
                      color);
      break;
  }
}

void IconWidget::Paint(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  float s = std::min(r.size.x, r.size.y);
  // Centres the square along the longer side: a 200 by 80 rectangle gives s = 80 and a left margin
  // of 60.
  Rect sq{{r.min.x + (r.size.x - s) / 2, r.min.y + (r.size.y - s) / 2}, {s, s}};
  PaintIcon(out, icon, sq, color.WithAlpha(color.a * ctx.alpha), detail.WithAlpha(detail.a * ctx.alpha));
}

}  // namespace khela
