#pragma once
// One-line show, hide and play helpers that buttons and scenes call:
//   DisableObject.DisableOb() hides its object `Disable`;
//   Enable shows every object of `List`, every frame (whoever hid them);
//   AnimationPlayer.PlayAnimation(name) plays the state `name` on its animator (the one
//   on its object when none was given).
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class Animator;
class GameObject;

class DisableObject : public Component {
 public:
  Ref<GameObject> Disable;

  void DisableOb();
};

class Enable : public Component {
 public:
  std::vector<Ref<GameObject>> List;

 protected:
  void OnUpdate() override;
};

class AnimationPlayer : public Component {
 public:
  Ref<Animator> animator;

  void PlayAnimation(const std::string& Name);
};

}  // namespace khela
