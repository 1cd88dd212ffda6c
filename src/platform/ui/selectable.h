#pragma once
// Selectable: the base of the widgets a player works (button, toggle, slider, input
// field). It paints its background in the colour of its state and receives pointer
// input from the EventSystem.
//
// It reacts only when it is interactable: its `interactable` flag is set, its
// component is enabled, its object is active and every CanvasGroup above it allows
// interaction. A non-interactable selectable still stops the pointer.
#include "platform/ui/widget.h"

namespace khela {

struct ColorBlock {
  Color normal{1, 1, 1, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Widget {
 public:
  bool interactable = true;
  ColorBlock colors;

  bool IsInteractable() const;
  // The pointer went down on it and has not been released yet.
  bool IsPressed() const;
  Color CurrentColor() const;

  bool IsRaycastTarget() const override { return true; }
  bool PaintsWhenDisabled() const override { return true; }
  void Paint(DrawList& out, const PaintContext& ctx) override;

  // Called by the EventSystem, only while interactable. Points are canvas units.
  virtual void OnPointerDown(Vec2 /*canvasPoint*/) {}
  virtual void OnDrag(Vec2 /*canvasPoint*/) {}
  // Released over the same selectable it went down on.
  virtual void OnPointerClick() {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

 protected:
  void PaintBackground(DrawList& out, const PaintContext& ctx) const;
};

}  // namespace khela
