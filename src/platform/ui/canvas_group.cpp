/*
 * Folds the enabled groups from an object up to the root into one effect.
 */
#include "platform/ui/canvas_group.h"

#include "platform/engine/game_object.h"

namespace khela {

CanvasGroup::Effect CanvasGroup::On(const GameObject& object) {
  Effect e;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      e.alpha *= g->alpha;
      e.interactable = e.interactable && g->interactable;
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Checked after all groups on this object are counted, so the one ignoring its parents still
    // contributes.
    if (stop) break;
  }
  return e;
}

}  // namespace khela
