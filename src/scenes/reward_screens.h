#pragma once
// The main menu's reward screens: the reward wheel (AdSpinner, paid by the server) and
// the fortune wheel (its own counter). The shell's Down bar opens them through
// RewardScreens, which the menu scene carries.
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class AdSpinner;
class FortuneWheelManager;
class GameObject;

class RewardScreens : public Component {
 public:
  Ref<GameObject> rewardWheel;
  Ref<GameObject> fortuneWheel;
  AdSpinner* spinner = nullptr;
  void OpenRewardWheel();
  void OpenFortuneWheel();
  void Close();
};

// Builds both screens (hidden) under the menu's canvas object.
RewardScreens& BuildRewardScreens(Engine& engine, GameObject& canvasObject);

}  // namespace khela
