#include "online/board_relay.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "board/board_model.h"
#include "board/token.h"
#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "online/recive_data.h"
#include "online/server_place_holder.h"
#include "online/win_manager.h"
#include "platform/client/rooms/network_view.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"
#include "rules/board_rules.h"

namespace khela {

// The board's view of the room: the room client's state and this relay's requests.
class BoardRelay::Link final : public MatchRoom {
 public:
  explicit Link(BoardRelay& relay) : relay_(relay) {}
  bool InRoom() const override {
    RoomClient* r = relay_.rooms();
    return r && r->InRoom();
  }
  int LocalActorNumber() const override {
    RoomClient* r = relay_.rooms();
    return r ? r->LocalActorNumber() : 0;
  }
  // The server draws every face: nothing is sent from here.
  void SendRoll(int) override {}
  void SendToken(float x, float y) override {
    const int token = relay_.TokenIndexAt(x, y);
    if (token < 0) return;
    relay_.Ask(wire::games::board::kMove, {int32_t{token}, x, y});
  }
  bool ServerThrows() const override { return true; }
  void AskRoll(std::function<void()> refused) override { relay_.Ask(wire::games::board::kRoll, {}, std::move(refused)); }

 private:
  BoardRelay& relay_;
};

RoomClient* BoardRelay::rooms() const { return RoomClient::Of(const_cast<Engine&>(engine())); }

void BoardRelay::Install() {
  link_ = std::make_shared<Link>(*this);
  engine().Get<RoomLink>().room = link_;
}

// A match taken back after a restart: what it did so far, once the board is set.
void BoardRelay::OnStart() {
  if (RoomClient* r = rooms()) r->ReplayRestoredMatch();
}

void BoardRelay::OnDestroy() {
  RoomLink& link = engine().Get<RoomLink>();
  if (link.room == link_) link.room.reset();
}

void BoardRelay::Bind(NetworkView& view) {
  view.SetViewId(kBoardView);
  view.On<int32_t, int32_t, int32_t>(wire::games::board::kRPCRoll, [this](int32_t f, int32_t c, int32_t n) { OnRoll(f, c, n); });
  view.On<float, float, int32_t, int32_t>(wire::games::board::kSendToken,
                                          [this](float x, float y, int32_t t, int32_t n) { OnToken(x, y, t, n); });
  // Whose throw comes next follows from this board's own turn loop.
  view.On<int32_t, int32_t>(wire::games::board::kTurn, [](int32_t, int32_t) {});
  view.On<int32_t, int32_t>(wire::games::board::kCountdown, [this](int32_t a, int32_t s) { OnCountdown(a, s); });
  view.On<int32_t, int32_t, std::string>(wire::games::board::kResult,
                                         [this](int32_t w, int32_t pot, const std::string& why) { OnResult(w, pot, why); });
  view.On<std::string, int32_t>(wire::games::board::kRefused, [this](const std::string& why, int32_t) {
    if (Status) Status->text = why;
  });
  view.On<int32_t, int32_t>(wire::games::board::kStart, [this](int32_t, int32_t) {
    if (Status) Status->text.clear();
  });
}

void BoardRelay::Ask(const std::string& method, const wire::RpcArgs& args, std::function<void()> refused) {
  RoomClient* r = rooms();
  if (!r || !r->InRoom()) {
    if (refused) refused();
    return;
  }
  Ref<BoardRelay> self(this);
  r->Request(method, args).OnComplete([self, method, refused](const Task<nlohmann::json>& t) {
    if (!t.IsFaulted()) return;
    Log::Warning("Board " + method + " refused: " + t.error().message);
    if (BoardRelay* relay = self.get(); relay && relay->Status) relay->Status->text = t.error().message;
    if (refused) refused();
  });
}

void BoardRelay::OnRoll(int face, int colour, int throwNumber) {
  if (colour < 0 || colour > 3 || face < 1 || face > 6) return;
  lastThrow_ = throwNumber;
  Log::Info("Throw " + std::to_string(throwNumber) + ": " + std::to_string(face) + " for colour " + std::to_string(colour));
  StartRoutine(ApplyRoll(face, colour, throwNumber));
}

Routine BoardRelay::ApplyRoll(int face, int colour, int throwNumber) {
  // In the server's order: the throw before this one has been played here first.
  while (throwsHere_ < throwNumber - 1) co_await NextFrame();
  if (ServerPlaceHolder* p = placeHolders[static_cast<size_t>(colour)]) p->RPCRoll(face);
}

void BoardRelay::OnToken(float x, float y, int token, int throwNumber) {
  StartRoutine(ApplyToken(x, y, token, throwNumber));
}

Routine BoardRelay::ApplyToken(float x, float y, int token, int throwNumber) {
  // The move belongs to its throw: it waits until this board has played that throw.
  while (throwsHere_ < throwNumber) co_await NextFrame();
  // The server's own move for an idle player carries no tap: the token by its index.
  if (x != 0 || y != 0) {
    if (hub) hub->SendToken(x, y);
    co_return;
  }
  while (!hub || !hub->CanTurnNow()) co_await NextFrame();
  if (!tokens) co_return;
  // The colour whose tokens are offered is the one the server moved.
  for (const auto& [type, list] : tokens->Tokens()) {
    const bool offered = std::any_of(list.begin(), list.end(), [](const Token* t) { return t->SelectionMode(); });
    if (offered && token >= 0 && token < static_cast<int>(list.size())) list[static_cast<size_t>(token)]->SelectToken();
  }
}

void BoardRelay::Watch(DiceManager& diceManager) {
  dice_ = &diceManager;
  diceManager.onDiceRolled.Add([this](int, Token::TokenType) { ++throwsHere_; });
}

void BoardRelay::OnUpdate() {
  // Every throw here is one of the server's, in the same order. Its moves are over once
  // the board opens the next throw: then the board's hash goes to the server's check.
  if (!dice_ || !tokens || hashedThrow_ >= throwsHere_) return;
  Dice* die = dice_->GetCurrentActiveDice();
  if (!die || !die->gameObject().activeInHierarchy() || !die->EnableUserInteraction() || die->Rolling()) return;
  hashedThrow_ = throwsHere_;
  Ask(wire::games::board::kHash, {int32_t{hashedThrow_}, static_cast<int32_t>(rules::StateHash(BoardOf(*tokens)))});
}

int BoardRelay::TokenIndexAt(float x, float y) const {
  if (!tokens) return -1;
  Collider2D* hit = Token::TapTarget(engine().physics(), {x, y});
  Token* tapped = hit ? hit->gameObject().GetComponent<Token>() : nullptr;
  if (!tapped) return -1;
  for (const auto& [type, list] : tokens->Tokens())
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == tapped) return static_cast<int>(i);
  return -1;
}

void BoardRelay::OnCountdown(int actor, int seconds) {
  if (!Countdown) return;
  RoomClient* r = rooms();
  const bool mine = r && r->LocalActorNumber() == actor;
  Countdown->text = (mine ? "Your turn: " : "Opponent's turn: ") + std::to_string(seconds) + " s";
}

void BoardRelay::OnResult(int winner, int pot, const std::string& reason) {
  Log::Info("Board result: actor " + std::to_string(winner) + " wins " + std::to_string(pot) + " (" + reason + ")");
  if (Countdown) Countdown->text.clear();
  RoomClient* r = rooms();
  if (winManager && r) winManager->Win(r->LocalActorNumber() == winner);
}

}  // namespace khela
