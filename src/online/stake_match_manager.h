#pragma once
// StakeMatchManager: brings the player of a public duel into a duel room (a waiting one
// of the duel lobby, else a new one the server opens for it), starts the match when the
// room holds two players (the balance read then is the starting balance), shows the net
// of the coins moved since then, and returns to the main menu when the room is left.
// The coins themselves are moved by the server's duel: this device books nothing.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class RoomClient;
class SpinWheel;
class Text;

class StakeMatchManager : public Component {
 public:
  Event<> OnMatchConnected;
  Event<> OnMatchStarted;
  int32_t startingCoin = 0;
  int32_t net() const { return net_; }
  Text* MyCoinText = nullptr;
  Text* OtherCoin = nullptr;
  Text* MyBalance = nullptr;  // this player's balance, as of the last wheel that stopped
  SpinWheel* spin = nullptr;
  bool started() const { return started_; }

  void JoinRoom();
  Routine WaitRoom();
  Routine FastTime();
  // Shows a coin movement the server booked (positive: to this player): the balance
  // and both net labels change.
  void CoinManager(int32_t Coin);
  void CloseReturn();

  static constexpr double kRetrySeconds = 3;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  RoomClient* rooms() const;
  void StartMatch();
  int connected_ = 0, failed_ = 0, joined_ = 0, entered_ = 0, left_ = 0;
  bool listening_ = false;
  bool started_ = false;
  bool waiting_ = false;
  int32_t net_ = 0;
};

}  // namespace khela
