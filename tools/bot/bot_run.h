#pragma once
// BotRun: N bots in one process, ticked in turn at the game's frame rate, with a
// progress line every few seconds and a summary at the end.
#include <memory>
#include <ostream>
#include <vector>

#include "bot_options.h"
#include "player_bot.h"

namespace khela::bot {

struct RunTotals {
  int bots = 0, connected = 0, duels = 0, boards = 0, spins = 0, ads = 0, wheelSpins = 0, errors = 0, lostPresses = 0;
  int referrals = 0, deposits = 0, withdrawals = 0, phoneSignUps = 0, signUpRetries = 0;
};

class BotRun {
 public:
  explicit BotRun(const BotOptions& options);
  ~BotRun();

  // Runs until the duration is over (then lets every bot finish its match, at most
  // options.finish seconds more), every bot has played its plan, or `stop` becomes
  // true. Returns the exit status.
  int Run(std::ostream& out, const volatile bool& stop);

  RunTotals Totals() const;

 private:
  void Line(std::ostream& out, const char* head, double seconds) const;

  const BotOptions& options_;
  FriendCodes friends_;
  std::vector<std::unique_ptr<PlayerBot>> bots_;
};

}  // namespace khela::bot
