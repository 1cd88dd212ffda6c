#pragma once
// Widget: the base of every component that is painted on a Canvas or takes pointer
// input. It makes sure its object has a RectTransform.
#include "platform/engine/component.h"
#include "platform/engine/draw_list.h"

namespace khela {

class Canvas;
class RectTransform;

// What a widget needs to paint itself.
struct PaintContext {
  const Canvas* canvas = nullptr;
  Rect screenRect;    // the widget's rectangle in pixels, min = top-left
  float scale = 1;    // pixels per canvas unit
  float alpha = 1;    // product of the canvas groups above
};

class Widget : public Component {
 public:
  RectTransform& rectTransform() const;
  Rect rect() const;  // canvas units
  Canvas* canvas() const;

  virtual void Paint(DrawList& out, const PaintContext& ctx) = 0;
  // Whether the widget stops the pointer where it covers the screen.
  virtual bool IsRaycastTarget() const { return false; }
  // Selectables keep their look when their component is disabled (they only stop
  // reacting); plain graphics disappear.
  virtual bool PaintsWhenDisabled() const { return false; }

 protected:
  void OnCreate() override;
};

}  // namespace khela
