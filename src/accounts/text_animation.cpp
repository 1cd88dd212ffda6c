/*
 * Animates a progress label with a repeating timer that keeps no step counter: the label's current
 * text decides the next one.
 */
#include "accounts/text_animation.h"

#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace khela {

std::string TextAnimation::NextText(const std::string& current, const std::string& base) {
  if (current.empty() || current == base + "...") return base;
  if (current == base) return base + ".";
  if (current == base + ".") return base + "..";
  if (current == base + "..") return base + "...";
  return current;
}

void TextAnimation::StartCycle(std::string base, bool logCalling) {
  // Without this, the timers of two cycles would run on the same label.
  CancelInvokes();
  // The base text is captured by value because the timer outlives this call.
  InvokeRepeating(0.1, 0.5, [this, base, logCalling] {
    if (logCalling) Log::Debug("calling");
    if (TextToDisplay) TextToDisplay->text = NextText(TextToDisplay->text, base);
  });
}

void TextAnimation::verify_otp() { StartCycle("verifying otp", true); }
void TextAnimation::UpdateUserName() { StartCycle("Updating Player Name", false); }
void TextAnimation::LoadingMenuScene() { StartCycle("Loading Menu", false); }
void TextAnimation::GettingCoinData() { StartCycle("Getting Coin Data", false); }

}  // namespace khela
