/*
 * Gathers the set once, on start, and afterwards switches it as a whole.
 */
#include "shell/toggle_synce.h"

#include "platform/engine/game_object.h"
#include "platform/ui/toggle.h"

namespace khela {

void ToggleSynce::OnStart() {
  if (!toggle.empty()) return;
  for (Toggle* t : gameObject().GetComponentsInChildren<Toggle>(true)) toggle.emplace_back(t);
}

void ToggleSynce::Change(Toggle* OnT) {
  for (const Ref<Toggle>& t : toggle)
    if (t) t->SetEnabled(false);
  // Must follow the loop, which also disables OnT when it belongs to the set; a null OnT leaves
  // the set off.
  if (OnT) OnT->SetEnabled(true);
}

}  // namespace khela
