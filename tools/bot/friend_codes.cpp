/*
 * Holds each bot's latest code and the pairs already claimed, and draws a claim at random from the
 * other bots not yet paired with the asker.
 */
#include "friend_codes.h"

#include <vector>

namespace khela::bot {

void FriendCodes::Publish(int bot, std::string code) {
  if (!code.empty()) codes_[bot] = std::move(code);
}

bool FriendCodes::HasFor(int bot) const {
  for (const auto& [other, code] : codes_)
    if (other != bot && !Paired(bot, other)) return true;
  return false;
}

std::optional<std::string> FriendCodes::Take(int bot, std::mt19937_64& random) {
  std::vector<int> free;
  for (const auto& [other, code] : codes_)
    if (other != bot && !Paired(bot, other)) free.push_back(other);
  if (free.empty()) return std::nullopt;
  std::uniform_int_distribution<size_t> pick(0, free.size() - 1);
  const int other = free[pick(random)];
  // Smaller index first, as Paired looks it up: bot 5 taking from bot 2 stores (2, 5), which
  // blocks both directions.
  pairs_.insert({std::min(bot, other), std::max(bot, other)});
  return codes_[other];
}

}  // namespace khela::bot
