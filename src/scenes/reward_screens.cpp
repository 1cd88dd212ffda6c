/*
 * Builds the two wheel panels, both hidden, and switches between them. Opening one hides the other
 * first, and Close hides both; until the builder has stored the panels, these calls do nothing.
 * Each wheel component is handed pointers to widgets made here, and its spin or turn button calls
 * back into it.
 */
#include "scenes/reward_screens.h"

#include <string>

#include "ads/ad_spinner.h"
#include "ads/fortune_wheel_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"
#include "scenes/wheel_face.h"

namespace khela {

using namespace ui_kit;

void RewardScreens::OpenRewardWheel() {
  if (fortuneWheel) fortuneWheel->SetActive(false);
  if (rewardWheel) rewardWheel->SetActive(true);
}

void RewardScreens::OpenFortuneWheel() {
  if (rewardWheel) rewardWheel->SetActive(false);
  if (fortuneWheel) fortuneWheel->SetActive(true);
}

void RewardScreens::Close() {
  if (rewardWheel) rewardWheel->SetActive(false);
  if (fortuneWheel) fortuneWheel->SetActive(false);
}

namespace {

}  // namespace

RewardScreens& BuildRewardScreens(Engine& engine, GameObject& canvasObject) {
  RewardScreens& screens = engine.CreateObject("RewardScreens").AddComponent<RewardScreens>();

  // The reward wheel: one free spin a day and one per watched ad, paid by the server.
  GameObject& reward = Panel(engine, canvasObject, "RewardWheelPanel", kBackground);
  Label(engine, reward, "RewardWheelTitle", "Reward wheel", 72, {0, -200}, {1000, 110}, Color::White()).bold = true;
  std::vector<Text*> rewardLabels;
  WheelFace& rewardFace = PrizeWheel(engine, reward, "RewardWheel", 8, rewardLabels);
  Text& coin = Label(engine, reward, "Coin", "", 64, {0, -1260}, {900, 100}, Color::White());
  coin.bold = true;
  Text& status = Label(engine, reward, "WheelStatus", "", 40, {0, -1360}, {1000, 120}, Color::White());
  reward.SetActive(false);
  GameObject& faceObject = rewardFace.gameObject();
  // Inactive while the spinner is added and filled in, so it does not go live before its labels,
  // curve and prizes are set. Its own flag goes back on below, but the panel around it stays
  // hidden.
  faceObject.SetActive(false);
  AdSpinner& spinner = faceObject.AddComponent<AdSpinner>();
  spinner.data.Coin = &coin;
  spinner.data.animationCurves = {AnimationCurve::EaseInOut(0, 0, 1, 1)};
  // One entry for each of the eight sectors PrizeWheel was asked for.
  spinner.data.prize = {0, 0, 0, 0, 0, 0, 0, 0};  // until the server's list arrives
  spinner.ListArrray = rewardLabels;
  spinner.Status = &status;
  faceObject.SetActive(true);
  spinner.SpinButton = &ButtonWith(engine, reward, "Spin", "Spin", {0, -1500}, [&spinner] { spinner.Spin(); });
  ButtonWith(engine, reward, "CloseRewardWheel", "Close", {0, -1640}, [&screens] { screens.Close(); });
  screens.rewardWheel = &reward;
  screens.spinner = &spinner;

  // The fortune wheel: its own counter, nothing to do with the wallet.
  GameObject& fortune = Panel(engine, canvasObject, "FortuneWheelPanel", kBackground);
  Label(engine, fortune, "FortuneWheelTitle", "Fortune wheel", 72, {0, -200}, {1000, 110}, Color::White()).bold = true;
  std::vector<Text*> fortuneLabels;
  WheelFace& fortuneFace = PrizeWheel(engine, fortune, "FortuneCircle", 12, fortuneLabels);
  for (int i = 0; i < 12; ++i) {
    // Sectors are 30 degrees wide (360 / 12). Label 0 gets key 0, label 1 gets -(360 - 30) = -330,
    // label 2 gets -300 and label 11 gets -30. Taking the text from AwardForRestAngle keeps the
    // face in step with that function's awards.
    int key = i == 0 ? 0 : -(360 - 30 * i);  // the rest key of the sector label i sits on
    fortuneLabels[i]->text = std::to_string(FortuneWheelManager::AwardForRestAngle(key));
    fortuneLabels[i]->fontSize = 36;
  }
  Text& current = Label(engine, fortune, "CurrentCoinsText", "", 64, {0, -1260}, {900, 100}, Color::White());
  current.bold = true;
  Text& delta = Label(engine, fortune, "CoinsDeltaText", "", 48, {0, -1350}, {900, 80}, Color::RGB8(0xff, 0xd0, 0x80));
  Button& turn = ButtonWith(engine, fortune, "TurnButton", "Turn (300)", {0, -1500}, [] {});
  fortune.SetActive(false);
  GameObject& manager = engine.CreateObject("FortuneWheelManager", fortune);
  // Held inactive for the same reason as the spinner's face: the button, the circle and both texts
  // are in place before the manager goes live.
  manager.SetActive(false);
  FortuneWheelManager& wheel = manager.AddComponent<FortuneWheelManager>();
  wheel.TurnButton = &turn;
  wheel.Circle = &fortuneFace.transform();
  wheel.CoinsDeltaText = &delta;
  wheel.CurrentCoinsText = &current;
  manager.SetActive(true);
  // The button was made with an empty handler because the manager needs its pointer first; the
  // real handler is added once the wheel exists.
  turn.onClick.Add([&wheel] { wheel.TurnWheel(); });
  ButtonWith(engine, fortune, "CloseFortuneWheel", "Close", {0, -1640}, [&screens] { screens.Close(); });
  screens.fortuneWheel = &fortune;
  return screens;
}

}  // namespace khela
