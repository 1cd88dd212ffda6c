#pragma once
// BoardRelay: the network board match's link to its room. As the board's MatchRoom it
// asks the room's server for this device's throws ("Roll") and sends its token choices
// ("Move" with the token and the tap's world point); as the receiver of the server's
// calls it hands each throw to its colour's die relay ("RPCRoll"), replays the other
// devices' taps and the server's own idle moves once this board offers tokens
// ("SendToken"), shows the idle countdown and hands the result to the WinManager.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board/match_room.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/services/wire/rooms.h"
#include "platform/services/wire/games.h"

namespace khela {

class DiceManager;
class NetworkView;
class ReciveData;
class RoomClient;
class ServerPlaceHolder;
class Text;
class TokenManager;
class WinManager;

// The board match's calls travel on this view.
constexpr int32_t kBoardView = wire::games::board::kView;

class BoardRelay : public Component {
 public:
  ReciveData* hub = nullptr;
  TokenManager* tokens = nullptr;
  std::array<ServerPlaceHolder*, 4> placeHolders{};  // Blue, Red, Green, Yellow
  WinManager* winManager = nullptr;
  Text* Countdown = nullptr;
  Text* Status = nullptr;  // the server's refusals

  // Takes the server's calls on `view`.
  void Bind(NetworkView& view);
  // Installs this relay as the board's room (engine RoomLink) while it lives.
  void Install();
  // Counts the board's throws, for the hash sent after each one's moves.
  void Watch(DiceManager& diceManager);

  void OnRoll(int face, int colour, int throwNumber);
  void OnToken(float x, float y, int token, int throwNumber);
  void OnCountdown(int actor, int seconds);
  void OnResult(int winner, int pot, const std::string& reason);

  // The last throw the server drew, by its number (0 before the first).
  int lastThrow() const { return lastThrow_; }
  // The token index (home-slot order of its colour) under a world point, or -1.
  int TokenIndexAt(float x, float y) const;

 protected:
  void OnStart() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  class Link;
  Routine ApplyRoll(int face, int colour, int throwNumber);
  Routine ApplyToken(float x, float y, int token, int throwNumber);

  void Ask(const std::string& method, const wire::RpcArgs& args, std::function<void()> refused = {});
  RoomClient* rooms() const;

  std::shared_ptr<Link> link_;
  int lastThrow_ = 0;
  DiceManager* dice_ = nullptr;
  int throwsHere_ = 0;
  int hashedThrow_ = 0;
};

}  // namespace khela
