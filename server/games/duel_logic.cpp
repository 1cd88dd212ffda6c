/*
 * Runs a two-player wheel duel in which each spin moves a prize from the opponent to the spinner.
 * Requests and expired clocks both go through DoSpin, which books the coins first and only then
 * updates the counters, announces the spin and either ends the duel or hands over the turn.
 * spinEnds_ ties the steps together: it blocks requests, delays the next clock and holds back the
 * result until the wheel has stopped.
 */
#include "server/games/duel_logic.h"

#include <algorithm>

#include "platform/log/log.h"
#include "server/games/game_errors.h"
#include "server/rooms/lobby.h"

namespace khela::games {

using rooms::Member;
using rooms::RoomContext;

DuelLogic::Outcome DuelLogic::Configure(rooms::RoomOptions& options) {
  // Overrides whatever size was asked for; the seat handling below works on exactly two.
  options.maxPlayers = 2;
  options.lobby = kKind;
  return {};
}

DuelLogic::Outcome DuelLogic::Admit(rooms::RoomHost& host, const std::string& playerId) {
  const auto balance = host.Balance(playerId);
  // An unknown balance is refused like one that is too low.
  if (balance && *balance >= config_->duelMinimumBalance) return {};
  return {static_cast<int>(GameError::NotEnoughCoins),
          "Not enough coins: a duel needs " + std::to_string(config_->duelMinimumBalance) + " coins"};
}

nlohmann::json DuelLogic::Info() const {
  return {{"prizes", config_->duelPrizes}, {"idleSeconds", config_->idleSeconds}};
}

void DuelLogic::OnPlayerEntered(RoomContext& room, const Member&) {
  if (started_) return;
  auto members = room.members();
  if (members.size() != 2) return;
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.actor < b.actor; });
  // The lower actor number takes seat 0 and, below, the first turn.
  seats_[0] = {members[0].actor, members[0].playerId};
  seats_[1] = {members[1].actor, members[1].playerId};
  started_ = true;
  // A started duel is nobody else's to find: a seat a member leaves no longer plays, so
  // a random join must not land in it.
  room.Unlist();
  tag_ = room.host().UniqueTag();
  OpenTurn(seats_[0].actor, room.now());
}

// `at` may lie in the future: a wheel that stops at 14 gives the next player a full idle period
// counted from 14.
void DuelLogic::OpenTurn(int actor, double at) {
  turn_ = actor;
  timer_.Open(actor, at, config_->idleSeconds);
}

void DuelLogic::OnPlayerLeft(RoomContext& room, const Member& m) {
  // Only the first departure counts; the stayer leaving as well changes nothing, and the idle
  // clock still plays the last spin.
  if (!started_ || ended_ || left_ != 0 || room.stopping()) return;
  left_ = m.actor;
  // The stayer gets one last spin once a running wheel has stopped.
  OpenTurn(OtherOf(m.actor).actor, std::max(room.now(), spinEnds_));
}

DuelLogic::Outcome DuelLogic::OnRequest(RoomContext& room, const Member& from, const std::string& method,
                                        const wire::RpcArgs& args) {
  const bool stop = method == wire::games::duel::kStop;
  if ((!stop && method != wire::games::duel::kSpin) || !args.empty()) return BadArguments();
  if (ended_) return Refuse(GameError::Ended);
  if (!started_) return Refuse(GameError::NotStarted);
  if (from.actor != turn_) return Refuse(GameError::NotYourTurn);
  if (room.now() < spinEnds_) return Refuse(GameError::StillSpinning);
  // The answering spin to a stop, and the stayer's last spin, may come by either button.
  if (stop && spins_ < 2 && stopper_ == 0 && left_ == 0) return Refuse(GameError::StopTooEarly);
  return DoSpin(room, from.actor, stop);
}

DuelLogic::Outcome DuelLogic::DoSpin(RoomContext& room, int actor, bool stop) {
  const auto& prizes = config_->duelPrizes;
  const int randomTime = room.host().Draw(1, 3);
  // Both bounds can be drawn, so eight prizes give 0 to 7. The list must not be empty.
  const int item = room.host().Draw(0, static_cast<int>(prizes.size()) - 1);
  const Seat& spinner = SeatOf(actor);
  const Seat& opponent = OtherOf(actor);
  // The reference numbers the spin about to be made, starting at ":spin1". As spins_ rises only
  // after a successful booking, a retry after a failure uses the same reference.
  rooms::CoinMove move{opponent.id, spinner.id, prizes[item], "duel.spin",
                       room.name() + "#" + tag_ + ":spin" + std::to_string(spins_ + 1), true};
  rooms::WalletResult booked = room.host().MoveCoins(move);
  // Leaves the turn, the clock and the counters as they were.
  if (!booked.ok()) return booked;
  ++spins_;
  ++stats_->spins;
  // Kept by seat, not by role: when seat 1 spins, its balance is toBalance and goes to index 1.
  balances_[spinner.actor == seats_[0].actor ? 0 : 1] = booked.toBalance;
  balances_[spinner.actor == seats_[0].actor ? 1 : 0] = booked.fromBalance;
  const double now = room.now();
  // With 2 seconds per turn and a randomTime of 3, a spin at 100 ends at 106.
  spinEnds_ = now + config_->wheelSecondsPerTurn * randomTime;
  timer_.Stop();
  room.Send(0, kView, wire::games::duel::kSpinServer, {randomTime, item, actor, static_cast<int32_t>(booked.moved), spins_});

  // The order settles which reason is reported when several hold: a departure first, then an
  // answered stop, then the balance.
  if (left_ != 0) {
    End(room, "left");  // the stayer's last spin
  } else if (stopper_ != 0 && actor != stopper_) {
    End(room, "stop");  // the answer to a stop
  } else if (spins_ >= 2 && booked.fromBalance < config_->duelMinimumBalance) {
    End(room, "balance");  // the next spinner cannot cover the minimum
  } else {
    // The first stop does not end the duel; it marks the actor and leaves the opponent one
    // answering spin.
    if (stop && stopper_ == 0) {
      stopper_ = actor;
      room.Send(0, kView, wire::games::duel::kOtherWanna, {actor});
    }
    OpenTurn(opponent.actor, spinEnds_);
  }
  return {};
}

// Sends no result itself: the last wheel is still turning, so the reason is kept for OnTick.
void DuelLogic::End(RoomContext& room, const char* reason) {
  ended_ = true;
  endReason_ = reason;
  timer_.Stop();
  ++stats_->duelsEnded;
  // The record of the first player, or of the one who stayed.
  const Seat& writer = left_ == seats_[0].actor ? seats_[1] : seats_[0];
  const Seat& other = OtherOf(writer.actor);
  // Comparing addresses works because `writer` refers into seats_ and is not a copy.
  const int64_t coins = balances_[&writer == &seats_[0] ? 0 : 1];  // as the last booking left it
  // ordered_json keeps the keys in the order they are inserted.
  nlohmann::ordered_json record;
  record["MyName"] = writer.id;
  record["OtherName"] = other.id;
  record["MyCoin"] = coins;
  if (!room.host().WriteMatchLog(writer.id + "Vs" + other.id, record.dump()))
    Log::Warning("duel room: the match log was not written");
}

void DuelLogic::OnTick(RoomContext& room) {
  const double now = room.now();
  if (ended_) {
    if (!resultSent_ && now >= spinEnds_) {
      // Ticks go on after the end, so this flag limits the result to one sending.
      resultSent_ = true;
      room.Send(0, kView, wire::games::duel::kResult, {endReason_, spins_});
    }
    return;
  }
  if (!started_) return;
  if (auto left = timer_.Due(now)) room.Send(0, kView, wire::games::duel::kCountdown, {timer_.actor(), *left});
  if (timer_.Expired(now)) {
    ++stats_->idleTurns;
    // A refused booking leaves the turn where it is, so the same actor gets a new idle period
    // before the next try.
    if (DoSpin(room, timer_.actor(), false).code != 0) timer_.Open(timer_.actor(), now, config_->idleSeconds);
  }
}

}  // namespace khela::games
