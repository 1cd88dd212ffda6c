#pragma once
// Interstitial: the full-screen ad shown whenever the main menu is entered. Kept across
// scenes; the first instance stays and a later one removes its object.
#include <string>

#include "platform/engine/component.h"
#include "platform/services/wire/ads.h"

namespace khela {

class Interstitial : public Component {
 public:
  static Interstitial* Instance(Engine& engine);

  std::string _androidAdUnitId = wire::ads::kInterstitialAndroidUnit;
  std::string _iOsAdUnitId = wire::ads::kInterstitialIosUnit;
  std::string _adUnitId;
  // Which unit applies: the phone build sets it on an iPhone.
  bool runningOnIPhone = false;

  void LoadAd();
  void ShowAd();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool duplicate_ = false;
};

}  // namespace khela
