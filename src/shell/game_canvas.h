#pragma once
// GameCanvas: the board scene's back button.
#include "platform/engine/component.h"

namespace khela {

class GameCanvas : public Component {
 public:
  // Loads the main menu.
  void Back();
};

}  // namespace khela
