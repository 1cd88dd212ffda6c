#pragma once
// House ads and the reward wheel as the client and khela-server share them: the ad
// units, the ops, and the members of their args and answers.
namespace khela::wire::ads {

// --- units ---
inline constexpr const char* kRewardedUnit = "Rewarded_Android";
inline constexpr const char* kInterstitialAndroidUnit = "Interstitial_Android";
inline constexpr const char* kInterstitialIosUnit = "Interstitial_iOS";
inline constexpr const char* kBannerUnit = "Banner_Android";
// A unit's kind.
inline constexpr const char* kRewarded = "rewarded";
inline constexpr const char* kInterstitial = "interstitial";
inline constexpr const char* kBanner = "banner";

// --- ops (the paying ones are also their ledger reasons) ---
inline constexpr const char* kInitOp = "ad.init";          // {gameId, testMode}: {gameId, testMode, units}
inline constexpr const char* kLoadOp = "ad.load";          // {unit}: {unit, kind, lengthMs, skipAfterMs, creative}
inline constexpr const char* kStartOp = "ad.start";        // {unit}: {view, lengthMs}
inline constexpr const char* kCompleteOp = "ad.complete";  // {view, skipped}: {paid, why?, balance?, spinsLeft}
inline constexpr const char* kWheelInfoOp = "wheel.info";  // {}: {prizes, spinsLeft, freeSpin, nextFreeMs, now}
inline constexpr const char* kSpinOp = "wheel.spin";       // {}: {sector, turns, prize, balance, spinsLeft, nextFreeMs}

// --- members ---
inline constexpr const char* kGameId = "gameId";
inline constexpr const char* kTestMode = "testMode";
inline constexpr const char* kUnits = "units";
inline constexpr const char* kUnit = "unit";
inline constexpr const char* kKind = "kind";
inline constexpr const char* kLengthMs = "lengthMs";
inline constexpr const char* kSkipAfterMs = "skipAfterMs";
inline constexpr const char* kCreative = "creative";  // {title, text, color}
inline constexpr const char* kTitle = "title";
inline constexpr const char* kText = "text";
inline constexpr const char* kColor = "color";
inline constexpr const char* kView = "view";
inline constexpr const char* kSkipped = "skipped";
inline constexpr const char* kPaid = "paid";
inline constexpr const char* kWhy = "why";
inline constexpr const char* kBalance = "balance";
inline constexpr const char* kSpinsLeft = "spinsLeft";
inline constexpr const char* kFreeSpin = "freeSpin";
inline constexpr const char* kNextFreeMs = "nextFreeMs";
inline constexpr const char* kNow = "now";
inline constexpr const char* kPrizes = "prizes";
inline constexpr const char* kSector = "sector";
inline constexpr const char* kTurns = "turns";
inline constexpr const char* kPrize = "prize";

}  // namespace khela::wire::ads
