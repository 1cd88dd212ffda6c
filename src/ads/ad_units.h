#pragma once
// The ad units' placement names and the game's way to its AdService.
namespace khela {

class AdService;
class Engine;

inline constexpr const char* kRewardedAndroidUnit = "Rewarded_Android";
inline constexpr const char* kInterstitialAndroidUnit = "Interstitial_Android";
inline constexpr const char* kInterstitialIosUnit = "Interstitial_iOS";
inline constexpr const char* kBannerAndroidUnit = "Banner_Android";

// The engine's ad service (GameServices::ads), or null when there is none.
AdService* AdsOf(Engine& engine);

}  // namespace khela
