/*
 * Puts an Interstitial and a BannerAd component on two new engine objects and hands back no
 * reference to either.
 */
#include "scenes/ad_units_ui.h"

#include "ads/banner_ad.h"
#include "ads/interstitial.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace khela {

void BuildAdUnits(Engine& engine) {
  engine.CreateObject("Interstitial").AddComponent<Interstitial>();
  engine.CreateObject("BannerAd").AddComponent<BannerAd>();
}

}  // namespace khela
