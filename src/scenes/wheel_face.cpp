/*
 * Draws a prize wheel with its rim, bulbs, hub and pointer, and makes them react as it turns. The
 * turn angle is the one state they share: WheelFace reads it from a transform, and the labels and
 * the flapper take it from the face. WheelFlapper compares it with the previous frame to count
 * pegs, bend the pointer and tell the bulbs whether the wheel is moving or has just stopped.
 * PrizeWheel creates and links the parts. Nothing here spins the wheel; whoever rotates the
 * transform drives it all.
 */
#include "scenes/wheel_face.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/draw_list.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/media/image.h"
#include "platform/ui/icon.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

namespace khela {
namespace {
constexpr float kPi = 3.14159265358979f;

// Angles are degrees clockwise from the top, and y grows downward on screen: 0 gives the point
// straight above the centre, 90 the one to its right.
Vec2 Polar(Vec2 c, float radius, float deg) {
  float a = deg * kPi / 180.0f;
  return {c.x + radius * std::sin(a), c.y - radius * std::cos(a)};
}

// Multiplies the colour's own alpha instead of replacing it, so translucent colours stay in
// proportion while the widget fades.
Color Faded(Color c, float alpha) { return c.WithAlpha(c.a * alpha); }

// Sector colours deep enough for white labels to read on them.
const Color kSectorColors[] = {Color::RGB8(0xb3, 0x54, 0x0b), Color::RGB8(0x1c, 0x6b, 0x4a),
                               Color::RGB8(0xa3, 0x20, 0x20), Color::RGB8(0x1f, 0x4e, 0x8c)};
}  // namespace

// With turnedBy set, that transform's rotation counts and the face's own is ignored.
float WheelFace::Turn() const { return turnedBy ? turnedBy->localRotation() : transform().localRotation(); }

// The clockwise angle of the sector's centre, not of its edge. A positive turn carries sectors
// anticlockwise: with 8 sectors and a turn of 90, sector 2 is at 2 * 45 - 90 = 0, the top.
float WheelFace::SectorAngle(int i) const { return i * 360.0f / static_cast<float>(sectors) - Turn(); }

int WheelFace::SectorAtTop(float turn, int sectors) {
  if (sectors < 1) return 0;
  const float width = 360.0f / static_cast<float>(sectors);
  // Rounding picks the nearest sector centre. With 8 sectors a turn of 100 gives 100 / 45 = 2.2,
  // so sector 2; a turn of -50 gives -1, since % keeps the sign, and the next line lifts it to 7.
  long k = std::lround(turn / width) % sectors;
  return static_cast<int>(k < 0 ? k + sectors : k);
}

// Chooses between two ways of drawing the same face: triangles and shapes when the angle is
// unchanged since the last paint, one rotated picture when it has changed. A spin thus does not
// rebuild the geometry each frame.
void WheelFace::Paint(DrawList& out, const PaintContext& ctx) {
  if (sectors < 1) return;
  const float turn = Turn();
  // Without painted_ the first paint would be compared with an angle that was never painted. Both
  // members are updated before the early return so that the next paint compares correctly.
  const bool turning = painted_ && turn != lastTurn_;
  lastTurn_ = turn;
  painted_ = true;
  if (!turning) return PaintShapes(out, ctx);
  const Rect& r = ctx.screenRect;
  const float rad = std::fmin(r.size.x, r.size.y) / 2;
  const int diameter = std::max(2, static_cast<int>(std::ceil(rad * 2)));
  const std::shared_ptr<Image>& picture = Picture(diameter, ctx.scale);
  // The picture shows the face unturned; it turns clockwise on screen by -turn degrees.
  const Vec2 c = r.Center();
  // With y downward, this rotation is clockwise for a positive angle. The half size comes from the
  // rounded-up picture, not from the rectangle, so the picture's pixels are not rescaled.
  const float a = -turn * kPi / 180.0f, cs = std::cos(a), sn = std::sin(a), h = diameter / 2.0f;
  auto at = [&](float x, float y) { return Vec2{c.x + x * cs - y * sn, c.y + x * sn + y * cs}; };
  const Vec2 corners[4] = {at(-h, -h), at(h, -h), at(h, h), at(-h, h)};
  // Fading is applied here and not baked into the picture, so a change of alpha needs no rebuild.
  out.FillImage(corners, picture, Color::White().WithAlpha(ctx.alpha));
}

// Returns the cached picture, rebuilding it only when the diameter, the sector count or the scale
// differs. Its colour steps, divider width and peg sizes repeat those of PaintShapes; change them
// in both places, or the face will visibly jump when a spin starts or ends.
const std::shared_ptr<Image>& WheelFace::Picture(int diameter, float scale) {
  if (picture_ && picture_->width() == diameter && pictureSectors_ == sectors && pictureScale_ == scale)
    return picture_;
  picture_ = std::make_shared<Image>(diameter, diameter);
  pictureSectors_ = sectors;
  pictureScale_ = scale;
  Image& img = *picture_;
  const float rad = diameter / 2.0f, width = 360.0f / static_cast<float>(sectors);
  auto blend = [](Color under, Color over, float k) {
    return Color(under.r + (over.r - under.r) * k, under.g + (over.g - under.g) * k, under.b + (over.b - under.b) * k,
                 under.a);
  };
  for (int y = 0; y < diameter; ++y)
    for (int x = 0; x < diameter; ++x) {
      // Measured at the pixel's centre, hence the half.
      const float dx = x + 0.5f - rad, dy = y + 0.5f - rad, d = std::sqrt(dx * dx + dy * dy);
      // Fades the rim over one pixel: a pixel centre half a pixel inside the radius is fully
      // covered, one exactly on it gets 0.5, and one half a pixel outside gets none.
      const float cover = Clamp01(rad + 0.5f - d);
      if (cover <= 0) continue;
      float deg = std::atan2(dx, -dy) * 180.0f / kPi;  // clockwise from the top
      if (deg < 0) deg += 360;
      // Sector 0 is centred on the top, so half a width is added before dividing. With 8 sectors,
      // 350 degrees gives 372.5 / 45 = 8.3, floored to 8 and wrapped to 0.
      const int sector = static_cast<int>(std::floor((deg + width / 2) / width)) % sectors;
      const Color col = colors.empty() ? color : colors[static_cast<std::size_t>(sector) % colors.size()];
      Color p = blend(theme::Darker(col, 0.28f), theme::Lighter(col, 0.08f), d / rad);
      if (d > rad * 0.93f) p = blend(p, Color::Black(), 0.22f);
      // The divider and peg of the nearest sector edge.
      const float edge = std::round((deg + width / 2) / width) * width - width / 2;
      const float off = (deg - edge) * kPi / 180.0f;
      // The pixel's distance at right angles to the edge line, which gives the divider the same
      // thickness from hub to rim.
      const float across = std::fabs(d * std::sin(off));
      // 1.75 is half the 3.5 line width used by PaintShapes; the added 0.5 softens the border over
      // one pixel.
      if (d > rad * 0.2f && d < rad * 0.985f) p = blend(p, theme::kGoldLight, 0.9f * Clamp01(1.75f * scale + 0.5f - across));
      const Vec2 peg = Polar({rad, rad}, rad * 0.94f, edge);
      const float toPeg = std::hypot(x + 0.5f - peg.x, y + 0.5f - peg.y);
      p = blend(p, theme::kGoldDark, Clamp01(8 * scale + 0.5f - toPeg));
      const float toLight = std::hypot(x + 0.5f - peg.x + 2 * scale, y + 0.5f - peg.y + 2 * scale);
      p = blend(p, theme::kGoldLight, Clamp01(4 * scale + 0.5f - toLight));
      // Set last, because blend carries the alpha of the colour underneath through every step.
      p.a = cover;
      img.SetPixel(x, y, p);
    }
  return picture_;
}

// Relies on Paint having turned away a sector count below 1, as it divides by it.
void WheelFace::PaintShapes(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  const Vec2 c = r.Center();
  const float rad = std::fmin(r.size.x, r.size.y) / 2;
  const float width = 360.0f / static_cast<float>(sectors);
  const float a = ctx.alpha;
  // Each sector a fan, darker at the centre and lighter at the rim: light falling on a
  // shallow dish.
  std::vector<DrawVertex> v;
  // Spreads about 48 rim segments over the whole wheel, with at least two per sector: 8 sectors
  // get 6 each, while 30 would get 1 and are raised to 2.
  const int steps = std::max(2, 48 / sectors);
  for (int i = 0; i < sectors; ++i) {
    Color col = colors.empty() ? color : colors[static_cast<std::size_t>(i) % colors.size()];
    const Color inner = Faded(theme::Darker(col, 0.28f), a), outer = Faded(theme::Lighter(col, 0.08f), a);
    const float from = SectorAngle(i) - width / 2;
    for (int s = 0; s < steps; ++s) {
      v.push_back({c, inner, {0.5f, 0.5f}});
      v.push_back({Polar(c, rad, from + width * s / steps), outer, {0, 0}});
      v.push_back({Polar(c, rad, from + width * (s + 1) / steps), outer, {0, 0}});
    }
  }
  out.FillTriangles(std::move(v));
  // The dish's shaded edge, then the gold dividers and the pegs the flapper strikes.
  shapes::FillRing(out, c, rad * 0.93f, rad, Color(0, 0, 0, 0.22f * a), 64);
  const Color divider = Faded(theme::kGoldLight, a * 0.9f);
  for (int i = 0; i < sectors; ++i) {
    const float edge = SectorAngle(i) - width / 2;
    shapes::StrokeLine(out, Polar(c, rad * 0.2f, edge), Polar(c, rad * 0.985f, edge), 3.5f * ctx.scale, divider);
  }
  // A loop of its own, so that the pegs lie on top of all the dividers.
  for (int i = 0; i < sectors; ++i) {
    const Vec2 peg = Polar(c, rad * 0.94f, SectorAngle(i) - width / 2);
    out.FillCircle({peg.x, peg.y + 2 * ctx.scale}, 9 * ctx.scale, Color(0, 0, 0, 0.35f * a));
    out.FillCircle(peg, 8 * ctx.scale, Faded(theme::kGoldDark, a));
    out.FillCircle({peg.x - 2 * ctx.scale, peg.y - 2 * ctx.scale}, 4 * ctx.scale, Faded(theme::kGoldLight, a));
  }
}

void WheelLabels::OnLateUpdate() {
  if (!face) return;
  RectTransform& faceRect = RectTransform::Of(face->gameObject());
  // Uses the face's size in canvas units, as the labels are placed in those; radius is a fraction
  // of the wheel's radius.
  float rad = std::fmin(faceRect.sizeDelta.x, faceRect.sizeDelta.y) / 2 * radius;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i]) continue;
    // sectorOf may be empty or shorter than labels; a label without an entry belongs to the sector
    // of its own index.
    int sector = i < sectorOf.size() ? sectorOf[i] : static_cast<int>(i);
    float a = face->SectorAngle(sector) * kPi / 180.0f;
    labels[i]->anchorMin = labels[i]->anchorMax = {0.5f, 0.5f};
    // Canvas y grows upward, so the cosine is added here where Polar subtracts it.
    labels[i]->anchoredPosition = {rad * std::sin(a), rad * std::cos(a)};
  }
}

void WheelPointer::Paint(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  // The rectangle holds a round head as wide as itself and a tip at its bottom edge, so the length
  // is counted from the pivot, one radius below the top.
  const float radius = r.size.x / 2, length = r.size.y - radius;
  const Vec2 pivot{r.Center().x, r.min.y + radius};
  const float turn = deflection * kPi / 180.0f, cs = std::cos(turn), sn = std::sin(turn);
  // Local points: x right, y down from the pivot; the flapper leans by `deflection`.
  auto at = [&](float x, float y, Vec2 shift = {}) {
    // A positive deflection swings the tip to the left, the way the pegs at the top move when the
    // turn grows.
    return Vec2{pivot.x + shift.x + x * cs - y * sn, pivot.y + shift.y + x * sn + y * cs};
  };
  auto body = [&](float scale, Vec2 shift) {
    std::vector<Vec2> p;
    for (int k = 0; k <= 12; ++k) {
      float ang = kPi * k / 12.0f;  // round the top of the pivot, right to left
      p.push_back(at(radius * scale * std::cos(ang), -radius * scale * std::sin(ang), shift));
    }
    // The tip shrinks less than the head: at scale 0.78 the head is 78 % wide but the tip still
    // reaches 0.55 + 0.351, about 90 % of the length. That leaves an even-looking dark border
    // around the red body.
    p.push_back(at(0, length * (0.55f + 0.45f * scale), shift));
    return p;
  };
  const float a = ctx.alpha;
  out.FillPolygon(body(1, {4 * ctx.scale, 8 * ctx.scale}), Color(0, 0, 0, 0.35f * a));
  out.FillPolygon(body(1, {}), Faded(theme::Darker(theme::kDanger, 0.3f), a));
  out.FillPolygon(body(0.78f, {}), Faded(theme::kDanger, a));
  // A highlight down the lit side, and the gold pin it swings on.
  out.FillPolygon({at(-radius * 0.45f, -radius * 0.3f), at(-radius * 0.15f, -radius * 0.5f), at(0, length * 0.7f)},
                  Faded(theme::Lighter(theme::kDanger, 0.35f), a));
  out.FillCircle(pivot, radius * 0.42f, Faded(theme::kGoldDark, a));
  out.FillCircle({pivot.x - radius * 0.08f, pivot.y - radius * 0.08f}, radius * 0.3f, Faded(theme::kGoldLight, a));
}

void WheelFlapper::OnStart() {
  if (!face) return;
  // Takes the starting angle as the baseline, so a wheel that begins rotated does not count that
  // as movement.
  lastTurn_ = face->Turn();
}

double WheelFlapper::stillFor() const { return engine().time().time - lastMoveAt_; }

void WheelFlapper::OnLateUpdate() {
  if (!face || face->sectors < 1) return;
  const float turn = face->Turn();
  const float width = 360.0f / static_cast<float>(face->sectors);
  const float moved = turn - lastTurn_;
  turning_ = std::fabs(moved) > 1e-4f;
  if (turning_) {
    lastMoveAt_ = engine().time().time;
    moved_ = true;
  }
  // Boundaries passed this frame: a tick each, one sound a frame at most.
  const long crossed = std::labs(std::lround(turn / width) - std::lround(lastTurn_ / width));
  if (crossed > 0 && turning_) {
    ticks_ += static_cast<int>(crossed);
    onTick.Raise();
  }
  lastTurn_ = turn;
  // The next peg presses the flapper over as it comes (the last 30 % of a sector),
  // then lets it go; it springs back on the clock.
  const float phase = turn / width + 0.5f;
  const float frac = phase - std::floor(phase);  // 0 just after a peg passed
  // Rises from 0 to 1 towards the next peg in either direction; turning backwards, that peg is the
  // one at fraction 0.
  const float toward = moved >= 0 ? frac : 1 - frac;
  // Nothing happens until 0.7 of the way; at 0.85 the press is 0.5, and it is full at the peg.
  const float press = turning_ ? Clamp01((toward - 0.7f) / 0.3f) : 0;
  const float decay = static_cast<float>(std::exp(-engine().time().deltaTime * 14.0));
  // A press takes hold at once, while release follows the decay, which depends on elapsed time and
  // not on the frame count: about 0.79 remains after 1/60 s.
  kick_ = std::max(press, kick_ * decay);
  if (pointer) pointer->deflection = (moved >= 0 ? 1.0f : -1.0f) * kMaxDeflection * kick_ * (moved_ ? 1.0f : 0.0f);
}

// Turning is tested first because stillFor is also close to zero during a spin. Without a flapper
// the bulbs keep the waiting pattern.
bool WheelLights::Lit(int i) const {
  const double t = engine().time().time;
  // Each 0.07 s moves the pattern one bulb down: bulbs 0, 3 and 6 are lit, then 2, 5 and 8, so the
  // light runs anticlockwise.
  if (flapper && flapper->turning()) return (i + static_cast<int>(t / 0.07)) % 3 == 0;  // a chase
  if (flapper && flapper->stillFor() < kLandedFlashSeconds) return static_cast<int>(t / 0.16) % 2 == 0;  // all flash
  return (i + static_cast<int>(t / 0.7)) % 2 == 0;  // waiting: every other bulb, in turn
}

void WheelRim::Paint(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  const Vec2 c = r.Center();
  const float outer = std::fmin(r.size.x, r.size.y) / 2, ring = width * ctx.scale, inner = outer - ring;
  const float a = ctx.alpha;
  // A shadow on the felt, then the ring bevelled: dark edge, gold body, a lit inner lip.
  out.FillCircle({c.x, c.y + 14 * ctx.scale}, outer + 6 * ctx.scale, Color(0, 0, 0, 0.35f * a));
  // A full disc, not a ring, so the face has to be painted after it; PrizeWheel creates the rim
  // first.
  out.FillCircle(c, outer, Faded(theme::kGoldDeep, a));
  shapes::FillRing(out, c, inner + ring * 0.12f, outer - ring * 0.1f, Faded(theme::kGoldDark, a), 72);
  shapes::FillRing(out, c, inner + ring * 0.22f, outer - ring * 0.35f, Faded(theme::kGold, a), 72);
  shapes::FillRing(out, c, inner - 2 * ctx.scale, inner + ring * 0.12f, Faded(theme::kGoldLight, a), 72);
}

void WheelLights::Paint(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  const Vec2 c = r.Center();
  const float outer = std::fmin(r.size.x, r.size.y) / 2, ring = width * ctx.scale, inner = outer - ring;
  const float a = ctx.alpha;
  const float bulbRing = inner + ring * 0.5f, bulb = ring * 0.2f;
  for (int i = 0; i < lights; ++i) {
    // Half a step of offset leaves the top between two bulbs, where the pointer hangs: with 24
    // lights the first is at 7.5 degrees.
    const Vec2 p = Polar(c, bulbRing, 360.0f * i / static_cast<float>(lights) + 180.0f / lights);
    if (Lit(i)) {
      out.FillCircle(p, bulb * 2.1f, Faded(theme::kGoldLight, 0.35f * a));
      out.FillCircle(p, bulb, Faded(Color::RGB8(0xff, 0xf6, 0xd0), a));
    } else {
      out.FillCircle(p, bulb, Faded(theme::Darker(theme::kGoldDeep, 0.3f), a));
      out.FillCircle(p, bulb * 0.55f, Faded(theme::kGoldDeep, a));
    }
  }
}

void WheelHub::Paint(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  const Vec2 c = r.Center();
  const float rad = std::fmin(r.size.x, r.size.y) / 2, a = ctx.alpha;
  out.FillCircle({c.x, c.y + 6 * ctx.scale}, rad, Color(0, 0, 0, 0.35f * a));
  out.FillCircle(c, rad, Faded(theme::kGoldDeep, a));
  out.FillCircle(c, rad * 0.9f, Faded(theme::kGoldDark, a));
  out.FillCircle({c.x, c.y - rad * 0.04f}, rad * 0.82f, Faded(theme::kSurface, a));
  out.FillWedge(c, rad * 0.8f, 100, 70, Faded(Color::White(), 0.5f * a));
}

// The position top is the wheel's centre, measured from the parent's top. The label texts start
// empty and are appended to the caller's vector, which is not cleared.
WheelFace& PrizeWheel(Engine& engine, GameObject& parent, const char* name, int sectors, std::vector<Text*>& labels,
                      float top, float size, const char* prizeType) {
  using namespace ui_kit;
  const std::string base = name;
  const float ring = std::max(30.0f, size * 0.07f);
  GameObject& rimObject = engine.CreateObject(base + "Rim", parent);
  RectTransform::Of(rimObject).Place({0.5f, 1}, {0, top}, {size + 2 * ring, size + 2 * ring});
  rimObject.AddComponent<WheelRim>().width = ring;
  GameObject& lightsObject = engine.CreateObject(base + "Lights", parent);
  RectTransform::Of(lightsObject).Place({0.5f, 1}, {0, top}, {size + 2 * ring, size + 2 * ring});
  WheelLights& lights = lightsObject.AddComponent<WheelLights>();
  lights.width = ring;
  GameObject& faceObject = engine.CreateObject(name, parent);
  RectTransform::Of(faceObject).Place({0.5f, 1}, {0, top}, {size, size});
  WheelFace& face = faceObject.AddComponent<WheelFace>();
  face.sectors = sectors;
  face.colors.assign(std::begin(kSectorColors), std::end(kSectorColors));
  if (sectors % 4 == 1) face.colors.pop_back();  // no two neighbours alike
  face.raycastTarget = false;
  WheelLabels& placer = faceObject.AddComponent<WheelLabels>();
  placer.face = &face;
  // Shrinks the text as sectors get narrower, between 30 and 50: a 700 wheel with 24 sectors gets
  // 35, while with 8 the 105 is cut to 50.
  const float labelSize = std::clamp(size * 0.4f / std::max(1, sectors) * 3.0f, 30.0f, 50.0f);
  for (int i = 0; i < sectors; ++i) {
    GameObject& l = engine.CreateObject("Sector" + std::to_string(i), faceObject);
    RectTransform::Of(l).Place({0.5f, 0.5f}, {0, 0}, {180, 80});
    Text& text = l.AddComponent<Text>("", labelSize);
    text.color = theme::kInkOnDark;
    text.bold = true;
    text.raycastTarget = false;
    labels.push_back(&text);
    // Pushed in sector order with sectorOf left empty, so label i follows sector i; WheelLabels
    // moves it away from the centre.
    placer.labels.push_back(&RectTransform::Of(l));
  }
  // The hub shows what the wheel pays.
  const float hubSize = std::max(150.0f, size * 0.24f);
  GameObject& hub = engine.CreateObject(base + "Hub", faceObject);
  RectTransform::Of(hub).Place({0.5f, 0.5f}, {0, 0}, {hubSize, hubSize});
  hub.AddComponent<WheelHub>();
  IconAt(engine, hub, (base + "HubCoin").c_str(), Icon::Coin, {0, -hubSize * 0.4f}, hubSize * 0.4f, theme::kGold);
  Text& type = Label(engine, hub, (base + "HubLabel").c_str(), prizeType, theme::kTypeCaption * hubSize / 200.0f,
                     {0, -hubSize * 0.74f}, {hubSize * 0.8f, hubSize * 0.2f}, theme::kInk);
  type.bold = true;
  type.wrap = false;
  type.shrinkToFit = true;
  type.raycastTarget = false;
  // The flapper hangs over the rim's top, its tip reaching into the first sector.
  const float pointerWidth = std::max(60.0f, size * 0.09f), pointerLength = pointerWidth * 1.9f;
  GameObject& pointerObject = engine.CreateObject(base + "Pointer", parent);
  // For a 700 wheel the ring is 49 and the pointer 63 wide and 119.7 long, so its tip ends about
  // 17 units inside the face's edge.
  RectTransform::Of(pointerObject)
      .Place({0.5f, 1}, {0, top + size / 2 + ring - pointerWidth * 0.1f}, {pointerWidth, pointerLength});
  WheelFlapper& flapper = faceObject.AddComponent<WheelFlapper>();
  flapper.face = &face;
  flapper.pointer = &pointerObject.AddComponent<WheelPointer>();
  // Linked last, since the bulbs are created before the flapper they watch.
  lights.flapper = &flapper;
  return face;
}

}  // namespace khela
