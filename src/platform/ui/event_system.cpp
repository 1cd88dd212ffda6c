/*
 * Turns one frame's pointer and key input into presses, drags, clicks, selection changes and focus
 * moves. Process works in a fixed order: a selection or press outside the top open layer is
 * dropped, the pointer is handled through Raycast, then ProcessKeys acts on the selection that
 * results. Raycast and TabOrder walk the object trees with the canvas groups' flags folded in on
 * the way down. The selected and pressed objects are kept as Ref and read again after calls that
 * run listeners, because those may change them.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widget.h"

namespace khela {
namespace {

// A later match overwrites an earlier one, so the widget painted last wins. A false blocks skips
// only this object: the caller still goes on to the children, where a group that ignores its
// parents can turn blocking back on.
void RayWidgets(const GameObject& o, bool blocks, Vec2 p, Widget*& top) {
  if (!blocks) return;
  for (Widget* w : o.GetComponents<Widget>())
    if ((w->enabled() || w->PaintsWhenDisabled()) && w->IsRaycastTarget() && w->rect().Contains(p)) top = w;
}

// Folds the object's enabled groups into the inherited flag. With an inherited false, a group that
// blocks raycasts still gives false, unless it has ignoreParentGroups, which drops the inherited
// value and gives true.
bool GroupsBlock(const GameObject& o, bool blocks) {
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
    if (g->enabled()) blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  return blocks;
}

// Open layers are left out: they are searched on their own.
void RayTree(const GameObject& o, bool blocks, Vec2 p, Widget*& top) {
  if (!o.activeSelf() || HasLayer(o)) return;
  blocks = GroupsBlock(o, blocks);
  RayWidgets(o, blocks, p, top);
  for (Transform* c : o.transform().children()) RayTree(c->gameObject(), blocks, p, top);
}

// Returns the nearest enabled selectable even when it is not interactable, so a greyed-out button
// swallows the press instead of passing it to a parent; callers must test IsInteractable.
Selectable* HandlerOf(const Widget& w, const Canvas& canvas) {
  for (const Transform* t = &w.transform(); t; t = t->parent()) {
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->enabled()) return s;
    if (&t->gameObject() == &canvas.gameObject()) break;
  }
  return nullptr;
}

std::vector<Canvas*> RootCanvases(const Engine& engine) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine.FindComponents<Canvas>())
    if (c->IsRoot()) canvases.push_back(c);
  // Painted by sortingOrder, then creation.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

// Interactable selectables below `o` in paint order, open layers left out.
void CollectTabbable(const GameObject& o, bool open, std::vector<Selectable*>& out, bool isRoot) {
  // The starting object is exempt from the layer test because TabOrder may start at the open layer
  // itself, which would otherwise give an empty list.
  if (!o.activeSelf() || (!isRoot && HasLayer(o))) return;
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
    if (g->enabled() && (!g->blocksRaycasts || !g->interactable || g->alpha <= 0)) open = false;
  if (open)
    for (Selectable* s : o.GetComponents<Selectable>())
      if (s->IsInteractable()) out.push_back(s);
  for (Transform* c : o.transform().children()) CollectTabbable(c->gameObject(), open, out, false);
}

bool IsBelow(const GameObject& o, const GameObject& root) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

}  // namespace

EventSystem::Hit EventSystem::Raycast(Vec2 screen) const {
  if (Layer* top = engine_.Get<LayerStack>().Top()) {
    Canvas* c = Canvas::RootOf(top->gameObject());
    // The layer is filled in before the search, so a press that misses its widgets still yields a
    // true Hit with no handler, and the canvases below are not searched.
    Hit hit{nullptr, nullptr, c, top};
    if (!c) return hit;
    c->RebuildLayout();
    Vec2 p = c->ScreenToCanvas(screen);
    const GameObject& root = top->gameObject();
    const Transform* parent = root.transform().parent();
    // The layer's object is handled here by hand, as RayTree turns back at an object with a layer.
    // The flag starts from the parent's groups, since GroupsBlock adds the layer's own.
    bool blocks = GroupsBlock(root, parent ? CanvasGroup::On(parent->gameObject()).blocksRaycasts : true);
    Widget* found = nullptr;
    RayWidgets(root, blocks, p, found);
    for (Transform* child : root.transform().children()) RayTree(child->gameObject(), blocks, p, found);
    if (found) {
      hit.widget = found;
      hit.handler = HandlerOf(*found, *c);
    }
    return hit;
  }
  std::vector<Canvas*> canvases = RootCanvases(engine_);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    c->RebuildLayout();
    Vec2 p = c->ScreenToCanvas(screen);
    Widget* top = nullptr;
    bool blocks = CanvasGroup::On(c->gameObject()).blocksRaycasts;
    // The canvas object's own groups were counted above; its widgets and children follow.
    const GameObject& root = c->gameObject();
    RayWidgets(root, blocks, p, top);
    for (Transform* child : root.transform().children()) RayTree(child->gameObject(), blocks, p, top);
    if (top) return {top, HandlerOf(*top, *c), c, nullptr};
  }
  return {};
}

bool EventSystem::IsPointerOverWidget() const { return static_cast<bool>(Raycast(engine_.input().PointerPosition())); }

void EventSystem::SetSelected(Selectable* s) {
  Selectable* old = selected_.get();
  if (old == s) return;
  // Stored before the callbacks, so a field ending its edit in OnDeselect sees that it is no
  // longer selected and does not clear the new selection. A listener there may select something
  // else, in which case s gets no OnSelect from here.
  selected_ = s;
  if (old) old->OnDeselect();
  if (s && selected_.get() == s) s->OnSelect();
}

void EventSystem::Click(Selectable& s) {
  lastClicked_ = &s;
  lastClickFrame_ = engine_.time().frameCount;
  s.OnPointerClick();
}

FocusScope* EventSystem::KeyScope() const {
  if (Layer* top = engine_.Get<LayerStack>().Top()) return top;
  if (Selectable* s = selected_.get())
    for (const Transform* t = &s->transform(); t; t = t->parent())
      for (FocusScope* f : t->gameObject().GetComponents<FocusScope>())
        if (f->isActiveAndEnabled()) return f;
  FocusScope* latest = nullptr;
  for (FocusScope* f : engine_.FindComponents<FocusScope>())
    if (!latest || f->enabledSeq() > latest->enabledSeq()) latest = f;
  return latest;
}

Button* EventSystem::DefaultButton() const {
  FocusScope* scope = KeyScope();
  Button* b = scope ? scope->defaultButton.get() : nullptr;
  return b && b->IsInteractable() ? b : nullptr;
}

std::vector<Selectable*> EventSystem::TabOrder() const {
  std::vector<Selectable*> out;
  if (Layer* top = engine_.Get<LayerStack>().Top()) {
    CollectTabbable(top->gameObject(), CanvasGroup::On(top->gameObject()).interactable, out, true);
    return out;
  }
  for (Canvas* c : RootCanvases(engine_)) {
    CanvasGroup::Effect e = CanvasGroup::On(c->gameObject());
    CollectTabbable(c->gameObject(), e.interactable && e.blocksRaycasts && e.alpha > 0, out, true);
  }
  return out;
}

void EventSystem::MoveFocus(bool back) {
  std::vector<Selectable*> order = TabOrder();
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), selected_.get());
  size_t n = order.size(), next;
  // Adding n - 1 steps back without going below zero: with three entries, back from index 0 gives
  // (0 + 2) % 3 = 2. A selection not in the list enters at the first entry, or at the last when
  // going back.
  if (it == order.end()) next = back ? n - 1 : 0;
  else next = (static_cast<size_t>(it - order.begin()) + (back ? n - 1 : 1)) % n;
  SetSelected(order[next]);
}

bool EventSystem::TookKey(Key key) const { return tookKeys_.count(key) > 0; }

bool EventSystem::HoldsKeyboard() const {
  if (engine_.Get<LayerStack>().Top()) return true;
  auto* field = dynamic_cast<InputField*>(selected_.get());
  return field && field->isFocused();
}

void EventSystem::ProcessKeys(const Input& in) {
  LayerStack& layers = engine_.Get<LayerStack>();
  Layer* top = layers.Top();
  if (in.FieldKeyPressed(Key::Escape)) {
    if (top) {
      // Taken even when the layer stays open, so game code can leave the key alone.
      tookKeys_.insert(Key::Escape);
      if (top->closesOnEscape) {
        if (top->onEscape) top->onEscape();
        else top->Close();
      }
      return;
    }
    if (auto* field = dynamic_cast<InputField*>(selected_.get()); field && field->isFocused()) {
      tookKeys_.insert(Key::Escape);
      SetSelected(nullptr);
      return;
    }
  }
  if (in.FieldKeyPressed(Key::Tab)) {
    tookKeys_.insert(Key::Tab);
    MoveFocus(in.FieldKeyHeld(Key::Shift));
    return;
  }
  auto* field = dynamic_cast<InputField*>(selected_.get());
  bool editing = field && field->isFocused() && field->IsInteractable();
  if (editing) {
    if (!in.TypedText().empty() || in.FieldAnyKeyPressed()) {
      for (Key k : {Key::Return, Key::Backspace, Key::Delete, Key::Left, Key::Right, Key::Home, Key::End, Key::Space})
        if (in.FieldKeyPressed(k)) tookKeys_.insert(k);
    }
    field->ProcessKeyboard(in);
  }
  if (!in.FieldKeyPressed(Key::Return)) return;
  tookKeys_.insert(Key::Return);
  // Read only after ProcessKeyboard: Enter in a field ends the edit and drops the selection, which
  // lets the default button be pressed below.
  Selectable* chosen = selected_.get();
  if (chosen && !chosen->IsInteractable()) chosen = nullptr;
  if (auto* button = dynamic_cast<Button*>(chosen); button && button->IsInteractable()) {
    Click(*button);
    return;
  }
  if (chosen && !dynamic_cast<InputField*>(chosen)) return;  // a toggle or slider: Enter does nothing
  if (Button* b = DefaultButton()) Click(*b);
}

void EventSystem::Process() {
  int64_t frame = engine_.time().frameCount;
  if (processedFrame_ == frame) return;
  processedFrame_ = frame;
  tookKeys_.clear();
  const Input& in = engine_.input();
  Vec2 pos = in.PointerPosition();
  auto canvasPoint = [&](Selectable& s) {
    Canvas* c = s.canvas();
    return c ? c->ScreenToCanvas(pos) : pos;
  };

  // A layer that opened takes the keys from whatever lies under it.
  if (Layer* top = engine_.Get<LayerStack>().Top()) {
    if (Selectable* s = selected_.get(); s && !IsBelow(s->gameObject(), top->gameObject())) SetSelected(nullptr);
    if (Selectable* p = pressed_.get(); p && !IsBelow(p->gameObject(), top->gameObject())) pressed_ = nullptr;
  }

  if (in.PointerPressed()) {
    Hit h = Raycast(pos);
    Selectable* target = (h.handler && h.handler->IsInteractable()) ? h.handler : nullptr;
    pressed_ = target;
    SetSelected(target);
    // Selecting runs listeners, such as the end of another field's edit, so the target is used
    // again only if pressed_ still gives it.
    if (target && pressed_.get() == target) target->OnPointerDown(canvasPoint(*target));
  } else if (in.PointerHeld()) {
    if (Selectable* p = pressed_.get(); p && p->IsInteractable()) p->OnDrag(canvasPoint(*p));
  }

  // A separate test, not an else, so a press and release within one frame still click. The ray is
  // cast again because the pointer, the layout or the open layers may have changed since the
  // press.
  if (in.PointerReleased()) {
    Selectable* p = pressed_.get();
    pressed_ = nullptr;
    if (p && p->IsInteractable() && Raycast(pos).handler == p) Click(*p);
  }

  ProcessKeys(in);
}

}  // namespace khela
