#pragma once
// FortuneWheelManager: a fortune wheel of twelve sectors with a coin counter of its own.
// A turn costs TurnCost from the counter, takes 4 seconds of eased rotation to five full
// turns plus a drawn sector, and pays that sector's prize into the counter. It neither
// reads nor changes the wallet balance and stores nothing.
#include <array>
#include <string>

#include "platform/engine/component.h"

namespace khela {

class Button;
class ImageWidget;
class Text;
class Transform;

class FortuneWheelManager : public Component {
 public:
  int TurnCost = 300;
  int CurrentCoinsAmount = 1000;
  int PreviousCoinsAmount = 0;
  Button* TurnButton = nullptr;
  Transform* Circle = nullptr;
  Text* CoinsDeltaText = nullptr;
  Text* CurrentCoinsText = nullptr;

  void TurnWheel();
  void RewardCoins(int award);
  // The award for a rest angle key (the integer part of the angle), 0 for no sector.
  static int AwardForRestAngle(int key);

  bool isStarted() const { return _isStarted; }
  float finalAngle() const { return _finalAngle; }
  float startAngle() const { return _startAngle; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Routine HideCoinsDelta();
  Routine UpdateCoinsAmount();
  void Show(const std::string& delta);

  std::array<float, 12> _sectorsAngles{30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
  float _finalAngle = 0;
  float _startAngle = 0;
  float _currentLerpRotationTime = 0;
  bool _isStarted = false;
};

}  // namespace khela
