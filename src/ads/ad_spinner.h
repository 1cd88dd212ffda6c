#pragma once
// AdSpinner: the wallet's reward wheel. A spin asks the server, which draws the sector k
// and the whole turns T, books prize[k] and answers; the wheel then turns for T seconds
// along one of its curves to T x 360 + k x (360 div n) degrees and rests there exactly,
// the label reads "Coin:" and the prize, and the menu's balance follows the server. The
// prize list comes from the server too, so the sector labels are what a spin pays. A
// spin the server refuses (none left today) moves nothing; the status then counts down
// to the next free spin on the engine's clock.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/media/animation_curve.h"

namespace khela {

class Button;
class Text;

struct ADData {
  Text* Coin = nullptr;
  std::vector<AnimationCurve> animationCurves;
  std::vector<std::int32_t> prize;
};

class AdSpinner : public Component {
 public:
  ADData data;
  std::vector<Text*> ListArrray;
  Event<> OnSpinStart;
  Event<> OnSpinStop;
  Event<> OnSpinRefused;  // the server said no (or could not be asked): nothing turned
  // Where the wheel's state and refusals are told (when the next spin comes).
  Text* Status = nullptr;
  Button* SpinButton = nullptr;

  // Bound to the spin button: asks the server for one spin.
  void Spin();
  // The turn to the server's draw (k, T) and its end.
  Routine OtherSpinTheWheel(int turns, float target, std::int32_t prize);
  Routine GiveCoin(std::int32_t prize);
  // Target angle of sector k after T turns with n sectors.
  static float TargetAngle(int turns, int sector, int sectors);
  bool spinning() const { return spinning_; }
  // Fills the labels from a prize list (the server's).
  void SetPrizes(std::vector<std::int32_t> prizes);
  // Asks the server again how many spins are left (a watched ad may have earned one).
  void RefreshInfo();
  // "05:12:33" for a wait in milliseconds (rounded up to the second).
  static std::string Countdown(std::int64_t ms);
  bool countingDown() const { return nextFreeAt_ >= 0; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  Routine FetchInfo();
  Routine AskSpin();
  void Say(const std::string& text);
  std::string WaitText(std::int64_t ms) const;
  bool spinning_ = false;
  bool refused_ = false;  // the last press was refused for want of a spin
  double nextFreeAt_ = -1;  // engine time the free spin returns; negative: not waiting
};

}  // namespace khela
