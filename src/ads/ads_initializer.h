#pragma once
// AdsInitializer: starts the ad service with the game identifier when its object is
// created, then loads the rewarded and interstitial units. A failed start is tried
// again after a second (the service answers a refused call on the next frame, so an
// immediate retry would only fill the log).
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class Interstitial;
class RewardedAds;
class Text;

class AdsInitializer : public Component {
 public:
  static constexpr double kRetryDelay = 1.0;

  // The menu's rewarded unit and the kept interstitial: objects of other lifetimes.
  Ref<RewardedAds> rewardedAds;
  Ref<Interstitial> interstitialAds;
  std::string _androidGameId = "5012345";
  std::string _gameId;
  bool _enablePerPlacementMode = true;
  // Test mode: set by the scene data (on for test and headless runs).
  bool testMode = false;
  Ref<Text> _Log;

  void InitializeAds();
  void Log(const std::string& text);
  int attempts() const { return attempts_; }

 protected:
  void OnCreate() override;

 private:
  int attempts_ = 0;
};

}  // namespace khela
