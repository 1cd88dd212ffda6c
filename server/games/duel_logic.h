#pragma once
// Room logic "duel": the spin-wheel duel refereed by the server. Turns alternate from
// actor 1; a spin is drawn from the server's random source and its prize moves from the
// opponent to the spinner in one wallet operation (at most what the opponent has); from
// the second spin the player whose turn it is may stop (a last own spin, then one
// answering spin); a balance under the minimum at the start of a turn (from the second
// spin) or a player leaving (the stayer's one last spin) ends it too. The end sends
// "Result" when the last wheel stops and writes MatchLog/{id}Vs{other}.
#include <memory>
#include <string>

#include "platform/services/wire/games.h"
#include "server/games/game_config.h"
#include "server/games/turn_timer.h"
#include "server/rooms/room_logic.h"

namespace khela::games {

class DuelLogic final : public rooms::RoomLogic {
 public:
  static constexpr const char* kKind = wire::games::duel::kKind;
  static constexpr int32_t kView = wire::games::duel::kView;

  DuelLogic(std::shared_ptr<const GameConfig> config, std::shared_ptr<GameStats> stats)
      : config_(std::move(config)), stats_(std::move(stats)) {}

  Outcome Configure(rooms::RoomOptions& options) override;
  // A seat needs the duel minimum on the player's balance.
  Outcome Admit(rooms::RoomHost& host, const std::string& playerId) override;
  nlohmann::json Info() const override;
  void OnPlayerEntered(rooms::RoomContext& room, const rooms::Member& m) override;
  void OnPlayerLeft(rooms::RoomContext& room, const rooms::Member& m) override;
  Outcome OnRequest(rooms::RoomContext& room, const rooms::Member& from, const std::string& method,
                    const wire::RpcArgs& args) override;
  void OnTick(rooms::RoomContext& room) override;
  // From the start until the result has gone out, with both players still seated.
  bool HoldsSeats() const override { return started_ && !resultSent_ && left_ == 0; }

 private:
  struct Seat {
    int actor = 0;
    std::string id;
  };
  const Seat& SeatOf(int actor) const { return seats_[0].actor == actor ? seats_[0] : seats_[1]; }
  const Seat& OtherOf(int actor) const { return seats_[0].actor == actor ? seats_[1] : seats_[0]; }
  Outcome DoSpin(rooms::RoomContext& room, int actor, bool stop);
  void End(rooms::RoomContext& room, const char* reason);
  void OpenTurn(int actor, double at);

  std::shared_ptr<const GameConfig> config_;
  std::shared_ptr<GameStats> stats_;
  Seat seats_[2];
  int64_t balances_[2] = {0, 0};  // the seats' balances after the last booking
  bool started_ = false;
  bool ended_ = false;
  bool resultSent_ = false;
  std::string endReason_;
  int spins_ = 0;
  std::string tag_;       // this match's unique part of its ledger references
  int turn_ = 0;          // actor whose spin is due
  double spinEnds_ = 0;   // the running spin's wheel stops then
  int stopper_ = 0;       // actor who stopped, 0 while nobody has
  int left_ = 0;          // actor who left, 0 while both are here
  TurnTimer timer_;
};

}  // namespace khela::games
