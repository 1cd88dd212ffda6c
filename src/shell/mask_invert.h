#pragma once
// Mask marks a widget whose shape (its ImageWidget's rectangle or circle) masks images
// below it. MaskInvert is an image that draws only outside the nearest Mask above it:
// a dimmed screen with a window cut out where the mask is. The desktop backend cuts the
// image's triangles to the outside of the mask's shape when it paints them.
#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/image_widget.h"

namespace khela {

class Mask : public Component {
 public:
  // The mask's shape in screen pixels (a convex polygon), or empty without an image.
  std::vector<Vec2> ScreenShape(const Canvas& canvas) const;
};

class MaskInvert : public ImageWidget {
 public:
  void Paint(DrawList& out, const PaintContext& ctx) override;
  // The Mask on this object's parent or any ancestor, or null.
  Mask* FindMask() const;
};

}  // namespace khela
