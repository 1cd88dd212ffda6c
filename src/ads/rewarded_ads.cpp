/*
 * Runs the rewarded ad as a cycle: LoadAd fetches it, OnAdLoaded hooks and enables the button, a
 * press calls ShowAd, and a completed view leads through OnShowComplete to gotreward, which
 * presents the amount and loads the next ad. A failed load comes back to LoadAd after a second.
 * The service callbacks hold a Ref to this component and do nothing once it is gone.
 */
#include "ads/rewarded_ads.h"

#include "accounts/main_menu_manager.h"
#include "ads/ad_units.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instance_slot.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "wallet/free_coin_animation.h"

namespace khela {

RewardedAds* RewardedAds::Instance(Engine& engine) { return engine.Get<InstanceSlot<RewardedAds>>().instance.get(); }

void RewardedAds::OnCreate() {
  _adUnitId = _androidAdUnitId;
  Ref<RewardedAds>& slot = engine().Get<InstanceSlot<RewardedAds>>().instance;
  if (slot && slot.get() != this) {
    duplicate_ = true;
    engine().Destroy(gameObject());
    return;
  }
  slot = this;
  // Nothing is loaded yet, so a press would have no ad to show; OnAdLoaded enables it.
  if (_showAdButton) _showAdButton->interactable = false;
}

void RewardedAds::OnDestroy() {
  // If the button went first, the Ref is empty and there is no handler left to remove.
  if (hookedButton_) hookedButton_->onClick.Remove(clickHandle_);
  Ref<RewardedAds>& slot = engine().Get<InstanceSlot<RewardedAds>>().instance;
  if (!duplicate_ && slot.get() == this) slot = nullptr;
}

void RewardedAds::Log(const std::string& text) {
  if (_Log) _Log->text = text;
}

void RewardedAds::LoadAd() {
  AdService* ads = AdsOf(engine());
  if (ads && ads->IsReady(_adUnitId)) {
    // Loaded while an earlier menu was up: this menu's unit still takes the button's
    // press, or the button would be enabled and do nothing.
    OnAdLoaded(_adUnitId);
    return;
  }
  Log("Loading Ad: " + _adUnitId);
  if (!ads) {
    OnAdFailedToLoad(_adUnitId, AdLoadError::InitializeFailed, "no ad service in this build");
    return;
  }
  Ref<RewardedAds> self(this);
  ads->Load(_adUnitId, {[self](const std::string& unit) {
                          if (self) self->OnAdLoaded(unit);
                        },
                        [self](const std::string& unit, AdLoadError e, const std::string& m) {
                          if (self) self->OnAdFailedToLoad(unit, e, m);
                        }});
}

void RewardedAds::OnAdLoaded(const std::string& adUnitId) {
  Log("Ad Loaded: " + adUnitId);
  if (adUnitId != _adUnitId || !_showAdButton) return;
  // Every load in the cycle passes through here. Hooking once keeps a single press from calling
  // ShowAd several times.
  if (!hookedButton_) {
    Ref<RewardedAds> self(this);
    clickHandle_ = _showAdButton->onClick.Add([self] {
      if (self) self->ShowAd();
    });
    hookedButton_ = _showAdButton;
  }
  // A held-back ad is not dropped: the routine looks at Wating once a frame and enables the button
  // when Wait has cleared it.
  if (Wating) StartRoutine(waitFORQaitn());
  else _showAdButton->interactable = true;
}

Routine RewardedAds::waitFORQaitn() {
  while (Wating) co_await NextFrame();
  // Tested again because frames may have passed since OnAdLoaded checked the button.
  if (_showAdButton) _showAdButton->interactable = true;
}

void RewardedAds::ShowAd() {
  // Disabled before the service is asked, so a second press cannot request another show of the
  // same ad.
  if (_showAdButton) _showAdButton->interactable = false;
  AdService* ads = AdsOf(engine());
  if (!ads) return;
  Ref<RewardedAds> self(this);
  AdShowCallbacks callbacks;
  callbacks.failed = [self](const std::string& unit, AdShowError e, const std::string& m) {
    if (self) self->OnShowFailure(unit, e, m);
  };
  callbacks.complete = [self](const std::string& unit, AdShowCompletion state) {
    if (self) self->OnShowComplete(unit, state);
  };
  ads->Show(_adUnitId, callbacks);
}

void RewardedAds::OnShowComplete(const std::string& adUnitId, AdShowCompletion state) {
  // Only a finished view of this very unit goes on to the reward; any other completion state ends
  // here.
  if (adUnitId != _adUnitId || state != AdShowCompletion::Completed) return;
  Invoke(2.0, [this] { gotreward(); });
  khela::Log::Debug("GOT SPIKED ADS");
}

void RewardedAds::gotreward() {
  AdService* ads = AdsOf(engine());
  // The amount the server drew and booked for this view; the pop-up shows exactly it.
  i = ads ? ads->LastReward(_adUnitId) : 0;
  if (Rotate) Rotate->StartRoutine(Rotate->GiveCoin(i));
  // Counted from here, so Wating is cleared about 2 + 10 = 12 seconds after the view completed.
  Invoke(10.0, [this] { Wait(); });
  if (CoinSpin && Container) {
    GameObject& popUp = CoinSpin(engine(), *Container);
    if (auto* anim = popUp.GetComponent<FreeCoinAnimation>(); anim && anim->Coin) anim->Coin->text = std::to_string(i);
  }
  if (!ads) return;
  Ref<RewardedAds> self(this);
  // Asks the service directly, without the IsReady shortcut and the label text of LoadAd; the
  // answers reach the same two handlers.
  ads->Load(_adUnitId, {[self](const std::string& unit) {
                          if (self) self->OnAdLoaded(unit);
                        },
                        [self](const std::string& unit, AdLoadError e, const std::string& m) {
                          if (self) self->OnAdFailedToLoad(unit, e, m);
                        }});
}

void RewardedAds::Wait() {
  khela::Log::Debug("Wait is true");
  Wating = false;
}

void RewardedAds::OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error, const std::string& message) {
  // Tried again after a second, not at once: a refused load is answered on the next
  // frame, so an immediate retry would run every frame while the server is away.
  Ref<RewardedAds> self(this);
  // There is no limit on the retries: LoadAd ends up here again on each failure, also when there
  // is no ad service.
  Invoke(1.0, [self] {
    if (self) self->LoadAd();
  });
  Log("Error loading Ad Unit " + adUnitId + ": " + ToString(error) + " - " + message);
}

void RewardedAds::OnShowFailure(const std::string& adUnitId, AdShowError error, const std::string& message) {
  Log("Error showing Ad Unit " + adUnitId + ": " + ToString(error) + " - " + message);
}

}  // namespace khela
