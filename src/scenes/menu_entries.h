#pragma once
// MenuEntries: the main menu's entries into play that live outside the account Parts:
// the board match against the computer and on one device (kept in GameMaster, then the
// match scene).
#include "platform/engine/component.h"

namespace khela {

class MenuEntries : public Component {
 public:
  void PlayComputer();
  void PlayOnDevice();
};

}  // namespace khela
