/*
 * Lets the image paint itself as usual, then tags the draw commands it added with the mask's
 * outline. The cutting is left to whoever draws the list.
 */
#include "shell/mask_invert.h"

#include <cmath>

#include "platform/engine/draw_list.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/canvas.h"

namespace khela {

std::vector<Vec2> Mask::ScreenShape(const Canvas& canvas) const {
  std::vector<Vec2> shape;
  const ImageWidget* image = gameObject().GetComponent<ImageWidget>();
  if (!image) return shape;
  Rect r = canvas.CanvasToScreen(image->rect());
  if (image->shape == ImageWidget::Shape::Circle) {
    const int steps = 48;
    for (int i = 0; i < steps; ++i) {
      // Step 0 is the top centre and step 12 (a quarter turn) the middle of the right edge. Each
      // axis is scaled by its own size, so a rectangle that isn't square gives an ellipse.
      float a = 2 * 3.14159265f * static_cast<float>(i) / steps;
      shape.push_back({r.min.x + r.size.x * (0.5f + 0.5f * std::sin(a)), r.min.y + r.size.y * (0.5f - 0.5f * std::cos(a))});
    }
    return shape;
  }
  return {r.min, {r.min.x + r.size.x, r.min.y}, {r.min.x + r.size.x, r.min.y + r.size.y}, {r.min.x, r.min.y + r.size.y}};
}

// The search starts at the parent, so a Mask on this same object is not used.
Mask* MaskInvert::FindMask() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Mask* m = t->gameObject().GetComponent<Mask>()) return m;
  return nullptr;
}

void MaskInvert::Paint(DrawList& out, const PaintContext& ctx) {
  // The list may already hold other widgets' commands; remembering its length keeps the mask off
  // them.
  std::size_t first = out.commands.size();
  ImageWidget::Paint(out, ctx);
  Mask* mask = FindMask();
  if (!mask || !ctx.canvas) return;
  std::vector<Vec2> shape = mask->ScreenShape(*ctx.canvas);
  for (std::size_t i = first; i < out.commands.size(); ++i) {
    out.commands[i].mask = shape;
    out.commands[i].maskOutside = true;
  }
}

}  // namespace khela
