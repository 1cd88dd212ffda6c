/*
 * Paints the menu's icons from plain shapes, so they scale to any size. MenuIconWidget fits a
 * centred square into its rectangle and applies the fade, then PaintMenuIcon picks the painter for
 * the icon. Painters work in fractions of the square, which Frame turns into screen positions.
 * Later shapes cover earlier ones, so the order of calls in a painter is part of the picture:
 * shadows first, then bodies, then details.
 */
#include "scenes/menu_icons.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/shapes.h"
#include "platform/ui/theme.h"

namespace khela {
namespace {

constexpr float kPi = 3.14159265358979f;

// A point of the icon's square: (0, 0) the centre, +-0.5 the edges, y down.
struct Frame {
  // The centre and side of the square on screen. With c = (50, 50) and s = 100, the point (0.36,
  // -0.36) becomes (86, 14).
  Vec2 c;
  float s;
  Vec2 operator()(float x, float y) const { return {c.x + x * s, c.y + y * s}; }
  // Here x and y give the top-left corner, not the middle, so a centred box starts at minus half
  // its width.
  Rect box(float x, float y, float w, float h) const { return {{c.x + x * s, c.y + y * s}, {w * s, h * s}}; }
};

// The shade sits a little below the face: light from above.
constexpr float kDrop = 0.035f;

// With dir 1 the hilt is at the lower left, and -1 mirrors the sword, so two calls make a crossed
// pair.
void Blade(DrawList& out, const Frame& f, float dir, Color face, Color shade) {
  // From the hilt at the bottom corner to the tip at the opposite top corner.
  Vec2 hilt = f(-0.30f * dir, 0.30f), tip = f(0.36f * dir, -0.36f);
  Vec2 d{tip.x - hilt.x, tip.y - hilt.y};
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // u runs along the blade and n across it; thicknesses are laid off along n.
  Vec2 u{d.x / len, d.y / len}, n{-u.y, u.x};
  float w = f.s * 0.055f;
  // A bar from a to b, reaching half to either side, so the full width is twice that value. The
  // down shift is in screen pixels straight down, whatever the blade's slant, which keeps the
  // shadow below both swords.
  auto quad = [&](Vec2 a, Vec2 b, float half, Color c, float down) {
    const Vec2 q[4] = {{a.x + n.x * half, a.y + n.y * half + down}, {b.x + n.x * half, b.y + n.y * half + down},
                       {b.x - n.x * half, b.y - n.y * half + down}, {a.x - n.x * half, a.y - n.y * half + down}};
    out.FillQuad(q, c);
  };
  quad(hilt, tip, w, shade, f.s * kDrop);
  quad(hilt, tip, w, face, 0);
  // The ridge catching the light.
  quad({hilt.x + n.x * w * 0.4f, hilt.y + n.y * w * 0.4f}, {tip.x + n.x * w * 0.4f, tip.y + n.y * w * 0.4f}, w * 0.25f,
       theme::Lighter(face, 0.6f), 0);
  // Cross-guard and grip.
  Vec2 guard{hilt.x + u.x * f.s * 0.12f, hilt.y + u.y * f.s * 0.12f};
  quad({guard.x + n.x * f.s * 0.13f, guard.y + n.y * f.s * 0.13f}, {guard.x - n.x * f.s * 0.13f, guard.y - n.y * f.s * 0.13f},
       f.s * 0.04f, shade, 0);
  // The grip starts a little behind the hilt point and covers the blade's lower end; the disc
  // after it rounds off the end.
  quad({hilt.x - u.x * f.s * 0.06f, hilt.y - u.y * f.s * 0.06f}, guard, f.s * 0.045f, theme::Darker(shade, 0.2f), 0);
  out.FillCircle({hilt.x - u.x * f.s * 0.08f, hilt.y - u.y * f.s * 0.08f}, f.s * 0.05f, shade);
}

// Takes a screen position and a radius in pixels, unlike the painters that take a Frame, so
// callers convert first. The darker disc, lowered by 18% of the radius, shows as the coin's edge.
void SmallCoin(DrawList& out, Vec2 c, float r) {
  out.FillCircle({c.x, c.y + r * 0.18f}, r, theme::kGoldDeep);
  out.FillCircle(c, r, theme::kGold);
  shapes::FillRing(out, c, r * 0.62f, r * 0.76f, theme::kGoldDark);
  out.FillWedge(c, r * 0.9f, 100, 60, theme::kGoldLight.WithAlpha(0.7f));
}

void Padlock(DrawList& out, const Frame& f, Color face, Color shade) {
  // The shackle: half a ring over the body.
  const int steps = 14;
  // The angle runs from pi to two pi, where the sine is negative, and with y down that is the
  // upper half. At i = 7 the point is (0, -0.28), the top of the arch. The ends at x = -0.20 and
  // 0.20 meet the straight legs below.
  for (int i = 0; i < steps; ++i) {
    float a0 = kPi + kPi * i / steps, a1 = kPi + kPi * (i + 1) / steps;
    Vec2 p0 = f(0.20f * std::cos(a0), -0.06f + 0.22f * std::sin(a0));
    Vec2 p1 = f(0.20f * std::cos(a1), -0.06f + 0.22f * std::sin(a1));
    shapes::StrokeLine(out, p0, p1, f.s * 0.09f, shade);
  }
  shapes::StrokeLine(out, f(-0.20f, -0.06f), f(-0.20f, 0.04f), f.s * 0.09f, shade);
  shapes::StrokeLine(out, f(0.20f, -0.06f), f(0.20f, 0.04f), f.s * 0.09f, shade);
  // Drawn after the legs, which reach down to 0.04 while the body starts at -0.02, so their ends
  // are hidden.
  shapes::FillRoundedRect(out, f.box(-0.32f, -0.02f + kDrop, 0.64f, 0.48f), f.s * 0.08f, theme::Darker(shade, 0.2f));
  shapes::FillRoundedGradient(out, f.box(-0.32f, -0.02f, 0.64f, 0.48f), f.s * 0.08f, theme::Lighter(face, 0.3f), face);
  out.FillCircle(f(0, 0.17f), f.s * 0.065f, shade);
  shapes::StrokeLine(out, f(0, 0.18f), f(0, 0.32f), f.s * 0.05f, shade);
}

void BoardYards(DrawList& out, const Frame& f) {
  // Clockwise from the top left, in the same order as the corners in `at`. The board keeps these
  // colours whatever the widget's own are.
  const Color yards[4] = {Color::RGB8(0xd9, 0x3b, 0x3b), Color::RGB8(0x2e, 0x9e, 0x5b), Color::RGB8(0x2f, 0x6f, 0xd6),
                          Color::RGB8(0xf5, 0xc8, 0x2a)};
  shapes::FillRoundedRect(out, f.box(-0.42f, -0.42f + kDrop, 0.84f, 0.84f), f.s * 0.08f, theme::Darker(theme::kSurfaceEdge, 0.3f));
  shapes::FillRoundedRect(out, f.box(-0.42f, -0.42f, 0.84f, 0.84f), f.s * 0.08f, theme::kSurface);
  // Yards of 0.34 starting at -0.38 and 0.04 leave a cross 0.08 wide between them, the board's
  // paths.
  const Vec2 at[4] = {{-0.38f, -0.38f}, {0.04f, -0.38f}, {0.04f, 0.04f}, {-0.38f, 0.04f}};
  for (int i = 0; i < 4; ++i) shapes::FillRoundedRect(out, f.box(at[i].x, at[i].y, 0.34f, 0.34f), f.s * 0.05f, yards[i]);
  // The centre: four triangles meeting.
  Vec2 m = f(0, 0);
  // The corners start at 45 degrees, the lower right with y down, so the triangles come out
  // bottom, left, top, right. The shift by two in the colour index gives them blue, yellow, red
  // and green, each matching a yard it touches.
  for (int i = 0; i < 4; ++i) {
    float a = kPi / 4 + i * kPi / 2;
    Vec2 p0 = f(0.16f * std::cos(a), 0.16f * std::sin(a)), p1 = f(0.16f * std::cos(a + kPi / 2), 0.16f * std::sin(a + kPi / 2));
    out.FillPolygon({m, p0, p1}, yards[(i + 2) % 4]);
  }
}

void Robot(DrawList& out, const Frame& f, Color face, Color shade) {
  shapes::StrokeLine(out, f(0, -0.40f), f(0, -0.26f), f.s * 0.05f, shade);
  out.FillCircle(f(0, -0.40f), f.s * 0.06f, theme::kDanger);
  // The ears go in before the head, which overlaps each by 0.02 and so leaves no gap at the seam.
  shapes::FillRoundedRect(out, f.box(-0.46f, -0.06f, 0.10f, 0.22f), f.s * 0.04f, shade);
  shapes::FillRoundedRect(out, f.box(0.36f, -0.06f, 0.10f, 0.22f), f.s * 0.04f, shade);
  shapes::FillRoundedRect(out, f.box(-0.38f, -0.28f + kDrop, 0.76f, 0.62f), f.s * 0.14f, shade);
  shapes::FillRoundedGradient(out, f.box(-0.38f, -0.28f, 0.76f, 0.62f), f.s * 0.14f, theme::Lighter(face, 0.35f), face);
  // A visor with two glowing eyes and a mouth grille.
  shapes::FillRoundedRect(out, f.box(-0.28f, -0.16f, 0.56f, 0.24f), f.s * 0.1f, theme::kInk);
  out.FillCircle(f(-0.13f, -0.04f), f.s * 0.065f, Color::RGB8(0x6b, 0xf0, 0xe0));
  out.FillCircle(f(0.13f, -0.04f), f.s * 0.065f, Color::RGB8(0x6b, 0xf0, 0xe0));
  // Bars 0.07 wide at a step of 0.11, covering -0.15 to 0.14, so the grille sits nearly centred.
  for (int i = 0; i < 3; ++i)
    shapes::FillRoundedRect(out, f.box(-0.15f + i * 0.11f, 0.16f, 0.07f, 0.08f), f.s * 0.02f, shade);
}

void PhoneWithDie(DrawList& out, const Frame& f, Color face, Color shade) {
  shapes::FillRoundedRect(out, f.box(-0.26f, -0.44f + kDrop, 0.52f, 0.88f), f.s * 0.1f, theme::Darker(shade, 0.2f));
  shapes::FillRoundedRect(out, f.box(-0.26f, -0.44f, 0.52f, 0.88f), f.s * 0.1f, shade);
  shapes::FillRoundedGradient(out, f.box(-0.21f, -0.36f, 0.42f, 0.68f), f.s * 0.05f, theme::Lighter(face, 0.4f), face);
  out.FillCircle(f(0, 0.38f), f.s * 0.03f, theme::Lighter(face, 0.5f));
  // A die on the screen, showing five.
  shapes::FillRoundedRect(out, f.box(-0.15f, -0.17f, 0.30f, 0.30f), f.s * 0.06f, Color::White());
  // Set around (0, -0.02), the middle of the die's face; moving the die means moving these too.
  const Vec2 pips[5] = {{-0.08f, -0.10f}, {0.08f, -0.10f}, {0, -0.02f}, {-0.08f, 0.06f}, {0.08f, 0.06f}};
  for (const Vec2& p : pips) out.FillCircle(f(p.x, p.y), f.s * 0.028f, theme::kInk);
}

void CoinStack(DrawList& out, const Frame& f) {
  // From the bottom up, so each coin covers the top of the one beneath: they are 0.16 high but
  // only 0.13 apart.
  for (int i = 0; i < 4; ++i) {
    Rect r = f.box(-0.36f, 0.22f - i * 0.13f, 0.56f, 0.16f);
    shapes::FillRoundedRect(out, {{r.min.x, r.min.y + f.s * 0.03f}, r.size}, f.s * 0.08f, theme::kGoldDeep);
    shapes::FillRoundedGradient(out, r, f.s * 0.08f, theme::kGoldLight, theme::kGold);
  }
  // The plus, in a green disc at the top right.
  out.FillCircle(f(0.24f, -0.26f), f.s * 0.2f, theme::Darker(theme::kSuccess, 0.3f));
  out.FillCircle(f(0.24f, -0.28f), f.s * 0.19f, theme::kSuccess);
  shapes::StrokeLine(out, f(0.14f, -0.28f), f(0.34f, -0.28f), f.s * 0.06f, Color::White());
  shapes::StrokeLine(out, f(0.24f, -0.38f), f(0.24f, -0.18f), f.s * 0.06f, Color::White());
}

void Banknote(DrawList& out, const Frame& f, Color face, Color shade) {
  shapes::FillRoundedRect(out, f.box(-0.44f, -0.08f + kDrop, 0.80f, 0.46f), f.s * 0.06f, theme::Darker(shade, 0.25f));
  shapes::FillRoundedGradient(out, f.box(-0.44f, -0.08f, 0.80f, 0.46f), f.s * 0.06f, theme::Lighter(face, 0.3f), face);
  // Inset by 0.05 on all sides of the note; the disc after it is on the note's centre, (-0.04,
  // 0.15).
  shapes::StrokeRoundedRect(out, f.box(-0.39f, -0.03f, 0.70f, 0.36f), f.s * 0.04f, f.s * 0.025f, shade);
  out.FillCircle(f(-0.04f, 0.15f), f.s * 0.1f, shade);
  // The arrow leaving it, up and to the right.
  Color arrow = theme::kGold;
  // The shaft ends inside the arrowhead, which is painted over it and hides the blunt end.
  shapes::StrokeLine(out, f(0.10f, -0.02f), f(0.34f, -0.32f), f.s * 0.075f, theme::kGoldDeep);
  out.FillPolygon({f(0.42f, -0.44f), f(0.44f, -0.18f), f(0.20f, -0.36f)}, arrow);
}

void VideoScreen(DrawList& out, const Frame& f, Color face, Color shade) {
  shapes::StrokeLine(out, f(-0.14f, -0.44f), f(0, -0.30f), f.s * 0.04f, shade);
  shapes::StrokeLine(out, f(0.14f, -0.44f), f(0, -0.30f), f.s * 0.04f, shade);
  shapes::FillRoundedRect(out, f.box(-0.44f, -0.30f + kDrop, 0.88f, 0.62f), f.s * 0.1f, theme::Darker(shade, 0.25f));
  shapes::FillRoundedRect(out, f.box(-0.44f, -0.30f, 0.88f, 0.62f), f.s * 0.1f, shade);
  shapes::FillRoundedGradient(out, f.box(-0.37f, -0.23f, 0.74f, 0.48f), f.s * 0.06f, theme::Lighter(face, 0.45f), face);
  // The triangle's tip is at y = 0.01, the screen's mid-height, so it stays level within the
  // frame.
  out.FillPolygon({f(-0.08f, -0.12f), f(0.14f, 0.01f), f(-0.08f, 0.14f)}, Color::White());
  shapes::FillRoundedRect(out, f.box(-0.20f, 0.36f, 0.40f, 0.07f), f.s * 0.03f, shade);
}

void PrizeWheel(DrawList& out, const Frame& f, Color face, Color shade) {
  // Painted first so that the wheel hides its upper part and only the feet show.
  out.FillPolygon({f(0, 0), f(-0.18f, 0.46f), f(0.18f, 0.46f)}, shade);  // the stand
  Vec2 c = f(0, -0.04f);
  float r = f.s * 0.38f;
  out.FillCircle({c.x, c.y + f.s * kDrop}, r + f.s * 0.04f, theme::Darker(shade, 0.25f));
  out.FillCircle(c, r + f.s * 0.04f, shade);
  const Color wedges[2] = {face, theme::Lighter(face, 0.55f)};
  // Eight wedges of 45 degrees fill the circle. The count must stay even, or the last and first
  // would share a colour.
  for (int i = 0; i < 8; ++i) out.FillWedge(c, r, i * 45.0f, 45.0f, wedges[i % 2]);
  out.FillCircle(c, f.s * 0.07f, theme::kGold);
  // The pointer at the top.
  out.FillPolygon({f(-0.08f, -0.50f), f(0.08f, -0.50f), f(0, -0.36f)}, theme::kDanger);
}

void GiftBox(DrawList& out, const Frame& f, Color face, Color shade) {
  Color ribbon = theme::kGold;
  // The bow: two loops over the lid.
  out.FillCircle(f(-0.11f, -0.30f), f.s * 0.11f, theme::kGoldDark);
  out.FillCircle(f(0.11f, -0.30f), f.s * 0.11f, theme::kGoldDark);
  out.FillCircle(f(-0.11f, -0.30f), f.s * 0.05f, theme::kGoldLight);
  out.FillCircle(f(0.11f, -0.30f), f.s * 0.05f, theme::kGoldLight);
  shapes::FillRoundedRect(out, f.box(-0.36f, -0.06f + kDrop, 0.72f, 0.50f), f.s * 0.05f, theme::Darker(shade, 0.25f));
  shapes::FillRoundedGradient(out, f.box(-0.36f, -0.06f, 0.72f, 0.50f), f.s * 0.05f, theme::Lighter(face, 0.25f), face);
  // The lid overhangs the box by 0.06 on either side and overlaps its top edge by 0.02.
  shapes::FillRoundedGradient(out, f.box(-0.42f, -0.22f, 0.84f, 0.18f), f.s * 0.05f, theme::Lighter(face, 0.4f), shade);
  // Last, and as tall as lid and box together (-0.22 to 0.44), so the ribbon runs unbroken across
  // both.
  shapes::FillRoundedRect(out, f.box(-0.06f, -0.22f, 0.12f, 0.66f), 0, ribbon);
}

}  // namespace

void PaintMenuIcon(DrawList& out, MenuIcon icon, Rect sq, Color face, Color shade) {
  // Several painters use fixed theme colours that ignore the alpha of face, so without this return
  // a fully faded icon would still show its coins or yards.
  if (face.a <= 0) return;
  Frame f{sq.Center(), std::min(sq.size.x, sq.size.y)};
  switch (icon) {
    case MenuIcon::Duel:
      // The second sword lies over the first, and the coin goes on top, between the two hilts.
      Blade(out, f, 1, face, shade);
      Blade(out, f, -1, face, shade);
      SmallCoin(out, f(0, 0.30f), f.s * 0.13f);
      break;
    case MenuIcon::PrivateRoom: Padlock(out, f, face, shade); break;
    case MenuIcon::BoardForCoins:
      BoardYards(out, f);
      SmallCoin(out, f(0.30f, 0.30f), f.s * 0.16f);
      break;
    case MenuIcon::BoardComputer: Robot(out, f, face, shade); break;
    case MenuIcon::BoardOnDevice: PhoneWithDie(out, f, face, shade); break;
    case MenuIcon::BuyCoins: CoinStack(out, f); break;
    case MenuIcon::CashOut: Banknote(out, f, face, shade); break;
    case MenuIcon::FreeCoins: VideoScreen(out, f, face, shade); break;
    case MenuIcon::RewardWheel: PrizeWheel(out, f, face, shade); break;
    case MenuIcon::Fortune: GiftBox(out, f, face, shade); break;
  }
}

void MenuIconWidget::Paint(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  // The shorter side decides: in a 200 by 120 rectangle the square is 120 wide and starts 40 in
  // from the left.
  float s = std::min(r.size.x, r.size.y);
  Rect sq{{r.min.x + (r.size.x - s) / 2, r.min.y + (r.size.y - s) / 2}, {s, s}};
  // The inherited fade multiplies each colour's own alpha, so a half-transparent colour at half
  // fade ends up at a quarter.
  PaintMenuIcon(out, icon, sq, color.WithAlpha(color.a * ctx.alpha), shade.WithAlpha(shade.a * ctx.alpha));
}

}  // namespace khela
