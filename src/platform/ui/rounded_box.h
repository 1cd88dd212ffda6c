#pragma once
// RoundedBox: a panel's or card's background: a rounded rectangle in its colour, with an
// optional vertical gradient (topColor at the top edge), outline and soft shadow.
// Sizes are canvas units.
#include "platform/ui/graphic.h"

namespace khela {

class RoundedBox : public Graphic {
 public:
  RoundedBox() = default;
  explicit RoundedBox(Color c, float radius = 0) : cornerRadius(radius) { color = c; }

  float cornerRadius = 0;
  float shadow = 0;          // blur of the shadow under it (0: none)
  bool gradient = false;     // true: topColor at the top edge, color at the bottom
  Color topColor = Color::White();
  Color border = Color::Clear();
  float borderWidth = 0;

  void Paint(DrawList& out, const PaintContext& ctx) override;
};

}  // namespace khela
