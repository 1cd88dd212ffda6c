#pragma once
// The code panel's resend button: a fresh code can be asked for only after a short wait,
// and the button counts it down ("Resend in 30 s" .. "Resend") on the engine's clock.
// The wait starts when the panel opens and again after every resend.
#include "platform/engine/component.h"

namespace khela {

class Button;
class Text;

class ResendCountdown : public Component {
 public:
  static constexpr double kWaitSeconds = 30;
  static constexpr const char* kReady = "Resend";

  Button* button = nullptr;
  Text* caption = nullptr;

  void Restart();
  // Whole seconds still to wait (0: the button takes presses).
  int secondsLeft() const;

 protected:
  void OnEnable() override { Restart(); }
  void OnUpdate() override;

 private:
  double startedAt_ = 0;
};

}  // namespace khela
