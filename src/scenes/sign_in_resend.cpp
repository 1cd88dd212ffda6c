/*
 * Measures the wait from a stored start time and writes what is left to the button and its caption
 * on each update, so neither needs a timer of its own.
 */
#include "scenes/sign_in_resend.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace khela {

void ResendCountdown::Restart() { startedAt_ = engine().time().time; }

int ResendCountdown::secondsLeft() const {
  double left = kWaitSeconds - (engine().time().time - startedAt_);
  // Rounded up, so 0.2 s left still reads 1.
  return left > 0 ? static_cast<int>(std::ceil(left)) : 0;
}

void ResendCountdown::OnUpdate() {
  int left = secondsLeft();
  if (button) button->interactable = left == 0;
  if (caption) caption->text = left == 0 ? kReady : "Resend in " + std::to_string(left) + " s";
}

}  // namespace khela
