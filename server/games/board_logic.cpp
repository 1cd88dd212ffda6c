/*
 * Referees a board match as a state machine driven by room events. The entry that fills the room
 * seats the players, holds the stakes and opens the first turn; from then on a request or an
 * expired clock leads to Throw, which either ends the throw itself or waits in Phase::Choose for a
 * move. Play applies the move, records the hash and then decides the match, passes the turn or
 * lets the same colour throw again. The seats, current_, phase_ and face_ must agree at every
 * step, since the checks in OnRequest rest on them.
 */
#include "server/games/board_logic.h"

#include <algorithm>

#include "platform/log/log.h"
#include "server/games/game_errors.h"
#include "server/rooms/lobby.h"

namespace khela::games {

using rooms::Member;
using rooms::RoomContext;
using rules::Colour;

namespace {
// Colours by seat (actor order): the online pairing first.
constexpr Colour kSeatColours[4] = {Colour::Blue, Colour::Green, Colour::Red, Colour::Yellow};
// Pots are named after their room and a tag no other reference of the database has.
std::string PotName(const std::string& room, const std::string& tag) {
  std::string key;
  // The cast keeps bytes from 0x80 up from comparing as negative where char is signed. Room "a/b"
  // with tag "t1" gives "a_b#t1".
  for (char ch : room) key += (ch == '/' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '_' : ch;
  return key + "#" + tag;
}
// Null stands for both a missing argument and one of another type, so callers need a single test.
template <typename T>
const T* At(const wire::RpcArgs& args, size_t i) {
  return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}
}  // namespace

BoardLogic::Outcome BoardLogic::Configure(rooms::RoomOptions& options) {
  // Zero means the caller left the size open; it has to be filled in before the range check, which
  // would refuse it.
  if (options.maxPlayers == 0) options.maxPlayers = 2;
  if (options.maxPlayers < 2 || options.maxPlayers > 4 || options.stake < 0 || options.stake > kMaxStake)
    return BadArguments();
  stake_ = options.stake;
  players_ = options.maxPlayers;
  // Stake and size are part of the lobby name, so a stake of 500 for 4 players ends in ":500:4"
  // and does not mix with other stakes or sizes.
  options.lobby = std::string(kKind) + ":" + std::to_string(stake_) + ":" + std::to_string(players_);
  return {};
}

BoardLogic::Outcome BoardLogic::Admit(rooms::RoomHost& host, const std::string& playerId) {
  const auto balance = host.Balance(playerId);
  // An unknown balance is refused like a short one. Nothing is held yet, so HoldStakes can still
  // fail once the room is full.
  if (balance && *balance >= stake_) return {};
  return {static_cast<int>(GameError::NotEnoughCoins), "Not enough coins for the stake"};
}

nlohmann::json BoardLogic::Info() const {
  return {{"stake", stake_}, {"maxPlayers", players_}, {"idleSeconds", config_->idleSeconds}};
}

void BoardLogic::OnPlayerEntered(RoomContext& room, const Member&) {
  if (started_ || refused_) return;
  auto members = room.members();
  if (static_cast<int>(members.size()) != players_) return;
  // Seats follow actor order, not the order members() gives: actors 3 and 1 become Green and Blue.
  // Blue is also the initial current_, so the lowest actor throws first.
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.actor < b.actor; });
  std::vector<std::string> ids;
  for (size_t i = 0; i < members.size(); ++i) {
    seats_.push_back({members[i].actor, members[i].playerId, kSeatColours[i], true});
    ids.push_back(members[i].playerId);
  }
  pot_ = PotName(room.name(), room.host().UniqueTag());
  rooms::WalletResult held = room.host().HoldStakes(pot_, ids, stake_, "board.stake");
  if (!held.ok()) {
    // Sticks for the life of this logic, so later entries neither seat players again nor retry the
    // hold.
    refused_ = true;
    // Stays 0 when the wallet names no seated player.
    int shortActor = 0;
    for (const auto& s : seats_)
      if (s.id == held.player) shortActor = s.actor;
    room.Send(0, kView, wire::games::board::kRefused, {held.message, shortActor});
    return;
  }
  started_ = true;
  room.Unlist();  // the seats are the match's: a random join must not land in one left free
  ++stats_->boardMatchesStarted;
  room.Send(0, kView, wire::games::board::kStart, {players_, static_cast<int32_t>(stake_)});
  Record();  // throw 0: the opening position
  OpenTurn(room);
}

// Callers use the result without a null test, so current_ must be a seated colour whenever a match
// is running.
BoardLogic::Seat* BoardLogic::Current() {
  for (auto& s : seats_)
    if (s.colour == current_) return &s;
  return nullptr;
}

BoardLogic::Seat* BoardLogic::SeatOfActor(int actor) {
  for (auto& s : seats_)
    if (s.actor == actor) return &s;
  return nullptr;
}

// A leaver's seat stays in seats_ and is only filtered out here; the tokens on board_ are not
// touched.
std::vector<Colour> BoardLogic::Playing() const {
  std::vector<Colour> out;
  for (const auto& s : seats_)
    if (s.present) out.push_back(s.colour);
  return out;
}

void BoardLogic::OpenTurn(RoomContext& room) {
  phase_ = Phase::Throw;
  // Announces the number the coming throw will get: before the first throw, throws_ is 0 and 1 is
  // sent.
  room.Send(0, kView, wire::games::board::kTurn, {static_cast<int>(current_), throws_ + 1});
  OpenClock(room);
}

// Runs for the throw and again for the choice, so each step gets a full idle period.
void BoardLogic::OpenClock(RoomContext& room) {
  timer_.Open(Current()->actor, room.now(), config_->idleSeconds);
  if (auto left = timer_.Due(room.now())) room.Send(0, kView, wire::games::board::kCountdown, {timer_.actor(), *left});
}

void BoardLogic::PassTurn() {
  // The count belongs to one colour's run of throws and must not carry over to the next player.
  sixes_ = 0;
  current_ = rules::NextColour(current_, Playing());
}

void BoardLogic::Record() {
  hashes_.push_back({throws_, rules::StateHash(board_)});
  // With throws 0 to 63 held, recording throw 64 drops throw 0.
  if (hashes_.size() > kHashesKept) hashes_.pop_front();
}

void BoardLogic::Throw(RoomContext& room) {
  // Kept in a member because a choice arrives in a later request or tick and is played by this
  // same face.
  face_ = room.host().Draw(1, 6);
  ++throws_;
  room.Send(0, kView, wire::games::board::kRPCRoll, {face_, static_cast<int>(current_), throws_});
  const std::vector<int> movable = rules::MovableTokens(board_, current_, face_);
  const rules::ThrowDecision d = rules::DecideThrow(face_, sixes_, movable.size());
  sixes_ = d.sixes;
  switch (d.result) {
    case rules::ThrowResult::ThreeSixes:
    case rules::ThrowResult::NoMove:
      Record();
      PassTurn();
      OpenTurn(room);
      return;
    case rules::ThrowResult::NoMoveThrowAgain:
      // The colour and the count in sixes_ both stay, since the same player goes on.
      Record();
      OpenTurn(room);
      return;
    case rules::ThrowResult::PlayLone:
      // Each device plays a lone token by itself: nothing is relayed for it.
      Play(room, movable.front(), 0, 0, -1);
      return;
    case rules::ThrowResult::Choose:
      // No hash is recorded yet: the throw is complete only when Play has moved a token.
      phase_ = Phase::Choose;
      OpenClock(room);
      return;
  }
}

void BoardLogic::Play(RoomContext& room, int token, float x, float y, int mover) {
  rules::ApplyMove(board_, current_, token, face_);
  // A player who moved already has the move, so only the others get it; 0 reaches everyone, and -1
  // matches neither branch and sends nothing.
  if (mover > 0) room.SendOthers(mover, kView, wire::games::board::kSendToken, {x, y, token, throws_});
  else if (mover == 0) room.Send(0, kView, wire::games::board::kSendToken, {x, y, token, throws_});
  // Comes before the finish test so that the final position has a hash too; CheckHash still
  // answers after the end.
  Record();
  if (rules::HasFinished(board_, current_)) {
    Decide(room, *Current(), "finish");
    return;
  }
  if (!rules::ThrowsAgain(face_)) PassTurn();
  OpenTurn(room);
}

void BoardLogic::Decide(RoomContext& room, const Seat& winner, const char* reason) {
  // Set first, and a failed payment does not undo it: the result is still sent, with the amount in
  // paid.moved.
  ended_ = true;
  timer_.Stop();
  ++stats_->boardMatchesEnded;
  rooms::WalletResult paid = room.host().PayPot(pot_, winner.id, "board.pot");
  if (!paid.ok()) Log::Warning("board room: the pot was not paid: " + paid.message);
  room.Send(0, kView, wire::games::board::kResult, {winner.actor, static_cast<int32_t>(paid.moved), std::string(reason)});
}

void BoardLogic::OnPlayerLeft(RoomContext& room, const Member& m) {
  // A stopping server decides nothing: the pot stays open and goes back at the next start.
  if (!started_ || ended_ || room.stopping()) return;
  Seat* gone = SeatOfActor(m.actor);
  if (!gone || !gone->present) return;
  const bool wasCurrent = gone->colour == current_;
  gone->present = false;
  std::vector<Colour> playing = Playing();
  // With four players the match goes on through two departures and is decided by the third.
  if (playing.size() == 1) {
    for (const auto& s : seats_)
      if (s.present) Decide(room, s, "left");
    return;
  }
  // If someone leaves out of turn, the current player's phase and clock run on untouched.
  if (wasCurrent) {
    current_ = rules::NextColour(current_, playing);
    sixes_ = 0;
    // Goes back to Phase::Throw, so a choice the leaver still owed is dropped and that throw gets
    // no hash.
    OpenTurn(room);
  }
}

BoardLogic::Outcome BoardLogic::OnRequest(RoomContext& room, const Member& from, const std::string& method,
                                          const wire::RpcArgs& args) {
  // Handled ahead of the turn and end checks, so a member may report a hash out of turn.
  if (method == wire::games::board::kHash) return CheckHash(from, args);
  const bool roll = method == wire::games::board::kRoll;
  if (!roll && method != wire::games::board::kMove) return BadArguments();
  const int32_t* token = At<int32_t>(args, 0);
  const float* x = At<float>(args, 1);
  const float* y = At<float>(args, 2);
  // Malformed arguments are refused before the game state is looked at. A roll takes none; a move
  // takes a token from 0 to 3 and two floats.
  if (roll ? !args.empty() : (args.size() != 3 || !token || !x || !y || *token < 0 || *token > 3)) return BadArguments();
  if (ended_) return Refuse(GameError::Ended);
  if (!started_) return Refuse(GameError::NotStarted);
  if (Current()->actor != from.actor) return Refuse(GameError::NotYourTurn);
  if (roll) {
    if (phase_ != Phase::Throw) return Refuse(GameError::ChooseFirst);
    Throw(room);
    return {};
  }
  if (phase_ != Phase::Choose) return Refuse(GameError::ThrowFirst);
  if (!rules::CanMove(board_, current_, *token, face_)) return Refuse(GameError::IllegalMove);
  Play(room, *token, *x, *y, from.actor);
  return {};
}

BoardLogic::Outcome BoardLogic::CheckHash(const Member& from, const wire::RpcArgs& args) {
  const int32_t* n = At<int32_t>(args, 0);
  const int32_t* h = At<int32_t>(args, 1);
  if (args.size() != 2 || !n || !h) return BadArguments();
  if (!started_) return Refuse(GameError::NotStarted);
  if (*n < 0 || *n > throws_) return BadArguments();  // not thrown yet
  // A throw still waiting for its choice passes the range check above but has no entry here yet.
  auto it = std::find_if(hashes_.begin(), hashes_.end(), [&](const auto& e) { return e.first == *n; });
  // A device far behind the server (its animations slowed, the idle turns played on)
  // sends the hash of a throw no longer kept: nothing to check it against, and nothing
  // wrong with the request.
  if (it == hashes_.end()) return {};
  ++stats_->hashChecks;
  // The wire carries the hash as a signed number, so -1 is compared as 4294967295. A mismatch is
  // counted and logged, and the request still succeeds.
  const uint32_t theirs = static_cast<uint32_t>(*h);
  if (theirs != it->second) {
    ++stats_->hashMismatches;
    Log::Warning("board room: actor " + std::to_string(from.actor) + " differs after throw " +
                 std::to_string(*n) + " (" + std::to_string(theirs) + ", the server has " +
                 std::to_string(it->second) + ")");
  }
  return {};
}

void BoardLogic::OnTick(RoomContext& room) {
  if (!started_ || ended_) return;
  const double now = room.now();
  if (auto left = timer_.Due(now)) room.Send(0, kView, wire::games::board::kCountdown, {timer_.actor(), *left});
  if (!timer_.Expired(now)) return;
  ++stats_->idleTurns;
  if (phase_ == Phase::Throw) {
    // May end in Phase::Choose with a fresh clock, so an absent player's turn can take two idle
    // periods.
    Throw(room);
  } else {
    // The first offered token, in home-slot order.
    Play(room, rules::MovableTokens(board_, current_, face_).front(), 0, 0, 0);
  }
}

}  // namespace khela::games
