/*
 * Sets the game identifier, asks the ad service to start and, once it is ready, has both ad units
 * load. A reported failure schedules InitializeAds again, so the attempts go on until one succeeds
 * or this component is gone. Progress goes to the _Log label where one is set.
 */
#include "ads/ads_initializer.h"

#include "ads/ad_units.h"
#include "ads/interstitial.h"
#include "ads/rewarded_ads.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/ad_service.h"
#include "platform/services/game_services.h"
#include "platform/ui/text.h"

namespace khela {

AdService* AdsOf(Engine& engine) { return engine.Get<GameServices>().ads; }

void AdsInitializer::OnCreate() { InitializeAds(); }

void AdsInitializer::Log(const std::string& text) {
  if (_Log) _Log->text = text;
}

void AdsInitializer::InitializeAds() {
  _gameId = _androidGameId;
  AdService* ads = AdsOf(engine());
  ++attempts_;
  // No retry here, unlike after a reported failure; attempts_ has counted the call all the same.
  if (!ads) {
    Log("Ad service failed: NO_SERVICE - no ad service in this build");
    return;
  }
  // The answer can arrive after this object is gone, so the callbacks test the Ref before using
  // it.
  Ref<AdsInitializer> self(this);
  ads->Initialize(_gameId, testMode, _enablePerPlacementMode,
                  {[self] {
                     if (!self) return;
                     self->Log("Ad service ready");
                     if (self->rewardedAds) self->rewardedAds->LoadAd();
                     // The unit kept across scenes (this scene's copy may have removed itself).
                     Interstitial* interstitial = Interstitial::Instance(self->engine());
                     if (!interstitial) interstitial = self->interstitialAds;
                     if (interstitial) interstitial->LoadAd();
                   },
                   [self](AdInitError error, const std::string& message) {
                     if (!self) return;
                     self->Log(std::string("Ad service failed: ") + ToString(error) + " - " + message);
                     // Qualified because the member Log hides the logger class.
                     khela::Log::Warning(std::string("Ad service failed: ") + ToString(error) + " - " + message);
                     self->Invoke(kRetryDelay, [self] {
                       if (self) self->InitializeAds();
                     });
                   }});
}

}  // namespace khela
