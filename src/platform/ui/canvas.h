#pragma once
// Canvas: the root of a widget tree, painted on the interface layer.
//
// The 1080 x 1920 portrait reference canvas is scaled to the screen by
//   scale = min(screenWidth / 1080, screenHeight / 1920)   (pixels per canvas unit)
// and the canvas covers the whole screen: it is screen / scale canvas units big, so on a
// wider screen it is wider than 1080 units. Canvas space is y-up with the origin at the
// bottom-left (see rect_transform.h); screen space is pixels, y-down, origin top-left.
//
// Painting: every widget of the tree in hierarchy order (depth-first, an object before
// its children, later siblings on top). Canvases are painted by sortingOrder, higher on
// top. A Canvas below another Canvas is just part of the outer tree. Subtrees that are
// open layers (layer.h) are left out: each layer paints itself above every canvas.
//
// Each frame the first canvas to update runs the EventSystem (pointer routing), and
// every canvas runs its layout groups in its late update (and again before painting).
#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/drawable.h"
#include "platform/engine/math.h"

namespace khela {

class GameObject;
class Widget;

class Canvas : public Component, public Drawable {
 public:
  static constexpr Vec2 kReferenceSize{1080, 1920};

  int sortingOrder = 0;

  float scaleFactor() const;  // pixels per canvas unit
  Vec2 size() const;          // canvas units covering the screen
  Rect rect() const { return {{0, 0}, size()}; }

  Vec2 ScreenToCanvas(Vec2 pixels) const;
  Vec2 CanvasToScreen(Vec2 units) const;
  // A canvas rectangle in screen pixels (the result's min is its top-left corner).
  Rect CanvasToScreen(Rect units) const;

  // False for a canvas that sits below another one.
  bool IsRoot() const;
  // The root canvas above (or on) an object, or nullptr.
  static Canvas* RootOf(const GameObject& object);

  // Runs every active layout group of the tree, parents before children.
  void RebuildLayout();

  // Visits the widgets that take part in painting, in paint order, with the alpha of
  // the canvas groups above them.
  void ForEachPainted(const std::function<void(Widget&, float alpha)>& fn) const;
  // The same for one object's subtree on this canvas (a layer's), with the alpha of the
  // groups above it; layers nested in it are left out.
  void ForEachPaintedIn(const GameObject& root, const std::function<void(Widget&, float alpha)>& fn) const;
  // Paints the widgets `ForEachPaintedIn(root)` visits.
  void PaintIn(const GameObject& root, DrawList& out) const;

  int DrawLayer() const override { return kInterface; }
  int DrawOrder() const override { return sortingOrder; }
  void Draw(DrawList& out, const View& view) override;

 protected:
  void OnUpdate() override;
  void OnLateUpdate() override;
};

}  // namespace khela
