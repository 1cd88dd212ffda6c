/*
 * Small handlers that skip references which are unset; the animator is looked up at the first play
 * and kept for later ones.
 */
#include "shell/object_switches.h"

#include "platform/engine/game_object.h"
#include "platform/media/animator.h"

namespace khela {

void DisableObject::DisableOb() {
  if (Disable) Disable->SetActive(false);
}

void Enable::OnUpdate() {
  for (const Ref<GameObject>& object : List)
    if (object) object->SetActive(true);
}

void AnimationPlayer::PlayAnimation(const std::string& Name) {
  if (!animator) animator = gameObject().GetComponent<Animator>();
  if (animator) animator->Play(Name);
}

}  // namespace khela
