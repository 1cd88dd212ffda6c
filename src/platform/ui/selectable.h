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

// How a selectable's background is shaped (canvas units). All zero: a plain rectangle
// in the state's colour. Otherwise a rounded box with, optionally, a soft shadow under
// it, a lighter top (gradient 0..1), an outline, and a ring while it is selected; a press
// darkens it towards the pressed colour and sinks it slightly, eased over a few frames.
struct SelectableStyle {
  float cornerRadius = 0;
  float shadow = 0;        // blur of the shadow under it
  float gradient = 0;      // how much lighter the top edge is than the bottom
  Color border = Color::Clear();
  float borderWidth = 0;
  Color focusRing = Color::Clear();  // shown while it is the EventSystem's selection
  // Depth of a darker lip under the face (canvas units): the face stands on it and a
  // press pushes it down onto it.
  float bevel = 0;
  bool styled() const {
    return cornerRadius > 0 || shadow > 0 || gradient > 0 || borderWidth > 0 || focusRing.a > 0 || bevel > 0;
  }
};

class Selectable : public Widget {
 public:
  static constexpr double kPressSeconds = 0.08;  // how long the press feedback takes to settle

  bool interactable = true;
  ColorBlock colors;
  SelectableStyle style;

  bool IsInteractable() const;
  // The pointer went down on it and has not been released yet.
  bool IsPressed() const;
  Color CurrentColor() const;
  // The EventSystem's current selection.
  bool IsSelected() const;
  // 0 at rest .. 1 fully pressed: the eased press feedback.
  float pressAmount() const { return pressAmount_; }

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
  void OnUpdate() override;
  void PaintBackground(DrawList& out, const PaintContext& ctx) const;

 private:
  float pressAmount_ = 0;
};

}  // namespace khela
