#pragma once
// CanvasGroup: alpha and pointer rules for an object and all its descendants.
//   alpha           multiplies the alpha of everything painted below it
//   interactable    false: no selectable below it reacts (they still stop the pointer)
//   blocksRaycasts  false: nothing below it stops the pointer, which passes through to
//                   whatever lies underneath
// Nested groups combine (alphas multiply, flags must all allow), up to a group with
// ignoreParentGroups. A disabled CanvasGroup component has no effect.
#include "platform/engine/component.h"

namespace khela {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  struct Effect {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  // The combined effect of the groups on an object and its ancestors.
  static Effect On(const GameObject& object);
};

}  // namespace khela
