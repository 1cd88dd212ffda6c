#pragma once
// Server-side behaviour of a room. A room created with a logic kind gets one RoomLogic;
// members reach it with "room.request" (never relayed to the other members), and it
// answers with calls of its own. The server, not a device, draws the numbers that move
// coins, and books them through RoomHost.
//
// Logic callbacks run under their room's lock: they must not call back into the Lobby,
// and the RoomHost they use must not either.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/wire/rooms.h"
#include "server/base/op_error.h"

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
  // true: move at most what `from` has (all of a short balance, nothing from 0);
  // false: a short balance refuses the move.
  bool upToBalance = false;
};

// The wallet's answer: the balances after the move, or its error (the OpError the
// booking threw, or a refusal of the host's own).
struct WalletResult : OpError {
  int64_t fromBalance = 0;
  int64_t toBalance = 0;
  int64_t moved = 0;  // coins that changed hands
  std::string player;  // a refusal about one player's balance: that player

  bool ok() const { return code == 0; }
  static WalletResult Refused(int code, std::string message, std::string player = {}) {
    WalletResult r;
    r.code = code;
    r.message = std::move(message);
    r.player = std::move(player);
    return r;
  }
};

// What the server core lends to room logic.
class RoomHost {
 public:
  virtual ~RoomHost() = default;
  // A uniform integer in [min, max] from the server's random source.
  virtual int Draw(int min, int max) = 0;
  // One atomic wallet operation with a ledger row per side; fails on a short balance.
  virtual WalletResult MoveCoins(const CoinMove& move) = 0;
  // Stakes: `stake` is taken from every player into the pot named `pot` in one wallet
  // operation (a ledger row each, reason `reason`); all or nothing, refused when a pot of
  // that name is open or a balance is short. Paying hands the whole pot to `winner`
  // and closes it; a closed or unknown pot pays nothing (ok false).
  virtual WalletResult HoldStakes(const std::string&, const std::vector<std::string>&, int64_t, const std::string&) {
    return WalletResult::Refused(501, "no stakes here");
  }
  virtual WalletResult PayPot(const std::string&, const std::string&, const std::string&) {
    return WalletResult::Refused(501, "no stakes here");
  }
  // Writes a match record (a server record no player may write) at MatchLog/{key}.
  virtual bool WriteMatchLog(const std::string&, const std::string&) { return false; }
  // The player's committed balance; nullopt when it has none (or it cannot be read).
  virtual std::optional<int64_t> Balance(const std::string&) { return std::nullopt; }
  // A text no other call of this server's database gives, before or after a restart:
  // ledger references are built from it.
  virtual std::string UniqueTag() = 0;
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
  // The same to every member but `actor`.
  virtual void SendOthers(int actor, int32_t view, const std::string& method, const wire::RpcArgs& args) = 0;
  // The lobby's clock (monotonic seconds): the one timers run on.
  virtual double now() const = 0;
  // The room is no longer offered to random joins nor shown in the room list (a match
  // under way has its players); a join by name is answered as before.
  virtual void Unlist() {}
  // The server is stopping: members leave because their links close, not by choice.
  virtual bool stopping() const { return false; }
};

struct RoomOptions;

// No error, or the code and message a request, a seat or the options are refused with.
using LogicOutcome = OpError;

class RoomLogic {
 public:
  virtual ~RoomLogic() = default;
  // Before the room exists: the logic may settle its options (a player limit, the lobby
  // key) or refuse them with a code and message.
  using Outcome = LogicOutcome;
  virtual Outcome Configure(RoomOptions&) { return {}; }
  // What members learn about the logic with the room ("logicInfo"); null for nothing.
  virtual nlohmann::json Info() const { return nullptr; }
  // Whether `playerId` may take a seat (creating, joining or matched): a refusal keeps
  // the player out and changes nothing. Runs under the room's lock alone, before the
  // seat is taken; it may read balances through the host.
  virtual Outcome Admit(RoomHost&, const std::string& /*playerId*/) { return {}; }
  // Whether a member whose link drops keeps its seat for the lobby's grace time (a
  // match under way): the member stays seated, its turns run on as usual.
  virtual bool HoldsSeats() const { return false; }
  // The lobby's tick (a few times a second): timers.
  virtual void OnTick(RoomContext&) {}
  virtual void OnPlayerEntered(RoomContext&, const Member&) {}
  virtual void OnPlayerLeft(RoomContext&, const Member&) {}
  // A member's request. Returning an error code (non-zero) refuses it; the member gets
  // the code and `message` in the response.
  virtual Outcome OnRequest(RoomContext& room, const Member& from, const std::string& method,
                            const wire::RpcArgs& args) = 0;
};

using RoomLogicFactory = std::function<std::unique_ptr<RoomLogic>()>;

}  // namespace khela::rooms
