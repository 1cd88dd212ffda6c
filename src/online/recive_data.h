#pragma once
// ReciveData: the board's relay hub. Decides every frame whether this device may act
// (CanTurn, kept in the engine's BoardTurn), passes this device's token taps to the other
// players, and replays another device's token tap at the same world point once this
// board offers tokens for selection.
#include <vector>

#include "platform/engine/component.h"

namespace khela {

class GameObject;
class Token;

class ReciveData : public Component {
 public:
  // Scene data: the four dice in colour order Blue, Red, Green, Yellow.
  std::vector<GameObject*> Alldice;
  // Every token of the board; each adds itself when it starts (BoardTurn::tokens).
  const std::vector<Token*>& Tokens() const;
  // True while this device's player may act (BoardTurn::canTurn of `engine`); keeps its
  // last value after the board scene is left.
  static bool CanTurn(Engine& engine);

  // Sends the world point of a local tap to the other players (nothing outside a room).
  void Calllocal(float x, float y);
  // Handler of a received "SendToken": replays the tap when the board is ready for it.
  void SendToken(float x, float y);
  // True while any token of the board is in selection mode.
  bool CanTurnNow() const;
  Routine SeletedToken(float x, float y);

  // Who may act, as recomputed every frame.
  bool ComputeCanTurn() const;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  int tapHandle_ = 0;
};

}  // namespace khela
