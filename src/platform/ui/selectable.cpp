#include "platform/ui/selectable.h"

#include "platform/engine/engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"

namespace khela {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::On(gameObject()).interactable;
}

bool Selectable::IsPressed() const { return engine().Get<EventSystem>().pressed() == this; }

Color Selectable::CurrentColor() const {
  if (!IsInteractable()) return colors.disabled;
  return IsPressed() ? colors.pressed : colors.normal;
}

void Selectable::PaintBackground(DrawList& out, const PaintContext& ctx) const {
  Color c = CurrentColor();
  c.a *= ctx.alpha;
  if (c.a > 0) out.FillRect(ctx.screenRect, c);
}

void Selectable::Paint(DrawList& out, const PaintContext& ctx) { PaintBackground(out, ctx); }

}  // namespace khela
