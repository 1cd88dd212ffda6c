#pragma once
// EventSystem: the interface's pointer routing, one per engine:
//   engine.Get<EventSystem>()
//
// Once per frame (run by the first Canvas to update) it reads the frame's Input:
// - Pointer down: the top-most widget under the pointer that stops the pointer
//   receives the press. Canvases are searched by sortingOrder (higher first, later
//   created first among equals), within a canvas the widget painted last. Inactive
//   objects, disabled graphics and everything below a CanvasGroup that does not block
//   raycasts are passed through. The press goes to the nearest Selectable on the hit
//   object or its ancestors, if that one is interactable; a hit that is not
//   interactable swallows the press. The pressed selectable becomes the selection
//   (focusing an input field); a press elsewhere deselects (ending an edit).
// - Held: the pressed selectable is dragged (sliders).
// - Pointer up: a click when the pointer is still over the selectable it went down
//   on and that one is still interactable.
// - Keyboard: the frame's typing goes to the selected input field.
// - Layers (layer.h): while a layer is open, only the top one is searched; a press
//   outside its widgets hits the layer itself and reaches nothing. A selection outside
//   the top layer is dropped when the layer opens.
// - Keys: Tab / Shift+Tab move the selection to the next / previous interactable
//   selectable of the scope that has the keys (paint order); Enter presses the selected
//   button, or, after ending a field's edit or with nothing selected, the scope's default
//   button; Escape closes the top layer (or ends a field's edit when no layer is open).
//   The scope that has the keys: the top layer; else the FocusScope around the selection;
//   else the latest enabled FocusScope; else every root canvas.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/engine/input.h"

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace khela {

class Button;
class Canvas;
class Engine;
class FocusScope;
class GameObject;
class Layer;
class Selectable;
class Widget;

class EventSystem {
 public:
  explicit EventSystem(Engine& engine) : engine_(engine) {}

  struct Hit {
    Widget* widget = nullptr;        // the top-most widget that stops the pointer
    Selectable* handler = nullptr;   // the selectable it belongs to, if any (maybe not interactable)
    Canvas* canvas = nullptr;
    Layer* layer = nullptr;          // the open layer that took the press (widget may be null)
    explicit operator bool() const { return widget != nullptr || layer != nullptr; }
  };
  // What a pointer press at this screen point would hit. Runs the layout first.
  Hit Raycast(Vec2 screenPoint) const;
  // Whether the pointer is over a widget that stops it: game code that must not act
  // on taps on the interface asks this.
  bool IsPointerOverWidget() const;

  // Routes this frame's input; calls after the first in a frame do nothing.
  void Process();

  Selectable* selected() const { return selected_.get(); }
  void SetSelected(Selectable* s);
  Selectable* pressed() const { return pressed_.get(); }

  // Clicks a button as a pointer click would (records it as the latest click).
  void Click(Selectable& selectable);

  // The scope whose Enter and Tab act this frame, and its default button.
  FocusScope* KeyScope() const;
  Button* DefaultButton() const;
  // Selectables Tab moves through, in order.
  std::vector<Selectable*> TabOrder() const;
  // Moves the selection one step through TabOrder (backwards when `back`).
  void MoveFocus(bool back);
  // Whether the interface used the key this frame (game code leaves such keys alone);
  // and whether it holds the keyboard now (an open layer or a focused field).
  bool TookKey(Key key) const;
  bool HoldsKeyboard() const;

  // The most recent click, and the frame it happened in.
  Selectable* lastClicked() const { return lastClicked_.get(); }
  int64_t lastClickFrame() const { return lastClickFrame_; }

 private:
  Engine& engine_;
  int64_t processedFrame_ = -1;
  Ref<Selectable> selected_;
  Ref<Selectable> pressed_;
  Ref<Selectable> lastClicked_;
  int64_t lastClickFrame_ = -1;
  std::set<Key> tookKeys_;
  void ProcessKeys(const Input& in);
};

}  // namespace khela
