/*
 * Shows a panel and starts a timer to hide it; the panel's active state is the only record that a
 * message is up.
 */
#include "wallet/pop_up_message.h"

#include "platform/engine/game_object.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"

namespace khela {

bool PopUpMessage::showing() const { return panel && panel->activeSelf(); }

void PopUpMessage::PopUp(const std::string& text) {
  if (!panel || !message || showing()) return;
  message->text = text;
  // Resets the colour a caller may have given the previous message.
  message->color = theme::kInk;
  panel->SetActive(true);
  StartRoutine(HideLater());
}

void PopUpMessage::OnDisable() {
  if (panel) panel->SetActive(false);
}

Routine PopUpMessage::HideLater() {
  co_await Seconds(seconds);
  if (panel) panel->SetActive(false);
}

}  // namespace khela
