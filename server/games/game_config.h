#pragma once
// Settings and counters shared by the duel and board room logics of one server.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace khela::games {

struct GameConfig {
  std::vector<int> duelPrizes{10, 50, 20, 100, 5, 200, 30, 70};  // wheel segment order
  double idleSeconds = 30;  // a turn not played within this is played by the server
  // A duel seats only a player with at least this; below it at the start of a turn
  // (from the second spin) ends a duel. The server's --duel-minimum.
  int duelMinimumBalance = 250;
  double wheelSecondsPerTurn = 5;  // a spin of randomTime whole turns runs this x randomTime
};

// "" when the prize list is usable: 2 to 24 prizes of 1 to 100000 coins.
std::string CheckDuelPrizes(const std::vector<int>& prizes);

struct GameStats {
  std::atomic<uint64_t> spins{0};
  std::atomic<uint64_t> duelsEnded{0};
  std::atomic<uint64_t> boardMatchesStarted{0};
  std::atomic<uint64_t> boardMatchesEnded{0};
  std::atomic<uint64_t> idleTurns{0};
  std::atomic<uint64_t> hashChecks{0};
  std::atomic<uint64_t> hashMismatches{0};

  // Prometheus text lines, for /metrics.
  std::string MetricsText() const;
};

}  // namespace khela::games
