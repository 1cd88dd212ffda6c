/*
 * Builds a toggle that shows its choice through its own fill, rim and caption. Chip assembles the
 * toggle, an optional colour dot and the label, then hands the toggle and label to a ChipLook.
 * That component reads the toggle's state again on each late update, so the look follows even a
 * change made without an event.
 */
#include "scenes/choice_chip.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"

namespace khela::ui_kit {

Color ChipLook::Fill(bool chosen) { return chosen ? theme::kGold : theme::kSurfaceSunken; }
Color ChipLook::Ink(bool chosen) { return chosen ? theme::kInkOnGold : theme::kInk; }

// Colours, border, gradient and shadow are overwritten on each pass, so a lasting change to them
// belongs here and not on the toggle.
void ChipLook::Apply() {
  if (!toggle) return;
  const bool on = toggle->isOn();
  toggle->colors.normal = Fill(on);
  toggle->colors.pressed = theme::Darker(Fill(on), 0.12f);
  toggle->colors.disabled = theme::kDisabledFill;
  toggle->style.border = on ? theme::kGoldDeep : theme::kSurfaceEdge;
  toggle->style.borderWidth = on ? theme::kBorder * 2 : theme::kBorder;
  toggle->style.gradient = on ? 0.35f : 0.1f;
  toggle->style.shadow = on ? theme::kShadowBlur * 0.6f : 0;
  if (caption) {
    caption->color = Ink(on);
    caption->bold = on;
  }
}

Toggle& Chip(Engine& e, GameObject& parent, const char* name, const char* caption, Vec2 position, Vec2 size,
             ToggleGroup& group, bool on, Color swatch) {
  // The height is raised before anything is derived from it, so the dot and the label fit the
  // final size.
  size.y = std::max(size.y, theme::kMinTouch);
  GameObject& o = e.CreateObject(name, parent);
  RectTransform::Of(o).Place({0.5f, 1}, position, size);
  Toggle& t = o.AddComponent<Toggle>();
  t.checkColor = Color::Clear();  // the chosen state is the chip's own fill, not a box inside it
  t.style.cornerRadius = theme::kRadiusM;
  t.style.focusRing = theme::kInk;
  t.SetGroup(&group);
  // Listeners hear nothing of the starting state and must read it themselves; the caller should
  // pass true for just one chip of a group.
  t.SetIsOnWithoutNotify(on);
  const bool hasSwatch = swatch.a > 0;
  // A chip 132 high gets a dot of 47.52; the ring is 6 wider, leaving a rim of 3 around it.
  const float dot = size.y * 0.36f;
  if (hasSwatch) {
    GameObject& ring = e.CreateObject("SwatchRing", o);
    RectTransform::Of(ring).Place({0, 0.5f}, {theme::kSpaceM + dot / 2, 0}, {dot + 6, dot + 6});
    ImageWidget& r = ring.AddComponent<ImageWidget>(theme::kInk.WithAlpha(0.55f));
    r.shape = ImageWidget::Shape::Circle;
    // The dot and the caption ignore presses so that these reach the toggle beneath.
    r.raycastTarget = false;
    GameObject& fill = e.CreateObject("Swatch", ring);
    RectTransform::Of(fill).Place({0.5f, 0.5f}, {0, 0}, {dot, dot});
    ImageWidget& f = fill.AddComponent<ImageWidget>(swatch);
    f.shape = ImageWidget::Shape::Circle;
    f.raycastTarget = false;
  }
  GameObject& label = e.CreateObject("Text", o);
  const float left = hasSwatch ? theme::kSpaceM + dot + theme::kSpaceS : theme::kSpaceS;
  RectTransform::Of(label).Stretch(left, theme::kSpaceS, 0, 0);
  Text& text = label.AddComponent<Text>(caption, theme::kTypeBody);
  text.wrap = false;
  text.shrinkToFit = true;
  text.raycastTarget = false;
  ChipLook& look = o.AddComponent<ChipLook>();
  look.toggle = &t;
  look.caption = &text;
  // Applied once now so that the chip has its proper look before its first late update.
  look.Apply();
  return t;
}

}  // namespace khela::ui_kit
