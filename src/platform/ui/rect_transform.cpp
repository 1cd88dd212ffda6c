/*
 * Computes rectangles on demand by recursion: rect() asks parentRect(), which asks the nearest
 * ancestor's rect(), until a root canvas supplies its own. These methods keep no cached result, so
 * a changed anchor or parent shows at the next call, and the cost grows with nesting depth.
 * Stretch and Place merely write the fields that rect() reads.
 */
#include "platform/ui/rect_transform.h"

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace khela {

RectTransform& RectTransform::Of(GameObject& object) {
  if (auto* r = object.GetComponent<RectTransform>()) return *r;
  return object.AddComponent<RectTransform>();
}

void RectTransform::Stretch(float left, float right, float bottom, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-(left + right), -(bottom + top)};
  // The offset depends on the current pivot, so set the pivot before calling this. Margins left 10
  // and right 30 with pivot 0.5 give sizeDelta -40 and offset -10; in a parent 100 wide the box
  // runs from 10 to 70.
  anchoredPosition = {left - (left + right) * pivot.x, bottom - (bottom + top) * pivot.y};
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

Rect RectTransform::parentRect() const {
  const GameObject& self = gameObject();
  if (auto* c = self.GetComponent<Canvas>(); c && c->IsRoot()) return c->rect();
  for (Transform* t = self.transform().parent(); t; t = t->parent()) {
    if (auto* r = t->gameObject().GetComponent<RectTransform>()) return r->rect();
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->IsRoot()) return c->rect();
  }
  return {{0, 0}, Canvas::kReferenceSize};
}

Rect RectTransform::rect() const {
  if (auto* c = gameObject().GetComponent<Canvas>(); c && c->IsRoot()) return c->rect();
  Rect p = parentRect();
  Vec2 a0{p.min.x + p.size.x * anchorMin.x, p.min.y + p.size.y * anchorMin.y};
  Vec2 a1{p.min.x + p.size.x * anchorMax.x, p.min.y + p.size.y * anchorMax.y};
  Vec2 box = a1 - a0;
  Vec2 size = box + sizeDelta;
  Vec2 pivotPoint{a0.x + box.x * pivot.x + anchoredPosition.x, a0.y + box.y * pivot.y + anchoredPosition.y};
  return {{pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y}, size};
}

Canvas* RectTransform::canvas() const { return Canvas::RootOf(gameObject()); }

Rect RectTransform::ScreenRect() const {
  Rect r = rect();
  if (Canvas* c = canvas()) return c->CanvasToScreen(r);
  // Without a root canvas there is no mapping to pixels, and the canvas-unit rectangle is returned
  // as it is.
  return r;
}

Vec2 RectTransform::ScreenCenter() const { return ScreenRect().Center(); }

}  // namespace khela
