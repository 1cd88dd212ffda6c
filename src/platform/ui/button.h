#pragma once
// Button: raises onClick when the pointer is released over the button it went down on.
#include "platform/engine/event.h"
#include "platform/ui/selectable.h"

namespace khela {

class Button : public Selectable {
 public:
  Event<> onClick;

  void OnPointerClick() override { onClick.Raise(); }
};

}  // namespace khela
