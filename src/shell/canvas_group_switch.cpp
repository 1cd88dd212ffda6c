/*
 * Shows or hides an object through its CanvasGroup, without changing the object's own active
 * state, and polls a container's child count to drive its placeholder.
 */
#include "shell/canvas_group_switch.h"

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/canvas_group.h"

namespace khela {

void SwitchCanvasGroup(GameObject& object, bool on) {
  CanvasGroup* group = object.GetComponent<CanvasGroup>();
  if (!group) group = &object.AddComponent<CanvasGroup>();
  group->alpha = on ? 1.0f : 0.0f;
  group->interactable = on;
  group->blocksRaycasts = on;
}

void ActiveAmination::OnUpdate() {
  if (Contaner && rEFRASS) rEFRASS->SetActive(Contaner->transform().childCount() == 0);
}

}  // namespace khela
