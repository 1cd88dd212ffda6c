/*
 * Keeps the board's canTurn flag current and carries token taps both ways between this device and
 * the room. OnUpdate writes the flag each frame for readers such as DataTransfer. A local tap goes
 * from BoardTurn::onLocalTap through Calllocal to the room, and a received one goes through
 * SendToken into a waiting routine that selects the token.
 */
#include "online/recive_data.h"

#include <algorithm>
#include <limits>
#include <string>

#include "board/board_turn.h"
#include "board/match_room.h"
#include "board/token.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics2d.h"
#include "platform/log/log.h"

namespace khela {

namespace {
bool Shown(const std::vector<GameObject*>& dice, size_t i) {
  return i < dice.size() && dice[i] && dice[i]->activeInHierarchy();
}
}  // namespace

const std::vector<Token*>& ReciveData::Tokens() const { return engine().Get<BoardTurn>().tokens; }

bool ReciveData::CanTurn(Engine& engine) { return engine.Get<BoardTurn>().canTurn; }

// In a room the first player acts while die 0 is shown and the second while die 2 is, so actor 2
// with only die 0 shown gets false. Outside a room the die's index doubles as the token colour, so
// Alldice must keep the order of Token::TokenType.
bool ReciveData::ComputeCanTurn() const {
  const std::vector<Token*>& tokens = Tokens();
  const RoomLink& link = engine().Get<RoomLink>();
  if (link.InRoom()) {
    const int actor = link.LocalActorNumber();
    return (actor == 1 && Shown(Alldice, 0)) || (actor == 2 && Shown(Alldice, 2));
  }
  // On one device: whoever's die is shown may act, if a person plays that colour here.
  for (size_t i = 0; i < Alldice.size() && i < 4; ++i) {
    if (!Shown(Alldice, i)) continue;
    const auto colour = static_cast<Token::TokenType>(i);
    const bool human = std::any_of(tokens.begin(), tokens.end(), [&](const Token* t) {
      return t->Type() == colour && t->Player() == Token::TokenPlayer::Human;
    });
    if (human) return true;
  }
  return false;
}

void ReciveData::OnCreate() {
  // The handler captures this, so OnDestroy has to remove it by the handle kept here.
  tapHandle_ = engine().Get<BoardTurn>().onLocalTap.Add([this](float x, float y) { Calllocal(x, y); });
}

void ReciveData::OnUpdate() { engine().Get<BoardTurn>().canTurn = ComputeCanTurn(); }

void ReciveData::OnDestroy() { engine().Get<BoardTurn>().onLocalTap.Remove(tapHandle_); }

void ReciveData::Calllocal(float x, float y) {
  RoomLink& link = engine().Get<RoomLink>();
  if (link.InRoom()) link.room->SendToken(x, y);
}

void ReciveData::SendToken(float x, float y) { StartRoutine(SeletedToken(x, y)); }

bool ReciveData::CanTurnNow() const {
  const std::vector<Token*>& tokens = Tokens();
  return std::any_of(tokens.begin(), tokens.end(), [](const Token* t) { return t->SelectionMode(); });
}

Routine ReciveData::SeletedToken(float x, float y) {
  // The other device may be ahead of this one, so the tap is held until a token here can be
  // selected.
  co_await Until([this] { return CanTurnNow(); });
  Log::Debug("SendToken (" + std::to_string(x) + ", " + std::to_string(y) + ") on " + gameObject().name());
  if (Collider2D* hit = Token::TapTarget(engine().physics(), {x, y}))
    if (Token* t = hit->gameObject().GetComponent<Token>()) t->SelectToken();
}

}  // namespace khela
