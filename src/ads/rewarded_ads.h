#pragma once
// RewardedAds: the main menu's rewarded unit behind its button. A show that the player
// watches to its end is paid by the ad service (the server draws 1 to 5 coins and books
// them); two seconds later gotreward shows that amount in a pop-up, lets the menu bring
// the balance in step and asks for the next ad. While Wating is set a freshly loaded ad
// is held back from the button; Wait clears it ten seconds after a reward.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/services/ad_service.h"
#include "platform/services/wire/ads.h"

namespace khela {

class Button;
class GameObject;
class MainMenuManager;
class Text;

class RewardedAds : public Component {
 public:
  static RewardedAds* Instance(Engine& engine);

  std::string _androidAdUnitId = wire::ads::kRewardedUnit;
  std::string _adUnitId;
  // The shell's "Free coins" button: the shell ends at sign-out, before this scene's
  // unit, so it is held by a Ref (as is everything else the unit is given).
  Ref<Button> _showAdButton;
  Ref<MainMenuManager> Rotate;
  // Makes one reward pop-up (an object with FreeCoinAnimation) under its parent.
  std::function<GameObject&(Engine&, GameObject& parent)> CoinSpin;
  Ref<GameObject> Container;
  bool Wating = false;
  std::int32_t i = 0;
  Ref<Text> _Log;

  void LoadAd();
  void ShowAd();
  void gotreward();
  void Wait();
  void Log(const std::string& text);

  // The unit's load and show callbacks.
  void OnAdLoaded(const std::string& adUnitId);
  void OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error, const std::string& message);
  void OnShowFailure(const std::string& adUnitId, AdShowError error, const std::string& message);
  void OnShowComplete(const std::string& adUnitId, AdShowCompletion state);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Routine waitFORQaitn();
  // This unit's own click handler on the button; only it is taken off again.
  Ref<Button> hookedButton_;
  Event<>::Handle clickHandle_ = 0;
  bool duplicate_ = false;
};

}  // namespace khela
