#pragma once
// Switches for the CanvasGroup on the same object: on is alpha 1, interactive and
// stopping the pointer; off is alpha 0, not interactive, letting the pointer through.
// CanvasGroupSetUp is the switch alone. ActiveAmination also shows its placeholder
// (rEFRASS) exactly while its container (Contaner) has no children, checked every frame:
// a list that says "nothing here" until something arrives.
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class GameObject;

// Sets the CanvasGroup on `object` (adding one when there is none) on or off.
void SwitchCanvasGroup(GameObject& object, bool on);

class CanvasGroupSetUp : public Component {
 public:
  void SetActive(bool i) { SwitchCanvasGroup(gameObject(), i); }
};

class ActiveAmination : public Component {
 public:
  Ref<GameObject> Contaner;  // its children are watched
  Ref<GameObject> rEFRASS;

  void SetActive(bool Active) { SwitchCanvasGroup(gameObject(), Active); }

 protected:
  void OnUpdate() override;
};

}  // namespace khela
