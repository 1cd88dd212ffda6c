/*
 * Plays the duel from the server's messages and sends the player's choices back. A press runs
 * Spin, then Ask, which only requests; the wheel moves when SpinServer arrives and starts a
 * routine that waits for Turn, flies the coins and books them with stakeMatch. OnUpdate sets the
 * buttons from flags such as MyTurn, spinning and lastspin, so handlers change flags and leave the
 * buttons alone. pendingSpins_ counts spins not yet shown, and Result waits for it to reach zero.
 * Initialize sets the first turn and the segment angle, so it has to run before a spin is turned.
 */
#include "online/spin_wheel.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "accounts/player_records.h"
#include "online/online_match.h"
#include "online/stake_match_manager.h"
#include "wallet/coins_manager.h"
#include "platform/client/rooms/network_view.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/icon.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "wallet/private_data.h"

namespace khela {

namespace {
// Refresh runs every frame, so SetActive is called only on a real change; an object the scene did
// not set is skipped.
void Show(GameObject* o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}
}  // namespace

int SpinWheel::localActor() const {
  RoomClient* r = RoomClient::Of(const_cast<Engine&>(engine()));
  return r ? r->LocalActorNumber() : 0;
}

Transform& SpinWheel::face() { return wheel ? *wheel : transform(); }

void SpinWheel::OnCreate() {
  RoomClient* r = RoomClient::Of(engine());
  if (!r) return;
  left_ = r->playerLeft.Add([this](const RoomPlayer&) {
    if (!started_ || resultShown_) return;
    // The one who stayed has one last spin; the server then ends the duel.
    OtherPlayerNetWorkLoss = true;
    if (LastORExit) LastORExit->text = "Last Spin";
    MyTurn = true;
    // This pair of flags makes Refresh show DontPlay in place of SpinButton, and the cleared IExit
    // makes that press send an ordinary spin, not a stop.
    lastspin = true;
    OtherDontwannaplay = true;
    IExit = false;
  });
  listening_ = true;
}

void SpinWheel::Bind(NetworkView& relay) {
  view = &relay;
  relay.SetViewId(kDuelView);
  relay.On<std::string>("SetName", [this](const std::string& n) { SetName(n); });
  relay.On<std::string>("SendID", [this](const std::string& i) { SendID(i); });
  relay.On<int32_t, int32_t, int32_t, int32_t, int32_t>(
      wire::games::duel::kSpinServer, [this](int32_t t, int32_t i, int32_t who, int32_t moved, int32_t n) { SpinServer(t, i, who, moved, n); });
  relay.On<int32_t>(wire::games::duel::kOtherWanna, [this](int32_t who) { OtherWanna(who); });
  relay.On<std::string, int32_t>(wire::games::duel::kResult, [this](const std::string& why, int32_t n) { ServerResult(why, n); });
  relay.On<int32_t, int32_t>(wire::games::duel::kCountdown, [this](int32_t who, int32_t s) { ShowCountdown(who, s); });
}

void SpinWheel::OnDestroy() {
  RoomClient* r = RoomClient::Of(engine());
  // Checked apart from listening_, because PlayAgain can add this handler even if OnCreate found
  // no client. An again_ of 0 means it was not added.
  if (r && again_) r->leftRoom.Remove(again_);
  if (!listening_) return;
  if (r) r->playerLeft.Remove(left_);
}

void SpinWheel::Initialize() {
  // A second call must not read StartCoin again in mid-duel or hand the turn back to actor 1.
  if (started_) return;
  started_ = true;
  PrivateData* balance = PrivateData::Instance(engine());
  StartCoin = balance ? balance->Coin() : 0;
  const int actor = localActor();
  MyTurn = actor == 1;
  if (LastORExit) LastORExit->text = actor == 1 ? "Last Spin" : "Exit";
  // The wheel's segments are the server's prizes.
  if (RoomClient* r = RoomClient::Of(engine()); r && r->LogicInfo().is_object()) {
    const nlohmann::json& list = r->LogicInfo().value("prizes", nlohmann::json::array());
    if (list.is_array() && !list.empty()) {
      prize.clear();
      for (const auto& p : list)
        if (p.is_number_integer()) prize.push_back(p.get<int32_t>());
    }
  }
  // Eight prizes give 45 degrees each. An empty list gives 0, which also avoids dividing by zero.
  anglePerItem = prize.empty() ? 0.0f : static_cast<float>(360 / static_cast<int>(prize.size()));
  SaveStore& save = engine().Get<SaveStore>();
  const std::string name = save.GetString(save_keys::kPlayerName);
  if (data.MyName) data.MyName->text = name;
  Refresh();
  if (view) {
    view->Send("SetName", {name});
    view->Send("SendID", {save.GetString(save_keys::kPlayerId)});
  }
}

void SpinWheel::OnUpdate() { Refresh(); }

void SpinWheel::Refresh() {
  // Once the result is shown or the server has refused with kRefusedEnded, all five objects go
  // dark. SpinButton needs lastspin unset and DontPlay needs it set, so the two are not offered
  // together. Exit also needs two spins made: with TurnCount 1 it stays hidden.
  const bool over = resultShown_ || decided_;
  Show(data.Exit, !over && TurnCount >= 2 && MyTurn && !spinning && !EndMatch);
  Show(data.DontPlay, !over && lastspin && OtherDontwannaplay && MyTurn && !spinning);
  Show(data.SpinButton, !over && MyTurn && !spinning && !lastspin);
  Show(data.OthersOthers, !over && !MyTurn && !spinning);
  Show(data.MyTurnAni, !over && MyTurn && !spinning);
}

void SpinWheel::Spin() {
  // asking_ blocks a second request while the first is unanswered, even if MyTurn has been set
  // again in between.
  if (spinning || !MyTurn || asking_ || resultShown_) return;
  // An answering last spin is an ordinary spin; a stop asks for the last own spin.
  StartRoutine(Ask(IExit && lastspin ? wire::games::duel::kStop : wire::games::duel::kSpin));
}

// Serves both the stop and the answer to one. IExit tells them apart: it is set only when this
// player stops first, and Spin then sends kStop; after the opponent's stop it is cleared and Spin
// sends kSpin.
void SpinWheel::DontWannaPlay() {
  if (OtherDontwannaplay) {
    lastspin = true;
    IExit = false;
  } else {
    IExit = true;
    lastspin = true;
  }
  Spin();
}

// The method name is taken by value because the routine still reads it after the wait, when the
// caller's string is gone.
Routine SpinWheel::Ask(std::string method) {
  RoomClient* r = RoomClient::Of(engine());
  if (!r) co_return;
  asking_ = true;
  // Given up before the wait so the buttons vanish at once. A refusal may give it back below;
  // otherwise SpinServer sets it.
  MyTurn = false;
  Task<nlohmann::json> answer = r->Request(method, {});
  co_await Done(answer);
  asking_ = false;
  if (answer.IsFaulted()) {
    // Refused: nothing moved; the turn is still this player's unless the duel ended.
    Log::Warning("Duel " + method + " refused: " + answer.error().message);
    if (Status) Status->text = answer.error().message;
    // The turn comes back unless the server said it is not this player's: out of turn,
    // or too late because the duel is decided (its result follows when its wheel stops).
    const int code = answer.error().code;
    if (code == kRefusedEnded) decided_ = true;
    const bool turnGone = code == kRefusedEnded || code == kRefusedNotYourTurn;
    // With a spin pending, SpinServer has already decided whose turn it is, so a late refusal must
    // not overwrite that.
    if (!turnGone && !resultShown_ && !EndMatch && pendingSpins_ == 0) MyTurn = true;
    // Undoes the refused stop so SpinButton can return. If the opponent stopped meanwhile,
    // lastspin has to stay set.
    if (IExit && !OtherDontwannaplay && method == wire::games::duel::kStop) IExit = lastspin = false;
  }
}

// With 45 degrees per item, item 3 and two whole turns rest at 135 + 720 = 855 degrees.
float SpinWheel::TargetAngle(int randomTime, int itemNumber) const {
  return anglePerItem * static_cast<float>(itemNumber) + 360.0f * static_cast<float>(randomTime);
}

void SpinWheel::SpinServer(int randomTime, int itemNumber, int spinner, int moved, int spinNumber) {
  // An index outside the wheel drops the message before state changes. With no prize list the
  // upper bound cannot be checked, and the log shows the coins moved instead.
  if (itemNumber < 0 || (!prize.empty() && itemNumber >= static_cast<int>(prize.size()))) return;
  const int32_t p = prize.empty() ? moved : prize[static_cast<size_t>(itemNumber)];
  Log::Debug("Item Number " + std::to_string(itemNumber) + " prize is " + std::to_string(p));
  TurnCount = spinNumber;
  if (Status) Status->text.clear();
  if (Countdown) Countdown->text.clear();  // the next turn's countdown follows
  // A spin of a match taken back after a restart is shown at once, not played out again.
  RoomClient* rooms = RoomClient::Of(engine());
  const bool replayed = rooms && rooms->ReplayingRestoredMatch();
  const float time = replayed ? kReplayedSpinSeconds : static_cast<float>(kSecondsPerTurn * randomTime);
  // Own spins add and the opponent's subtract: a replayed own 500 and an opponent's 250 leave 250.
  if (replayed) replayedNet_ += spinner == localActor() ? moved : -moved;
  const float angle = TargetAngle(randomTime, itemNumber);
  // Counted before the routine starts, so a result arriving while this spin still waits for the
  // wheel is held back too.
  ++pendingSpins_;
  if (spinner == localActor()) {
    MyTurn = false;
    StartRoutine(SpinTheWheel(time, angle, moved));
  } else {
    MyTurn = true;
    StartRoutine(OtherSpinTheWheel(time, angle, moved));
  }
  OnSpinStart.Raise();
}

Routine SpinWheel::Turn(float time, float maxAngle) {
  // A spin that arrives while the wheel still turns waits for it: no spin is dropped.
  while (spinning) co_await NextFrame();
  spinning = true;
  // Drops the whole turns of the last rest, so the wheel keeps turning forward: from 855 it starts
  // at 135, and a target of 450 is 315 degrees ahead instead of 405 back.
  const float start = std::fmod(face().localRotation(), 360.0f);
  const float delta = maxAngle - start;
  const int c = data.animationCurves.empty() ? 0
                                             : engine().random().Range(0, static_cast<int>(data.animationCurves.size()));
  Log::Debug("Animation Curve No. : " + std::to_string(c));
  double t = 0;
  while (t < time) {
    const float f = static_cast<float>(t / time);
    face().SetLocalRotation(start + delta * (data.animationCurves.empty() ? f : data.animationCurves[c].Evaluate(f)));
    co_await NextFrame();
    t += engine().time().deltaTime;
  }
  // Sets the exact rest, since the last frame seldom lands on the end of the curve. A time of zero
  // skips the loop and comes straight here.
  face().SetLocalRotation(maxAngle);
  spinning = false;
  --pendingSpins_;
  OnSpinStop.Raise();
}

void SpinWheel::FlyCoins(bool toMe) {
  if (!coinsManager || !data.MyCoinPos || !OthercoinUIText) return;
  // Where a label is painted: its rectangle's centre on the canvas (the coins' layer
  // fills the canvas), else its object's place.
  auto placeOf = [](GameObject& o) {
    RectTransform* r = o.GetComponent<RectTransform>();
    return r ? r->rect().Center() : o.transform().position();
  };
  const Vec2 mine = placeOf(data.MyCoinPos->gameObject());
  const Vec2 theirs = placeOf(OthercoinUIText->gameObject());
  coinsManager->Animate(toMe ? theirs : mine, toMe ? mine : theirs, kCoinsPerFlight);
}

Routine SpinWheel::SpinTheWheel(float time, float maxAngle, int32_t pRIZE) {
  // The coins fly and are booked only after the wheel has stopped, so the counters do not give the
  // prize away early.
  co_await Run(Turn(time, maxAngle));
  FlyCoins(true);
  if (stakeMatch) stakeMatch->CoinManager(+pRIZE);
}

Routine SpinWheel::OtherSpinTheWheel(float time, float maxAngle, int32_t pRIZE) {
  co_await Run(Turn(time, maxAngle));
  FlyCoins(false);
  if (stakeMatch) stakeMatch->CoinManager(-pRIZE);
}

void SpinWheel::OtherWanna(int stopper) {
  if (stopper == localActor()) return;  // this device's own stop
  lastspin = true;
  OtherDontwannaplay = true;
  if (LastORExit) LastORExit->text = "Last Spin";
}

void SpinWheel::ServerResult(const std::string& reason, int spins) {
  Log::Info("Result Given (" + reason + ")");
  TurnCount = spins;
  // Set at once, ahead of the result: it hides Exit and keeps a late refusal in Ask from returning
  // the turn.
  EndMatch = true;
  StartRoutine(ResultWhenStopped());
}

Routine SpinWheel::ResultWhenStopped() {
  // The server ends the duel when its clock stops the last wheel; this one may be a
  // frame behind.
  while (spinning || pendingSpins_ > 0) co_await NextFrame();
  Result();
}

// The tests run from the highest bar down, so their order matters. With T = 1000, a c of 1000
// gives all three stars, 600 the first and third, 400 the first only, and 300 none. The divisions
// are whole-number ones, so the last bar here is 333.
std::optional<std::array<bool, 3>> SpinWheel::Stars(int32_t c, int32_t T) {
  if (c == T) return std::array<bool, 3>{true, true, true};
  if (c > T / 2) return std::array<bool, 3>{true, false, true};
  if (c > T / 3) return std::array<bool, 3>{true, false, false};
  if (c < T) return std::array<bool, 3>{false, false, false};
  return std::nullopt;
}

void SpinWheel::Result() {
  if (resultShown_) return;
  resultShown_ = true;
  if (data.WinCanvers) data.WinCanvers->SetActive(true);
  PrivateData* balance = PrivateData::Instance(engine());
  // Prefers the stake match's own sum to the stored balance, and falls back to 0 with neither.
  const int32_t now = stakeMatch ? stakeMatch->startingCoin + stakeMatch->net() : (balance ? balance->Coin() : 0);
  // Starting at 5000 and ending at 4600 gives c = 400; four spins make T = 1000, and OnResult is
  // raised with -400.
  const int32_t c = StartCoin - now;
  const int32_t T = 250 * TurnCount;
  Log::Info("Starting coin was " + std::to_string(c) + ". Match's total coin was " + std::to_string(T) + " .");
  if (data.ResultCoinText) data.ResultCoinText->text = "Coin: " + std::to_string(c);
  if (auto stars = Stars(c, T))
    for (size_t i = 0; i < 3; ++i)
      if (data.ThreeStart[i]) data.ThreeStart[i]->color = (*stars)[i] ? data.WinSprite : data.LossSprite;
  OnResult.Raise(-c);
  StartRoutine(LeaveLater());
}

void SpinWheel::PlayAgain() {
  RoomClient* r = RoomClient::Of(engine());
  // Leaving the room takes the player to the menu (the match's own handler); this one,
  // added later, runs after it and sends the player back to the match scene instead.
  if (r && !again_) again_ = r->leftRoom.Add([this] { engine().LoadScene(kMatchSceneIndex); });
  // Without a client, or when LeaveRoom returns false, no leftRoom is counted on and the scene is
  // loaded directly.
  if (!r || !r->LeaveRoom(true)) engine().LoadScene(kMatchSceneIndex);
}

Routine SpinWheel::LeaveLater() {
  co_await Seconds(kLeaveAfterResult);
  GameEnd();
}

void SpinWheel::GameEnd() {
  if (RoomClient* r = RoomClient::Of(engine())) r->LeaveRoom(true);
}

void SpinWheel::SetName(const std::string& name) {
  if (data.OthersName) data.OthersName->text = name;
}

void SpinWheel::SendID(const std::string& id) { OtherPlayerID = id; }

void SpinWheel::ShowCountdown(int actor, int seconds) {
  // A countdown that arrives after the result is ignored, so it does not put a turn back on
  // screen.
  if (!Countdown || resultShown_) return;
  Countdown->text = (actor == localActor() ? "Your turn: " : "Opponent's turn: ") + std::to_string(seconds) + " s";
}

}  // namespace khela
