#pragma once
// FreeCoinAnimation: the label object that pops up with a reward amount; the end of
// its pop-up animation calls DestroyThis.
#include "platform/engine/component.h"

namespace khela {

class Text;

class FreeCoinAnimation : public Component {
 public:
  Text* Coin = nullptr;
  void DestroyThis();
};

}  // namespace khela
