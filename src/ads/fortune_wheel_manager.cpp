/*
 * Turns the wheel over several frames and keeps its coin counter in step. TurnWheel takes the cost
 * and fixes the final angle; OnUpdate then eases the rotation and, when time is up, derives the
 * award from the rest angle. Two short routines hide the change label and count the displayed
 * coins towards the real amount. Both finish well within the 4 seconds of a turn, so the award
 * starts from a settled counter.
 */
#include "ads/fortune_wheel_manager.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/text.h"

namespace khela {

namespace {
constexpr float kTurnSeconds = 4;
}

// Keys are zero or negative because the final angle is negative and fmod keeps that sign. A drawn
// 90 gives -1890, which leaves -90 and pays 700; a drawn 360 gives -2160, which leaves 0 and pays
// 1000.
int FortuneWheelManager::AwardForRestAngle(int key) {
  switch (key) {
    case -30: return 100;
    case -60: return 300;
    case -90: return 700;
    case -120: return 100;
    case -150: return 200;
    case -180: return 900;
    case -210: return 100;
    case -240: return 300;
    case -270: return 500;
    case -300: return 100;
    case -330: return 200;
    case 0: return 1000;
    default: return 0;
  }
}

void FortuneWheelManager::OnCreate() {
  PreviousCoinsAmount = CurrentCoinsAmount;
  if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(CurrentCoinsAmount);
}

void FortuneWheelManager::Show(const std::string& delta) {
  if (!CoinsDeltaText) return;
  CoinsDeltaText->text = delta;
  CoinsDeltaText->gameObject().SetActive(true);
}

void FortuneWheelManager::TurnWheel() {
  if (CurrentCoinsAmount < TurnCost) return;
  _currentLerpRotationTime = 0;
  int k = engine().random().Range(0, static_cast<int>(_sectorsAngles.size()));
  _finalAngle = -(_sectorsAngles[k] + 1800);  // five full turns clockwise, then the sector
  _isStarted = true;
  // The old amount is kept as the start of the count: from 1000 with a cost of 300, the display
  // runs down to 700.
  PreviousCoinsAmount = CurrentCoinsAmount;
  CurrentCoinsAmount -= TurnCost;
  Show("-" + std::to_string(TurnCost));
  StartRoutine(HideCoinsDelta());
  StartRoutine(UpdateCoinsAmount());
}

void FortuneWheelManager::RewardCoins(int award) {
  CurrentCoinsAmount += award;
  Show("+" + std::to_string(award));
  StartRoutine(UpdateCoinsAmount());
}

void FortuneWheelManager::OnUpdate() {
  if (TurnButton) {
    bool off = _isStarted || CurrentCoinsAmount < TurnCost;
    TurnButton->interactable = !off;
    if (auto* image = TurnButton->gameObject().GetComponent<ImageWidget>()) image->color = Color(1, 1, 1, off ? 0.5f : 1);
  }
  if (!_isStarted) return;
  _currentLerpRotationTime += static_cast<float>(engine().time().deltaTime);
  // Clamping the time makes the last eased step exactly 1, so the wheel rests on _finalAngle.
  // _startAngle is reduced to within one turn, ready for the next spin.
  if (_currentLerpRotationTime > kTurnSeconds) {
    _currentLerpRotationTime = kTurnSeconds;
    _isStarted = false;
    _startAngle = std::fmod(_finalAngle, 360.0f);
    RewardCoins(AwardForRestAngle(static_cast<int>(_startAngle)));
    StartRoutine(HideCoinsDelta());
  }
  float t = _currentLerpRotationTime / kTurnSeconds;
  // Eases in and out with zero speed at both ends: a quarter of the time covers about 0.10 of the
  // way, half the time covers 0.5.
  t = t * t * t * (t * (6 * t - 15) + 10);
  if (Circle) Circle->SetLocalRotation(_startAngle + (_finalAngle - _startAngle) * t);
}

Routine FortuneWheelManager::HideCoinsDelta() {
  co_await Seconds(1.0);
  if (CoinsDeltaText) CoinsDeltaText->gameObject().SetActive(false);
}

Routine FortuneWheelManager::UpdateCoinsAmount() {
  const double length = 0.5;
  double elapsed = 0;
  while (elapsed < length) {
    co_await EndOfFrame();
    elapsed += engine().time().deltaTime;
    // Held at 1 so that a long frame cannot carry the display past the real amount.
    double f = elapsed / length < 1 ? elapsed / length : 1;
    int shown = static_cast<int>(std::floor(PreviousCoinsAmount + (CurrentCoinsAmount - PreviousCoinsAmount) * f));
    if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(shown);
  }
  PreviousCoinsAmount = CurrentCoinsAmount;
  if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(CurrentCoinsAmount);
}

}  // namespace khela
