#pragma once
// Room logic "board": the online board match refereed on the shared rules' model. The
// stake is held from every player when the room is full and the pot paid once to the
// winner; the server draws every face, takes a move only when the rules allow it and
// relays it to the others, plays a lone movable token itself, plays idle turns, and
// compares the devices' board hashes with its own.
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/wire/games.h"
#include "rules/board_rules.h"
#include "server/games/game_config.h"
#include "server/games/turn_timer.h"
#include "server/rooms/room_logic.h"

namespace khela::games {

class BoardLogic final : public rooms::RoomLogic {
 public:
  static constexpr const char* kKind = wire::games::board::kKind;
  static constexpr int32_t kView = wire::games::board::kView;
  static constexpr int64_t kMaxStake = 1000000;
  static constexpr size_t kHashesKept = 64;

  BoardLogic(std::shared_ptr<const GameConfig> config, std::shared_ptr<GameStats> stats)
      : config_(std::move(config)), stats_(std::move(stats)) {}

  Outcome Configure(rooms::RoomOptions& options) override;
  // A seat needs the stake on the player's balance, so a room never fills with
  // someone who cannot pay.
  Outcome Admit(rooms::RoomHost& host, const std::string& playerId) override;
  nlohmann::json Info() const override;
  void OnPlayerEntered(rooms::RoomContext& room, const rooms::Member& m) override;
  void OnPlayerLeft(rooms::RoomContext& room, const rooms::Member& m) override;
  Outcome OnRequest(rooms::RoomContext& room, const rooms::Member& from, const std::string& method,
                    const wire::RpcArgs& args) override;
  void OnTick(rooms::RoomContext& room) override;
  // From the held stakes until the match is decided.
  bool HoldsSeats() const override { return started_ && !ended_; }

  // The model, for tests and benchmarks.
  const rules::Board& board() const { return board_; }

 private:
  struct Seat {
    int actor = 0;
    std::string id;
    rules::Colour colour = rules::Colour::Blue;
    bool present = true;
  };
  enum class Phase { Throw, Choose };

  Seat* Current();
  Seat* SeatOfActor(int actor);
  std::vector<rules::Colour> Playing() const;
  void Throw(rooms::RoomContext& room);
  // Plays `token` of the current colour by the face thrown; `mover` 0 is the server.
  void Play(rooms::RoomContext& room, int token, float x, float y, int mover);
  void PassTurn();
  void OpenTurn(rooms::RoomContext& room);
  // Starts the turn's clock now and announces it.
  void OpenClock(rooms::RoomContext& room);
  void Record();
  void Decide(rooms::RoomContext& room, const Seat& winner, const char* reason);
  Outcome CheckHash(const rooms::Member& from, const wire::RpcArgs& args);

  std::shared_ptr<const GameConfig> config_;
  std::shared_ptr<GameStats> stats_;
  int64_t stake_ = 0;
  int players_ = 2;
  std::vector<Seat> seats_;
  std::string pot_;
  bool started_ = false;
  bool refused_ = false;
  bool ended_ = false;
  rules::Board board_;
  rules::Colour current_ = rules::Colour::Blue;
  Phase phase_ = Phase::Throw;
  int face_ = 0;
  int sixes_ = 0;
  int throws_ = 0;
  std::deque<std::pair<int, uint32_t>> hashes_;  // throw number -> hash after it, newest last
  TurnTimer timer_;
};

}  // namespace khela::games
