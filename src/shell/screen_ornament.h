#pragma once
// ScreenOrnament: an idle animation of a decoration. At a random delay between
// minSeconds (at least 6) and maxSeconds (at least 12) it fires the animator trigger
// "Jump" when the whole seconds of the new delay are odd and "Rotate" when even.
#include "platform/engine/component.h"

namespace khela {

class Animator;

class ScreenOrnament : public Component {
 public:
  float minSeconds = 6;
  float maxSeconds = 12;
  Animator* animator = nullptr;
  float timer = 0;
  float delayTime = 0;

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace khela
