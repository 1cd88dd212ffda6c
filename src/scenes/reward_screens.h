#pragma once
// The main menu's reward screens: the reward wheel (AdSpinner, paid by the server) and
// the fortune wheel (its own counter). The shell's Down bar opens them through
// RewardScreens, which the menu scene carries.
#include "platform/engine/component.h"
#include "platform/engine/object.h"

#include <vector>

namespace khela {

class AdSpinner;
class CanvasGroup;
class FortuneWheelManager;
class GameObject;

class RewardScreens : public Component {
 public:
  Ref<GameObject> rewardWheel;
  Ref<GameObject> fortuneWheel;
  // The canvas both screens fill: while one is open the rest of it (the menu) is hidden
  // under it, painted not at all and out of the pointer's and the keys' way.
  Ref<GameObject> canvas;
  AdSpinner* spinner = nullptr;
  void OpenRewardWheel();
  void OpenFortuneWheel();
  void Close();
  bool covering() const { return !covered_.empty(); }

 private:
  void Cover();
  void Uncover();
  struct Covered {
    Ref<CanvasGroup> group;
    float alpha;
    bool interactable, blocksRaycasts, enabled;
  };
  std::vector<Covered> covered_;
};

// Builds both screens (hidden) under the menu's canvas object.
RewardScreens& BuildRewardScreens(Engine& engine, GameObject& canvasObject);

}  // namespace khela
