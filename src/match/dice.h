#pragma once
// Dice: one colour's die. Detects a tap on itself, draws the number, plays the roll for
// one second and then reports the number.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class Animator;
class AudioClip;
class ServerPlaceHolder;

class Dice : public Component {
 public:
  using OnDiceRolled = Event<int>;

  ServerPlaceHolder* placeHolder = nullptr;  // scene data
  std::shared_ptr<const AudioClip> DiceRolleSFX;
  OnDiceRolled onDiceRolled;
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

  static constexpr double kRollSeconds = 1.0;

 protected:
  // Runs when the die is first shown.
  void OnCreate() override;
  void OnUpdate() override;
  // Hiding the die ends a roll in progress; the die is idle again when shown.
  void OnDisable() override { rolling = false; }

 private:
  bool PointerOverThis() const;
  Routine RollRoutine(int i);
};

}  // namespace khela
