#pragma once
// Layers: panels, dialogs, pickers and pop-ups opened over a screen.
//
// A Layer component on an object makes that object's subtree a layer: while the object
// is active in the hierarchy the layer is open. Open layers are stacked in the order they
// opened; the last one opened is the top. An open layer
// - paints above everything else of every canvas (its canvas paints the rest of its tree
//   without it, and the layer paints its own subtree later), over a scrim that covers the
//   whole screen;
// - takes all pointer input while it is the top: presses inside it reach its widgets,
//   presses anywhere else reach nothing (the EventSystem's raycast stops at the layer);
// - takes all key input while it is the top: Tab, Enter and Escape act on it only, and a
//   focused field outside it loses the focus when it opens;
// - is closed by Escape when it is the top and closesOnEscape is set: onEscape runs when
//   it is set (so a screen's own cancel handler keeps its state right), otherwise the
//   layer's object is deactivated.
// It eases in when it opens (fades in while sliding up) and out when it closes (the
// last painted picture of it fades out while sliding down); the object is active or
// inactive at once, so nothing waits for the motion.
//
// FocusScope marks a part of a screen whose Enter key presses its default button (a
// sign-in form and its "Sign in" button). A Layer is a FocusScope of its own.
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/draw_list.h"
#include "platform/engine/drawable.h"
#include "platform/engine/object.h"

namespace khela {

class Button;
class Canvas;
class Engine;
class GameObject;

class FocusScope : public Component {
 public:
  // Pressed by Enter while the scope has the keys (see EventSystem).
  Ref<Button> defaultButton;
  // When it was last enabled: among several open scopes the latest one has the keys.
  int64_t enabledSeq() const { return enabledSeq_; }

 protected:
  void OnEnable() override;

 private:
  int64_t enabledSeq_ = 0;
};

class Layer : public FocusScope, public Drawable {
 public:
  static constexpr double kEaseInSeconds = 0.18;
  static constexpr double kEaseOutSeconds = 0.14;
  static constexpr float kSlidePixels = 36;  // at scale 1; scaled with the canvas

  Color scrim{0.02f, 0.05f, 0.04f, 0.62f};
  bool closesOnEscape = true;
  std::function<void()> onEscape;

  // Deactivates the layer's object.
  void Close();
  bool isTop() const;
  // 0 when it just opened, 1 once its opening motion has finished.
  float openAmount() const;
  // The stack position (0 = first opened), -1 when it is not open.
  int stackIndex() const;

  int DrawLayer() const override { return kInterface; }
  int DrawOrder() const override;
  void Draw(DrawList& out, const View& view) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class LayerStack;
  double openedAt_ = 0;
  std::vector<DrawCommand> lastPicture_;  // for the closing motion
};

// The engine's stack of open layers: engine.Get<LayerStack>().
class LayerStack {
 public:
  explicit LayerStack(Engine& engine) : engine_(engine) {}

  // The open layers, first opened first (destroyed ones are dropped).
  std::vector<Layer*> Open() const;
  Layer* Top() const;
  // The open layer whose subtree holds the object, or nullptr.
  Layer* LayerOf(const GameObject& object) const;
  // A fresh sequence number; later calls return larger numbers.
  int64_t NextSeq() { return ++seq_; }

  // Paints the closing motion of layers that were on this canvas.
  void PaintClosing(const Canvas& canvas, DrawList& out);

 private:
  friend class Layer;
  struct Closing {
    Ref<Canvas> canvas;
    double closedAt = 0;
    std::vector<DrawCommand> picture;  // the scrim's command first, then the panel's
  };
  void Opened(Layer& layer);
  void Closed(Layer& layer);

  Engine& engine_;
  int64_t seq_ = 0;
  std::vector<Ref<Layer>> open_;
  std::vector<Closing> closing_;
};

// Whether an object carries an enabled Layer (so its canvas leaves it out).
bool HasLayer(const GameObject& object);

}  // namespace khela
