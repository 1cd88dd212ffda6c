#pragma once
// MenuEntries: the main menu's entries into local play: the board match against the
// computer and on one device. With a set-up panel they open it (players and colour);
// without one they keep the mode in GameMaster and open the board.
#include "platform/engine/component.h"

namespace khela {

class BoardSetup;

class MenuEntries : public Component {
 public:
  BoardSetup* setup = nullptr;

  void PlayComputer();
  void PlayOnDevice();
};

}  // namespace khela
