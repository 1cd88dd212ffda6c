/*
 * Runs a reward wheel whose result the server decides; the code here only asks, animates and
 * displays. Spin starts AskSpin, which requests the result, turns the wheel to the sector in the
 * answer and then lets GiveCoin refresh the balance. FetchInfo loads prizes and remaining spins at
 * the start, after a spin, after a refusal for lack of spins and when the countdown runs out.
 * nextFreeAt_ links it to OnUpdate: a negative value means that no countdown is running.
 */
#include "ads/ad_spinner.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "accounts/main_menu_manager.h"
#include "accounts/player_records.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/cloud_database.h"
#include "platform/services/game_services.h"
#include "platform/services/service_channel.h"
#include "platform/services/wire/ads.h"
#include "platform/services/wire/players.h"
#include "platform/storage/save_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace khela {

// Full turns plus the sector's offset in degrees: 3 turns and sector 2 of 8 give 1080 + 2 * 45 =
// 1170. sectors must not be 0.
float AdSpinner::TargetAngle(int turns, int sector, int sectors) {
  return static_cast<float>(turns * 360 + sector * (360 / sectors));
}

void AdSpinner::SetPrizes(std::vector<std::int32_t> prizes) {
  data.prize = std::move(prizes);
  // Labels and prizes may differ in number; the shorter list ends the loop, and labels beyond it
  // keep their text.
  for (std::size_t i = 0; i < ListArrray.size() && i < data.prize.size(); ++i)
    if (ListArrray[i]) ListArrray[i]->text = std::to_string(data.prize[i]);
}

void AdSpinner::Say(const std::string& text) {
  if (Status) Status->text = text;
}

void AdSpinner::OnStart() {
  // Shows the scene's own prizes until the server's arrive. The parameter is taken by value, so
  // passing data.prize back into itself is a plain copy.
  SetPrizes(data.prize);
  StartRoutine(FetchInfo());
}

std::string AdSpinner::Countdown(std::int64_t ms) {
  if (ms < 0) ms = 0;
  // Rounds up, so 00:00:00 appears only when nothing is left: 1 ms shows 00:00:01 and 61001 ms
  // shows 00:01:02. Hours are not wrapped into days.
  const std::int64_t seconds = (ms + 999) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

void AdSpinner::RefreshInfo() { StartRoutine(FetchInfo()); }

std::string AdSpinner::WaitText(std::int64_t ms) const {
  // After a refused press it says why first; otherwise only when the free spin comes.
  return (refused_ ? "No spin left: next free spin in " : "Next free spin in ") + Countdown(ms);
}

void AdSpinner::OnUpdate() {
  if (nextFreeAt_ < 0) return;
  const double left = nextFreeAt_ - engine().time().time;
  if (left <= 0) {
    // The free spin is back: ask the server, which says so.
    nextFreeAt_ = -1;
    // The deadline was cleared first, so the request goes out once and not on each frame.
    StartRoutine(FetchInfo());
    return;
  }
  Say(WaitText(static_cast<std::int64_t>(left * 1000)));
}

Routine AdSpinner::FetchInfo() {
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  if (!channel) co_return;
  Task<nlohmann::json> info = channel->Call(wire::ads::kWheelInfoOp, nlohmann::json::object());
  co_await Done(info);
  if (info.IsFaulted()) {
    Say("The wheel cannot reach the server: " + info.error().message);
    co_return;
  }
  std::vector<std::int32_t> prizes;
  for (const auto& p : info.Result().value(wire::ads::kPrizes, nlohmann::json::array()))
    if (p.is_number_integer()) prizes.push_back(p.get<std::int32_t>());
  // An answer without usable prizes keeps those already on the wheel.
  if (!prizes.empty()) SetPrizes(std::move(prizes));
  const nlohmann::json& r = info.Result();
  const std::int64_t left = r.value(wire::ads::kSpinsLeft, std::int64_t{0});
  if (left > 0) {
    nextFreeAt_ = -1;
    refused_ = false;
    Say("Spins left: " + std::to_string(left));
    co_return;
  }
  // The wait is the server's (its two times), counted down here on the engine's clock.
  const std::int64_t wait = std::max<std::int64_t>(0, r.value(wire::ads::kNextFreeMs, std::int64_t{0}) - r.value(wire::ads::kNow, std::int64_t{0}));
  // Kept as a point on the engine's clock, in seconds: a next free time of 95000 ms with the
  // server at 35000 ms ends 60 seconds from now.
  nextFreeAt_ = engine().time().time + static_cast<double>(wait) / 1000.0;
  Say(WaitText(wait));
}

void AdSpinner::Spin() {
  // One spin at a time: a press while the wheel turns or the server decides is ignored.
  if (spinning_) return;
  // Set before the event, so a listener that calls Spin again is ignored.
  spinning_ = true;
  if (SpinButton) SpinButton->interactable = false;
  OnSpinStart.Raise();
  StartRoutine(AskSpin());
}

Routine AdSpinner::AskSpin() {
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  // Without a channel the task is already failed, so the missing connection takes the same path as
  // a server error and releases the button.
  Task<nlohmann::json> spin =
      channel ? channel->CallOnce(wire::ads::kSpinOp, nlohmann::json::object())
              : Task<nlohmann::json>::FromError(Error(1003, "no connection to the server"));
  co_await Done(spin);
  if (spin.IsFaulted()) {
    // Refused (no spin left) or unreachable: the wheel stays where it is. With none
    // left the status counts down to the free one; anything else says what went wrong.
    spinning_ = false;
    if (SpinButton) SpinButton->interactable = true;
    OnSpinRefused.Raise();
    if (spin.error().code == 422) {
      // Set before FetchInfo runs, because WaitText chooses its wording by it. It stays set until
      // the server reports a spin left.
      refused_ = true;
      StartRoutine(FetchInfo());
    } else {
      Say(spin.error().message);
    }
    co_return;
  }
  const nlohmann::json& r = spin.Result();
  int sector = r.value(wire::ads::kSector, 0);
  int turns = r.value(wire::ads::kTurns, 1);
  std::int32_t prize = r.value(wire::ads::kPrize, 0);
  // At least 1, since TargetAngle divides by it.
  int sectors = data.prize.empty() ? 1 : static_cast<int>(data.prize.size());
  // Waiting for the animation keeps spinning_ set, and the button off, until the wheel has
  // stopped.
  co_await Run(OtherSpinTheWheel(turns, TargetAngle(turns, sector, sectors), prize));
  StartRoutine(FetchInfo());
  spinning_ = false;
  if (SpinButton) SpinButton->interactable = true;
}

// Turns the wheel from its present angle to the absolute target in one second per full turn, so 4
// turns take 4 seconds. Without curves the speed is constant; with 0 turns it jumps straight to
// the target.
Routine AdSpinner::OtherSpinTheWheel(int turns, float target, std::int32_t prize) {
  float start = transform().localRotation();
  int c = data.animationCurves.empty() ? 0 : engine().random().Range(0, static_cast<int>(data.animationCurves.size()));
  Log::Debug("Animation Curve No. : " + std::to_string(c));
  double elapsed = 0;
  const double length = turns;
  while (elapsed < length) {
    float f = data.animationCurves.empty() ? static_cast<float>(elapsed / length)
                                           : data.animationCurves[c].Evaluate(static_cast<float>(elapsed / length));
    transform().SetLocalRotation(start + (target - start) * f);
    co_await NextFrame();
    elapsed += engine().time().deltaTime;
  }
  // The last frame drawn falls short of the full time, so the exact angle is set here to rest on
  // the sector.
  transform().SetLocalRotation(target);
  if (data.Coin) data.Coin->text = "Coin:" + std::to_string(prize);
  // Started without waiting, so reading the balance does not delay the stop event.
  StartRoutine(GiveCoin(prize));
  OnSpinStop.Raise();
}

Routine AdSpinner::GiveCoin(std::int32_t prize) {
  // The server booked the prize with the spin; the display takes the stored balance.
  Log::Info("Reward wheel paid " + std::to_string(prize));
  CloudDatabase* database = engine().Get<GameServices>().database;
  // With no database, no stored player id or a failed read, the displayed balance stays as it was.
  if (!database) co_return;
  std::string id = engine().Get<SaveStore>().GetString(save_keys::kPlayerId);
  if (id.empty()) co_return;
  Task<DataSnapshot> read = database->RootReference().Child(wire::players::kUsers).Child(id).Child(wire::players::kCoinData).GetValue();
  co_await Done(read);
  if (read.IsCompletedSuccessfully()) MainMenuManager::CoinDataChanged(engine(), read.Result());
}

}  // namespace khela
