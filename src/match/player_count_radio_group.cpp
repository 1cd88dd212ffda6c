/*
 * Hooks up whichever toggles are set when OnStart runs and forwards each change as 2 or 4, so they
 * must be assigned before then.
 */
#include "match/player_count_radio_group.h"

#include "platform/ui/toggle.h"

namespace khela {

void PlayerCountRadioGroup::OnStart() {
  if (twoPlayerToggle) twoPlayerToggle->onValueChanged.Add([this](bool) { CallPlayerCountSelected(2); });
  if (fourPlayerToggle) fourPlayerToggle->onValueChanged.Add([this](bool) { CallPlayerCountSelected(4); });
}

void PlayerCountRadioGroup::CallPlayerCountSelected(int count) {
  if (onPlayerCountSelected.HasListeners()) onPlayerCountSelected.Raise(count);
}

}  // namespace khela
