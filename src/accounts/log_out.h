#pragma once
// LogOut: the sign-out button's component (see SignOutPlayer).
#include "platform/engine/component.h"

namespace khela {

class LogOut : public Component {
 public:
  void LogOUT();
};

}  // namespace khela
