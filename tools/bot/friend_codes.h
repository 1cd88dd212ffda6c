#pragma once
// FriendCodes: the referral codes the bots of one run pass to each other, as friends
// tell each other theirs. A bot publishes the id its menu shows; a bot that wants to
// claim a friend's code takes one of another bot, never of a pair already claimed in
// either direction (the server pays a pair once), so every claim is one the server
// pays.
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace khela::bot {

class FriendCodes {
 public:
  // Bot `bot` shows `code` as its id (a later call replaces it).
  void Publish(int bot, std::string code);
  // A code of another bot that `bot` has no claim with yet, drawn from `random`; the
  // pair counts as claimed from then on. nullopt when there is none.
  std::optional<std::string> Take(int bot, std::mt19937_64& random);
  // Whether Take would find a code for `bot` now.
  bool HasFor(int bot) const;

 private:
  bool Paired(int a, int b) const { return pairs_.count({std::min(a, b), std::max(a, b)}) > 0; }
  std::map<int, std::string> codes_;
  std::set<std::pair<int, int>> pairs_;
};

}  // namespace khela::bot
