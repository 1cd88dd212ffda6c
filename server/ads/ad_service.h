#pragma once
// The ad service on the server core: house ads that the client draws, the rewarded
// payout and the reward wheel. Every coin it pays is drawn here and booked through a
// wallet operation with its ledger row; the client only asks and animates.
//
//   ad.init     {gameId, testMode}       -> {gameId, testMode, units}
//   ad.load     {unit}                   -> {unit, kind, lengthMs, skipAfterMs, creative}
//   ad.start    {unit}  (rewarded units) -> {view, lengthMs}: the view's earliest end is
//                                           now + lengthMs on the server's clock
//   ad.complete {view, skipped?}         -> {paid (1..5, or 0 when skipped), balance, spinsLeft}
//   wheel.info                           -> {prizes, spinsLeft, freeSpin, nextFreeMs, now}
//   wheel.spin                           -> {sector, turns, prize, balance, spinsLeft, nextFreeMs}
#include <string>

#include "server/ads/ad_config.h"

namespace khela {
class ServerCore;
}

namespace khela::ads {

inline constexpr const char* kRewardedUnit = "Rewarded_Android";
inline constexpr const char* kInterstitialAndroidUnit = "Interstitial_Android";
inline constexpr const char* kInterstitialIosUnit = "Interstitial_iOS";
inline constexpr const char* kBannerUnit = "Banner_Android";

// Ledger reasons (the wallet operations' names).
inline constexpr const char* kCompleteOp = "ad.complete";
inline constexpr const char* kSpinOp = "wheel.spin";

// Registers the ops. Throws std::invalid_argument when the configuration is unusable.
void InstallAdService(ServerCore& core, AdConfig config = {});

}  // namespace khela::ads
