/*
 * Converts between screen pixels and canvas units, and walks the object tree to lay out and paint
 * its widgets. Every conversion goes through scaleFactor, which is worked out from the current
 * screen size on each call, so a resize needs no update here. In the frame callbacks only a root
 * canvas does layout and painting, because its walk already reaches the widgets of canvases nested
 * in it. Layout runs before painting, which reads the widget rectangles.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/layer.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widget.h"

namespace khela {

float Canvas::scaleFactor() const {
  Vec2 s = engine().screenSize();
  // The smaller ratio lets the whole reference area fit: a 1080 x 2400 screen gives min(1, 1.25) =
  // 1 and a canvas of 1080 x 2400 units.
  float k = std::min(s.x / kReferenceSize.x, s.y / kReferenceSize.y);
  // The result is used as a divisor, so a screen with no size yields 1 instead of 0.
  return k > 0 ? k : 1.0f;
}

Vec2 Canvas::size() const { return engine().screenSize() / scaleFactor(); }

Vec2 Canvas::ScreenToCanvas(Vec2 px) const {
  float k = scaleFactor();
  return {px.x / k, (engine().screenSize().y - px.y) / k};
}

Vec2 Canvas::CanvasToScreen(Vec2 u) const {
  float k = scaleFactor();
  return {u.x * k, engine().screenSize().y - u.y * k};
}

Rect Canvas::CanvasToScreen(Rect u) const {
  float k = scaleFactor();
  // The y axis flips, so the upper edge (min.y + height) gives the smaller screen y. At scale 1 on
  // a 1920-pixel-high screen, y 100 with height 50 starts at 1920 - 150 = 1770.
  Vec2 topLeft = CanvasToScreen(Vec2{u.min.x, u.min.y + u.size.y});
  return {topLeft, u.size * k};
}

bool Canvas::IsRoot() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    for (Canvas* c : t->gameObject().GetComponents<Canvas>())
      if (c->enabled()) return false;
  return true;
}

// Keeps overwriting the result on the way up, so the outermost enabled canvas wins over the
// nearest.
Canvas* Canvas::RootOf(const GameObject& object) {
  Canvas* found = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (Canvas* c : t->gameObject().GetComponents<Canvas>())
      if (c->enabled()) found = c;
  return found;
}

namespace {

void LayoutTree(GameObject& o) {
  if (!o.activeInHierarchy()) return;
  for (LayoutGroup* g : o.GetComponents<LayoutGroup>())
    if (g->enabled()) g->DoLayout();
  for (Transform* c : o.transform().children()) LayoutTree(c->gameObject());
}

// Checking activeSelf is enough because the walk starts below an active object and stops at
// inactive ones. Alpha is passed by value, so siblings don't affect each other: 0.5 from above and
// a group of 0.4 give 0.2, or 0.4 if the group ignores its parents.
void PaintTree(const GameObject& o, float alpha, const std::function<void(Widget&, float)>& fn) {
  if (!o.activeSelf() || HasLayer(o)) return;
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
    if (g->enabled()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  for (Widget* w : o.GetComponents<Widget>())
    if (w->enabled() || w->PaintsWhenDisabled()) fn(*w, alpha);
  for (Transform* c : o.transform().children()) PaintTree(c->gameObject(), alpha, fn);
}

}  // namespace

void Canvas::RebuildLayout() { LayoutTree(gameObject()); }

void Canvas::ForEachPainted(const std::function<void(Widget&, float)>& fn) const {
  if (!gameObject().activeInHierarchy()) return;
  // Groups above the canvas object count too.
  float alpha = CanvasGroup::On(gameObject()).alpha;
  const GameObject& self = gameObject();
  for (Widget* w : self.GetComponents<Widget>())
    if (w->enabled() || w->PaintsWhenDisabled()) fn(*w, alpha);
  for (Transform* c : self.transform().children()) PaintTree(c->gameObject(), alpha, fn);
}

// Visits the root's own widgets here and sends only its children through PaintTree, which would
// return at once for a root that is an open layer.
void Canvas::ForEachPaintedIn(const GameObject& root, const std::function<void(Widget&, float)>& fn) const {
  if (!root.activeInHierarchy()) return;
  float alpha = CanvasGroup::On(root).alpha;
  for (Widget* w : root.GetComponents<Widget>())
    if (w->enabled() || w->PaintsWhenDisabled()) fn(*w, alpha);
  for (Transform* c : root.transform().children()) PaintTree(c->gameObject(), alpha, fn);
}

void Canvas::PaintIn(const GameObject& root, DrawList& out) const {
  float k = scaleFactor();
  ForEachPaintedIn(root, [&](Widget& w, float alpha) {
    if (alpha <= 0) return;
    PaintContext ctx{this, CanvasToScreen(w.rect()), k, alpha};
    w.Paint(out, ctx);
  });
}

void Canvas::Draw(DrawList& out, const View&) {
  if (!IsRoot()) return;
  RebuildLayout();
  float k = scaleFactor();
  ForEachPainted([&](Widget& w, float alpha) {
    if (alpha <= 0) return;
    PaintContext ctx{this, CanvasToScreen(w.rect()), k, alpha};
    w.Paint(out, ctx);
  });
  engine().Get<LayerStack>().PaintClosing(*this, out);
}

// Every canvas calls this, but Process does its work once per frame.
void Canvas::OnUpdate() { engine().Get<EventSystem>().Process(); }

void Canvas::OnLateUpdate() {
  if (IsRoot()) RebuildLayout();
}

}  // namespace khela
