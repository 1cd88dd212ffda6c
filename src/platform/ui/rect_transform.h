#pragma once
// RectTransform: a widget's rectangle, laid out against its parent's rectangle.
//
// Canvas space: canvas units (the 1080 x 1920 reference canvas, scaled to the screen
// by the Canvas), y up, origin at the bottom-left corner of the canvas. A Rect's `min`
// is its lower-left corner.
//
// The rectangle comes from the parent's rectangle P (the nearest ancestor with a
// RectTransform; the whole canvas for the object that carries the root Canvas):
//   anchor box   = P.min + P.size * anchorMin  ..  P.min + P.size * anchorMax
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
//   rect.min     = pivot point - size * pivot
// With anchorMin == anchorMax (the default, both at the parent's centre) sizeDelta is
// simply the size and anchoredPosition the pivot's offset from the anchor point.
//
// Scene code gets (or adds) it with RectTransform::Of(object).
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Canvas;
class GameObject;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // The object's RectTransform, added when it has none.
  static RectTransform& Of(GameObject& object);

  // Fills the parent, inset by the given margins (canvas units).
  void Stretch(float left = 0, float right = 0, float bottom = 0, float top = 0);
  // A fixed-size box whose pivot sits `position` away from one anchor point.
  void Place(Vec2 anchor, Vec2 position, Vec2 size);

  Rect rect() const;        // canvas units
  Rect parentRect() const;  // canvas units
  // The root canvas this rectangle lives on, or nullptr.
  Canvas* canvas() const;
  // In screen pixels (origin top-left, y down; the Rect's min is the top-left corner).
  Rect ScreenRect() const;
  Vec2 ScreenCenter() const;
};

}  // namespace khela
