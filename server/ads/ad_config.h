#pragma once
// What the operator tunes in the ad service: the rewarded ad's length, the
// interstitial's skip delay, the reward wheel's prizes and the daily caps.
#include <cstdint>
#include <string>
#include <vector>

namespace khela::ads {

struct AdConfig {
  // A rewarded view pays only when completed at least this long after it began.
  std::int64_t rewarded_ms = 15000;
  // An interstitial runs this long; it may be skipped after skip_ms.
  std::int64_t interstitial_ms = 10000;
  std::int64_t skip_ms = 5000;
  // The reward wheel's sectors, in sector order; what a spin landing on sector k pays.
  std::vector<std::int32_t> wheel_prizes = {5, 10, 2, 20, 1, 15, 3, 50};
  // Rewarded views paid per player per UTC day; beyond it a show is refused.
  int rewarded_per_day = 50;
  // The reward draw: uniformly from 1 to this.
  int reward_max = 5;
};

// The largest prize list and prize accepted in a configuration.
inline constexpr std::size_t kMaxWheelSectors = 24;
inline constexpr std::int32_t kMaxWheelPrize = 100000;

// Empty when `config` is usable, else why not.
std::string CheckConfig(const AdConfig& config);

// "5,10,2" -> {5, 10, 2}; false (and `out` untouched) on anything else.
bool ParsePrizeList(const std::string& text, std::vector<std::int32_t>& out);

}  // namespace khela::ads
