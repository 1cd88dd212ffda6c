#pragma once
// DataTransfer: plays the turn-change sound: MyTurn when the turn that ends was this
// device's, OppTurn otherwise.
#include <memory>

#include "platform/engine/component.h"

namespace khela {

class AudioClip;
class TurnManager;

class DataTransfer : public Component {
 public:
  std::shared_ptr<const AudioClip> MyTurn;
  std::shared_ptr<const AudioClip> OppTurn;

  void PlaySound();
  // Plays the sound as each of the turn manager's turns ends.
  void Watch(TurnManager& turnManager);
};

}  // namespace khela
