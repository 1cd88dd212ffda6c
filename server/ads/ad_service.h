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

#include "platform/services/wire/ads.h"
#include "server/ads/ad_config.h"

namespace khela {
class ServerCore;
}

namespace khela::ads {

// The units and the ops are the wire's; the paying ops' names are their ledger reasons.
using wire::ads::kBannerUnit;
using wire::ads::kCompleteOp;
using wire::ads::kInterstitialAndroidUnit;
using wire::ads::kInterstitialIosUnit;
using wire::ads::kRewardedUnit;
using wire::ads::kSpinOp;
using wire::ads::kStartOp;

// Registers the ops. Throws std::invalid_argument when the configuration is unusable.
void InstallAdService(ServerCore& core, AdConfig config = {});

}  // namespace khela::ads
