#pragma once
// Server-side behaviour of a room. A room created with a logic kind gets one RoomLogic;
// members reach it with "room.request" (never relayed to the other members), and it
// answers with calls of its own. The server, not a device, draws the numbers that move
// coins, and books them through RoomHost.
//
// Logic callbacks run under the lobby's lock: they must not call back into the Lobby,
// and the RoomHost they use must not either.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/wire/rooms.h"

namespace khela::rooms {

using ConnectionId = uint64_t;

struct Member {
  ConnectionId connection = 0;
  std::string playerId;  // from the signed-in session
  int actor = 0;
};

// A transfer of coins from one player's balance to another's: it never creates coins.
struct CoinMove {
  std::string from;
  std::string to;
  int64_t amount = 0;     // > 0
  std::string reason;     // ledger reason, e.g. "room.flip"
  std::string reference;  // ledger reference, e.g. the room name and draw number
};

struct WalletResult {
  bool ok = false;
  int code = 0;
  std::string message;
  int64_t fromBalance = 0;
  int64_t toBalance = 0;
};

// What the server core lends to room logic.
class RoomHost {
 public:
  virtual ~RoomHost() = default;
  // A uniform integer in [min, max] from the server's random source.
  virtual int Draw(int min, int max) = 0;
  // One atomic wallet operation with a ledger row per side; fails on a short balance.
  virtual WalletResult MoveCoins(const CoinMove& move) = 0;
};

// The room as its logic sees it.
class RoomContext {
 public:
  virtual ~RoomContext() = default;
  virtual const std::string& name() const = 0;
  virtual std::vector<Member> members() const = 0;
  virtual RoomHost& host() = 0;
  // A call from the server (sender actor 0) to one member (actor > 0) or to all (actor 0).
  virtual void Send(int actor, int32_t view, const std::string& method, const wire::RpcArgs& args) = 0;
};

class RoomLogic {
 public:
  virtual ~RoomLogic() = default;
  virtual void OnPlayerEntered(RoomContext&, const Member&) {}
  virtual void OnPlayerLeft(RoomContext&, const Member&) {}
  // A member's request. Returning an error code (non-zero) refuses it; the member gets
  // the code and `message` in the response.
  struct Outcome {
    int code = 0;
    std::string message;
  };
  virtual Outcome OnRequest(RoomContext& room, const Member& from, const std::string& method,
                            const wire::RpcArgs& args) = 0;
};

using RoomLogicFactory = std::function<std::unique_ptr<RoomLogic>()>;

}  // namespace khela::rooms
