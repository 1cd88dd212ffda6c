/*
 * Draws a wheel of equal coloured sectors and keeps a label on each as it turns. One angle
 * function serves both the painting and the label placing, so slices and captions follow the same
 * rotation. The builder stacks rim, face, labels, hub and pointer, and hands the empty label texts
 * back for the caller to fill.
 */
#include "scenes/wheel_face.h"

#include <cmath>

#include "platform/engine/draw_list.h"
#include "platform/engine/transform.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

namespace khela {
namespace {
constexpr float kPi = 3.14159265358979f;
}

// Degrees clockwise from the top to the middle of sector i. The turn is subtracted: with 8
// sectors, sector 2 stands at 90, and a turn of 90 brings it to the top. Needs sectors above zero,
// as it divides by it.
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
  // Screen y grows downward, so the cosine is subtracted here, while the label placing adds it.
  auto at = [&](float deg) {
    float a = deg * kPi / 180.0f;
    return Vec2{c.x + rad * std::sin(a), c.y - rad * std::cos(a)};
  };
  for (int i = 0; i < sectors; ++i) {
    // Colours repeat in order when there are fewer than sectors; an empty list falls back to the
    // single colour.
    Color col = colors.empty() ? color : colors[static_cast<std::size_t>(i) % colors.size()];
    col = col.WithAlpha(col.a * ctx.alpha);
    float from = SectorAngle(i) - width / 2;
    // Each slice is a fan of 8 flat-edged triangles. With 8 sectors each spans 5.6 degrees and the
    // rim looks round.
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
  // The radius field is a fraction of the wheel's: at size 800, a value of 0.7 puts labels 280
  // from the centre.
  float rad = std::fmin(faceRect.sizeDelta.x, faceRect.sizeDelta.y) / 2 * radius;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i]) continue;
    // Labels without an entry in sectorOf take the sector of their own index.
    int sector = i < sectorOf.size() ? sectorOf[i] : static_cast<int>(i);
    float a = face->SectorAngle(sector) * kPi / 180.0f;
    labels[i]->anchorMin = labels[i]->anchorMax = {0.5f, 0.5f};
    labels[i]->anchoredPosition = {rad * std::sin(a), rad * std::cos(a)};
  }
}

namespace {
using namespace ui_kit;
const Color kSectorColors[] = {Color::RGB8(0xe8, 0x8a, 0x1a), Color::RGB8(0x1f, 0x6f, 0x5c),
                               Color::RGB8(0xc0, 0x3a, 0x2b), Color::RGB8(0x2f, 0x5d, 0x9e)};

}  // namespace

WheelFace& PrizeWheel(Engine& engine, GameObject& parent, const char* name, int sectors, std::vector<Text*>& labels,
                      float top, float size) {
  // Being 40 larger on the same centre, the rim shows 20 all round.
  GameObject& rim = Panel(engine, parent, (std::string(name) + "Rim").c_str(), kInk, {0.5f, 1}, {0, top}, {size + 40, size + 40});
  rim.GetComponent<ImageWidget>()->shape = ImageWidget::Shape::Circle;
  GameObject& faceObject = engine.CreateObject(name, parent);
  RectTransform::Of(faceObject).Place({0.5f, 1}, {0, top}, {size, size});
  WheelFace& face = faceObject.AddComponent<WheelFace>();
  face.sectors = sectors;
  face.colors.assign(std::begin(kSectorColors), std::end(kSectorColors));
  if (sectors % 4 == 1) face.colors.pop_back();  // no two neighbours alike
  face.raycastTarget = false;
  WheelLabels& placer = faceObject.AddComponent<WheelLabels>();
  placer.face = &face;
  for (int i = 0; i < sectors; ++i) {
    GameObject& l = engine.CreateObject("Sector" + std::to_string(i), faceObject);
    RectTransform::Of(l).Place({0.5f, 0.5f}, {0, 0}, {180, 80});
    Text& text = l.AddComponent<Text>("", 46);
    text.color = Color::White();
    text.bold = true;
    text.raycastTarget = false;
    // Appended without clearing, so index and sector match only if the vector came in empty.
    labels.push_back(&text);
    placer.labels.push_back(&RectTransform::Of(l));
  }
  GameObject& hub = Panel(engine, faceObject, (std::string(name) + "Hub").c_str(), kPanel, {0.5f, 0.5f}, {0, 0}, {120, 120});
  hub.GetComponent<ImageWidget>()->shape = ImageWidget::Shape::Circle;
  // A child of the parent, not of the face, so it stays put. It is centred 20 above the face's top
  // edge and, at 90 high, dips 25 into it.
  GameObject& pointer = Panel(engine, parent, (std::string(name) + "Pointer").c_str(), kWarning, {0.5f, 1}, {0, top + size / 2 + 20}, {44, 90});
  pointer.GetComponent<ImageWidget>()->raycastTarget = false;
  return face;
}


}  // namespace khela
