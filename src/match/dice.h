#pragma once
// Dice: one colour's die. Detects a tap on itself, draws the number, plays the roll for
// one second and then reports the number. A throw drawn here is raised on onThrowDrawn,
// for the die's network relay (ServerPlaceHolder) to send to the other players.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class Animator;
class AudioClip;

class Dice : public Component {
 public:
  using OnDiceRolled = Event<int>;

  std::shared_ptr<const AudioClip> DiceRolleSFX;
  OnDiceRolled onDiceRolled;
  // A throw this device drew (by a tap or the practice key), raised as the roll starts.
  Event<int> onThrowDrawn;
  int minDiceNumber = 1;
  int maxDiceNumber = 6;
  Animator* animator = nullptr;
  bool rolling = false;
  bool enableUserInteraction = true;

  void SetEnableUserInteraction(bool v) { enableUserInteraction = v; }
  bool EnableUserInteraction() const { return enableUserInteraction; }
  bool Rolling() const { return rolling; }

  // Tap check (every frame).
  void Roll();
  // Key check (every frame): L over the die throws a six, on one device only.
  void RollCheat();
  // Animates a throw of i for one second, then reports it.
  Routine RollDice(int i);
  // The same, started by the die's relay for another player's throw.
  Routine RPCRollCrotoin(int i);
  // A throw the room's server draws: the roll runs its second at once and ends on the
  // face the server sends (TakeFace), waiting for it when it is late.
  Routine RollForServer();
  bool AwaitingFace() const { return awaitingFace_; }
  void TakeFace(int face) { serverFace_ = face; }
  // The server refused the throw: the roll stops without a face.
  void CancelServerRoll() { awaitingFace_ = false; }

  static constexpr double kRollSeconds = 1.0;

 protected:
  // Runs when the die is first shown.
  void OnCreate() override;
  void OnUpdate() override;
  // Hiding the die ends a roll in progress; the die is idle again when shown.
  void OnDisable() override {
    rolling = false;
    awaitingFace_ = false;
  }

 private:
  bool PointerOverThis() const;
  bool awaitingFace_ = false;
  int serverFace_ = 0;
  Routine RollRoutine(int i);
};

}  // namespace khela
