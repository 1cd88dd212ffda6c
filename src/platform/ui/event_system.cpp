#include "platform/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widget.h"

namespace khela {
namespace {

void RayTree(const GameObject& o, bool blocks, Vec2 p, Widget*& top) {
  if (!o.activeSelf()) return;
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
    if (g->enabled()) blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  if (blocks)
    for (Widget* w : o.GetComponents<Widget>())
      if ((w->enabled() || w->PaintsWhenDisabled()) && w->IsRaycastTarget() && w->rect().Contains(p)) top = w;
  for (Transform* c : o.transform().children()) RayTree(c->gameObject(), blocks, p, top);
}

Selectable* HandlerOf(const Widget& w, const Canvas& canvas) {
  for (const Transform* t = &w.transform(); t; t = t->parent()) {
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->enabled()) return s;
    if (&t->gameObject() == &canvas.gameObject()) break;
  }
  return nullptr;
}

}  // namespace

EventSystem::Hit EventSystem::Raycast(Vec2 screen) const {
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine_.FindComponents<Canvas>())
    if (c->IsRoot()) canvases.push_back(c);
  // Painted by sortingOrder, then creation: the last painted is searched first.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    c->RebuildLayout();
    Vec2 p = c->ScreenToCanvas(screen);
    Widget* top = nullptr;
    bool blocks = CanvasGroup::On(c->gameObject()).blocksRaycasts;
    // The canvas object's own groups were counted above; its widgets and children follow.
    const GameObject& root = c->gameObject();
    if (blocks)
      for (Widget* w : root.GetComponents<Widget>())
        if ((w->enabled() || w->PaintsWhenDisabled()) && w->IsRaycastTarget() && w->rect().Contains(p)) top = w;
    for (Transform* child : root.transform().children()) RayTree(child->gameObject(), blocks, p, top);
    if (top) return {top, HandlerOf(*top, *c), c};
  }
  return {};
}

bool EventSystem::IsPointerOverWidget() const { return static_cast<bool>(Raycast(engine_.input().PointerPosition())); }

void EventSystem::SetSelected(Selectable* s) {
  Selectable* old = selected_.get();
  if (old == s) return;
  selected_ = s;
  if (old) old->OnDeselect();
  if (s && selected_.get() == s) s->OnSelect();
}

void EventSystem::Process() {
  int64_t frame = engine_.time().frameCount;
  if (processedFrame_ == frame) return;
  processedFrame_ = frame;
  const Input& in = engine_.input();
  Vec2 pos = in.PointerPosition();
  auto canvasPoint = [&](Selectable& s) {
    Canvas* c = s.canvas();
    return c ? c->ScreenToCanvas(pos) : pos;
  };

  if (in.PointerPressed()) {
    Hit h = Raycast(pos);
    Selectable* target = (h.handler && h.handler->IsInteractable()) ? h.handler : nullptr;
    pressed_ = target;
    SetSelected(target);
    if (target && pressed_.get() == target) target->OnPointerDown(canvasPoint(*target));
  } else if (in.PointerHeld()) {
    if (Selectable* p = pressed_.get(); p && p->IsInteractable()) p->OnDrag(canvasPoint(*p));
  }

  if (in.PointerReleased()) {
    Selectable* p = pressed_.get();
    pressed_ = nullptr;
    if (p && p->IsInteractable() && Raycast(pos).handler == p) {
      lastClicked_ = p;
      lastClickFrame_ = frame;
      p->OnPointerClick();
    }
  }

  if (auto* field = dynamic_cast<InputField*>(selected_.get()); field && field->IsInteractable())
    field->ProcessKeyboard(in);
}

}  // namespace khela
