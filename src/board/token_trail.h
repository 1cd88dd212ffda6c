#pragma once
// TokenTrail: the short-lived mark a moving token leaves on each square. Its animation
// ends by calling AnimationDone, which removes the mark.
#include "platform/engine/component.h"

namespace khela {

class TokenTrail : public Component {
 public:
  void AnimationDone();
};

}  // namespace khela
