#pragma once
// ImageWidget: the interface's image. It fills its rectangle with its colour, or with
// its sprite picture tinted by the colour, as a rectangle or as a circle (ellipse)
// inscribed in it. (khela::Image, in media, is the picture it shows.)
//
// Filled images show only part of themselves, by fillAmount (0..1):
//   Horizontal  from the left edge          Vertical  from the bottom edge
//   Radial360   a pie from the top, clockwise
// A plain colour rectangle (no sprite, not filled) may have rounded corners and a soft
// shadow under it (canvas units).
#include <memory>

#include "platform/media/image.h"
#include "platform/ui/graphic.h"

namespace khela {

class ImageWidget : public Graphic {
 public:
  enum class Shape { Rectangle, Circle };
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };

  ImageWidget() = default;
  explicit ImageWidget(Color c) { color = c; }

  std::shared_ptr<const Image> sprite;
  Shape shape = Shape::Rectangle;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  float cornerRadius = 0;
  float shadow = 0;  // blur of the shadow under it (0: none)

  void Paint(DrawList& out, const PaintContext& ctx) override;
};

}  // namespace khela
