#pragma once
// BannerAd: the strip shown in the match scene. Kept across scenes; the first instance
// stays and a later one removes its object. The key A loads it (a keyboard shortcut).
#include <string>

#include "platform/engine/component.h"
#include "platform/services/ad_service.h"
#include "platform/services/wire/ads.h"

namespace khela {

class BannerAd : public Component {
 public:
  static BannerAd* Instance(Engine& engine);

  BannerPosition _bannerPosition = BannerPosition::BottomCenter;
  std::string _androidAdUnitId = wire::ads::kBannerUnit;

  void LoadBanner();
  void ShowBannerAd();
  void HideBannerAd();

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool duplicate_ = false;
};

}  // namespace khela
