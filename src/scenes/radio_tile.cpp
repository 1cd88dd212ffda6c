/*
 * Builds a toggle whose whole rectangle takes the press, then lays a mark and a caption over it.
 * The mark is stretched across the tile and reads the toggle's state whenever it paints, so
 * nothing has to tell it that the choice changed. The caption gets the width the ring leaves free,
 * worked out from the same constants the mark paints with.
 */
#include "scenes/radio_tile.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "scenes/ui_kit.h"

namespace khela::ui_kit {
namespace {

constexpr float kRing = 56;       // the ring's diameter
constexpr float kRingLeft = 36;   // from the tile's left edge
constexpr float kEdge = 5;        // the lit edge's width

// The ring and the lit edge, painted over the tile from its toggle's state.
class RadioMark : public Graphic {
 public:
  Toggle* toggle = nullptr;
  Color accent;
  float cornerRadius = theme::kRadiusM;

  // The mark covers the whole tile, so it must not be a pointer target itself, or it would stand
  // between a press and the toggle.
  RadioMark() { raycastTarget = false; }
  void Paint(DrawList& out, const PaintContext& ctx) override {
    if (!toggle) return;
    const Rect& r = ctx.screenRect;
    float k = ctx.scale, a = ctx.alpha;
    bool on = toggle->isOn();
    if (on) shapes::StrokeRoundedRect(out, r, cornerRadius * k, kEdge * k, accent.WithAlpha(accent.a * a));
    // Layout units times the scale: the centre lies 36 + 28 = 64 units in from the left edge,
    // halfway down the tile.
    Vec2 c{r.min.x + (kRingLeft + kRing / 2) * k, r.min.y + r.size.y / 2};
    Color ring = on ? accent : theme::kInkMuted;
    shapes::FillRing(out, c, (kRing / 2 - 5) * k, (kRing / 2) * k, ring.WithAlpha(ring.a * a));
    // The ring spans radii 23 to 28, so this disc of 23 fills exactly its inside. The dot of
    // radius 14 has to come after it, or the disc would cover it.
    out.FillCircle(c, (kRing / 2 - 5) * k, theme::kFieldFill.WithAlpha(a));
    if (on) out.FillCircle(c, (kRing / 2 - 14) * k, accent.WithAlpha(accent.a * a));
  }
};

}  // namespace

Toggle& RadioTile(Engine& engine, GameObject& parent, const char* name, const char* caption, Vec2 position, Vec2 size,
                  Color accent, ToggleGroup* group) {
  GameObject& tile = engine.CreateObject(name, parent);
  // Raised before the first use, so the tile and its label box get the same height.
  size.y = std::max(size.y, theme::kMinTouch);
  RectTransform::Of(tile).Place({0.5f, 1}, position, size);
  Toggle& toggle = tile.AddComponent<Toggle>();
  toggle.colors.normal = theme::kSurfaceSunken;
  toggle.colors.pressed = theme::Darker(theme::kSurfaceSunken, 0.08f);
  toggle.colors.disabled = theme::kDisabledFill;
  toggle.style.cornerRadius = theme::kRadiusM;
  toggle.style.focusRing = theme::kFocus;
  toggle.checkColor = Color::Clear();  // the ring shows the choice
  if (group) toggle.SetGroup(group);
  GameObject& markObject = engine.CreateObject((std::string(name) + "Mark").c_str(), tile);
  RectTransform::Of(markObject).Stretch();
  RadioMark& mark = markObject.AddComponent<RadioMark>();
  mark.toggle = &toggle;
  mark.accent = accent;
  const float left = kRingLeft + kRing + theme::kSpaceM;
  Text& label = Label(engine, tile, (std::string(name) + "Label").c_str(), caption, theme::kTypeBody, {0, 0},
                      {size.x - left - theme::kSpaceM, size.y});
  // The position is that of the box's centre, hence left plus half the width; the box ends kSpaceM
  // short of the tile's right edge.
  RectTransform::Of(label.gameObject()).Place({0, 0.5f}, {left + (size.x - left - theme::kSpaceM) / 2, 0},
                                              {size.x - left - theme::kSpaceM, 60});
  label.alignment = TextAnchor::MiddleLeft;
  label.bold = true;
  label.wrap = false;
  label.shrinkToFit = true;
  label.translate = true;
  return toggle;
}

}  // namespace khela::ui_kit
