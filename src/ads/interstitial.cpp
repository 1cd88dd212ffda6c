/*
 * Registers one interstitial per engine, picks its unit identifier at creation and forwards load
 * and show requests under that identifier, doing nothing more than logging when there is no ad
 * service.
 */
#include "ads/interstitial.h"

#include "ads/ad_units.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instance_slot.h"
#include "platform/log/log.h"
#include "platform/services/ad_service.h"

namespace khela {

Interstitial* Interstitial::Instance(Engine& engine) { return engine.Get<InstanceSlot<Interstitial>>().instance.get(); }

void Interstitial::OnCreate() {
  gameObject().KeepAcrossScenes();
  Ref<Interstitial>& slot = engine().Get<InstanceSlot<Interstitial>>().instance;
  if (slot && slot.get() != this) {
    duplicate_ = true;
    engine().Destroy(gameObject());
    return;
  }
  slot = this;
  // Chosen once, so runningOnIPhone has to be set before OnCreate runs; a later change has no
  // effect on LoadAd or ShowAd.
  _adUnitId = runningOnIPhone ? _iOsAdUnitId : _androidAdUnitId;
}

void Interstitial::OnDestroy() {
  Ref<Interstitial>& slot = engine().Get<InstanceSlot<Interstitial>>().instance;
  if (!duplicate_ && slot.get() == this) slot = nullptr;
}

void Interstitial::LoadAd() {
  Log::Debug("Loading Ad: " + _adUnitId);
  if (AdService* ads = AdsOf(engine())) ads->Load(_adUnitId);
}

void Interstitial::ShowAd() {
  Log::Debug("Showing Ad: " + _adUnitId);
  if (AdService* ads = AdsOf(engine())) ads->Show(_adUnitId);
}

}  // namespace khela
