/*
 * Derives a widget's interaction state on demand and paints its background from it. Pressed and
 * selected are not stored here: both compare this object with what the EventSystem currently
 * holds. The one value kept between frames is pressAmount_, which OnUpdate eases and
 * PaintBackground reads for colour, inset, shadow and bevel. Style sizes are scaled by ctx.scale
 * on the way to screen pixels.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/shapes.h"
#include "platform/ui/theme.h"

namespace khela {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::On(gameObject()).interactable;
}

bool Selectable::IsPressed() const { return engine().Get<EventSystem>().pressed() == this; }

Color Selectable::CurrentColor() const {
  // Disabled wins over pressed, so a widget switched off in mid-press shows the disabled colour.
  if (!IsInteractable()) return colors.disabled;
  return IsPressed() ? colors.pressed : colors.normal;
}

bool Selectable::IsSelected() const { return engine().Get<EventSystem>().selected() == this; }

void Selectable::OnUpdate() {
  float target = IsPressed() && IsInteractable() ? 1.0f : 0.0f;
  float step = static_cast<float>(engine().time().deltaTime / kPressSeconds);
  // Moves linearly and stops exactly at the target: with 0.016 s frames the step is 0.2, so a full
  // press takes five frames.
  pressAmount_ = pressAmount_ < target ? std::min(target, pressAmount_ + step) : std::max(target, pressAmount_ - step);
}

void Selectable::PaintBackground(DrawList& out, const PaintContext& ctx) const {
  Color c = CurrentColor();
  if (!style.styled()) {
    c.a *= ctx.alpha;
    if (c.a > 0) out.FillRect(ctx.screenRect, c);
    return;
  }
  float k = ctx.scale;
  // A disabled widget is drawn at rest at once, without waiting for pressAmount_ to ease back.
  float press = IsInteractable() ? pressAmount_ : 0.0f;
  if (IsInteractable()) {
    const Color& n = colors.normal;
    const Color& p = colors.pressed;
    // Replaces CurrentColor's abrupt switch with the eased blend; the unstyled path above keeps
    // the switch.
    c = {Lerp(n.r, p.r, press), Lerp(n.g, p.g, press), Lerp(n.b, p.b, press), Lerp(n.a, p.a, press)};
  }
  c.a *= ctx.alpha;
  // A press sinks the box: it shrinks a little and its shadow tightens.
  Rect r = ctx.screenRect;
  // Capped at 3% of the shorter side: a 400 x 100 box at scale 1 shrinks by 3 per edge, not 6.
  float inset = press * std::min(6.0f * k, std::min(r.size.x, r.size.y) * 0.03f);
  r = {{r.min.x + inset, r.min.y + inset}, {r.size.x - 2 * inset, r.size.y - 2 * inset}};
  float radius = style.cornerRadius * k;
  if (IsSelected() && style.focusRing.a > 0) {
    float ring = theme::kFocusRing * k;
    Rect outer{{r.min.x - ring, r.min.y - ring}, {r.size.x + 2 * ring, r.size.y + 2 * ring}};
    shapes::StrokeRoundedRect(out, outer, radius + ring, ring, style.focusRing.WithAlpha(style.focusRing.a * ctx.alpha));
  }
  if (style.shadow > 0 && c.a > 0) {
    float lift = (1 - press * 0.6f);
    Rect s{{r.min.x, r.min.y + theme::kShadowOffset * k * lift}, r.size};
    shapes::FillSoftShadow(out, s, radius, style.shadow * k * lift, theme::kShadow.WithAlpha(theme::kShadow.a * ctx.alpha * c.a));
  }
  if (style.bevel > 0) {
    // The lip fills the whole box; the face covers all but its bottom `bevel` and sinks
    // onto it as the press goes down.
    float depth = std::min(style.bevel * k, r.size.y * 0.2f);
    shapes::FillRoundedRect(out, r, radius, theme::Darker(c, 0.28f));
    float sink = depth * press;
    // The face is shorter by depth, so at full press its lower edge meets the box's.
    r = {{r.min.x, r.min.y + sink}, {r.size.x, r.size.y - depth}};
  }
  if (style.gradient > 0) shapes::FillRoundedGradient(out, r, radius, theme::Lighter(c, style.gradient), c);
  else shapes::FillRoundedRect(out, r, radius, c);
  if (style.borderWidth > 0)
    shapes::StrokeRoundedRect(out, r, radius, style.borderWidth * k, style.border.WithAlpha(style.border.a * ctx.alpha));
}

void Selectable::Paint(DrawList& out, const PaintContext& ctx) { PaintBackground(out, ctx); }

}  // namespace khela
