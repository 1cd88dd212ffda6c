/*
 * Registers one banner per engine in an InstanceSlot and passes load, show and hide requests to
 * the ad service. LoadBanner shows a ready unit at once, and otherwise its load callback does.
 * Without an ad service these requests do nothing.
 */
#include "ads/banner_ad.h"

#include "ads/ad_units.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instance_slot.h"
#include "platform/engine/input.h"
#include "platform/log/log.h"

namespace khela {

BannerAd* BannerAd::Instance(Engine& engine) { return engine.Get<InstanceSlot<BannerAd>>().instance.get(); }

void BannerAd::OnStart() {
  gameObject().KeepAcrossScenes();
  Ref<BannerAd>& slot = engine().Get<InstanceSlot<BannerAd>>().instance;
  if (slot && slot.get() != this) {
    // Remembered so that OnDestroy of this copy leaves the registered banner in the slot.
    duplicate_ = true;
    engine().Destroy(gameObject());
    return;
  }
  slot = this;
}

void BannerAd::OnDestroy() {
  Ref<BannerAd>& slot = engine().Get<InstanceSlot<BannerAd>>().instance;
  if (!duplicate_ && slot.get() == this) slot = nullptr;
}

void BannerAd::LoadBanner() {
  AdService* ads = AdsOf(engine());
  if (!ads) return;
  if (ads->IsReady(_androidAdUnitId)) {
    ShowBannerAd();
    return;
  }
  // Set ahead of the load, because the callback goes straight to ShowBannerAd, which passes no
  // position.
  ads->SetBannerPosition(_bannerPosition);
  Ref<BannerAd> self(this);
  ads->LoadBanner(_androidAdUnitId, {[self] {
                                       if (self) self->ShowBannerAd();
                                     },
                                     [](const std::string& message) { Log::Info("Banner Error: " + message); }});
}

void BannerAd::ShowBannerAd() {
  if (AdService* ads = AdsOf(engine())) ads->ShowBanner(_androidAdUnitId, {[] {}, [] {}, [] {}});
}

void BannerAd::HideBannerAd() {
  if (AdService* ads = AdsOf(engine())) ads->HideBanner();
}

void BannerAd::OnUpdate() {
  if (engine().input().KeyPressed(Key::A)) LoadBanner();
}

}  // namespace khela
