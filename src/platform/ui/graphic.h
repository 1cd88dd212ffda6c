#pragma once
// Graphic: a widget with a colour that, by default, stops the pointer.
#include "platform/ui/widget.h"

namespace khela {

class Graphic : public Widget {
 public:
  Color color = Color::White();
  // False: the pointer passes through this graphic to whatever lies below.
  bool raycastTarget = true;

  bool IsRaycastTarget() const override { return raycastTarget; }
};

}  // namespace khela
