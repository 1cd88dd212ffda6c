// The referral codes bots pass each other: never one's own, never a pair twice in
// either direction, and nothing once every pair is taken.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "friend_codes.h"

namespace khela::bot {
namespace {

TEST(FriendCodes, EveryPairIsClaimedOnceInEitherDirection) {
  FriendCodes codes;
  const std::string shown[] = {"idA", "idB", "idC", "idD"};
  for (int i = 0; i < 4; ++i) codes.Publish(i, shown[i]);
  std::mt19937_64 random(3);
  std::set<std::set<std::string>> pairs;
  // Round after round each bot claims what it can, until nobody can.
  for (int round = 0; round < 4; ++round)
    for (int bot = 0; bot < 4; ++bot) {
      const bool had = codes.HasFor(bot);
      std::optional<std::string> code = codes.Take(bot, random);
      EXPECT_EQ(code.has_value(), had);
      if (!code) continue;
      EXPECT_NE(*code, shown[bot]) << "a bot was given its own code";
      EXPECT_TRUE(pairs.insert({shown[bot], *code}).second) << shown[bot] << " and " << *code << " twice";
    }
  EXPECT_EQ(pairs.size(), 6u);  // all pairs of four
  for (int bot = 0; bot < 4; ++bot) {
    EXPECT_FALSE(codes.HasFor(bot));
    EXPECT_FALSE(codes.Take(bot, random));
  }
}

TEST(FriendCodes, NothingToClaimAloneOrBeforeOthersShowTheirs) {
  FriendCodes codes;
  std::mt19937_64 random(1);
  EXPECT_FALSE(codes.Take(0, random));
  codes.Publish(0, "idA");
  codes.Publish(1, "");  // a menu that shows no id yet publishes nothing
  EXPECT_FALSE(codes.HasFor(0));
  EXPECT_FALSE(codes.Take(0, random));
  EXPECT_TRUE(codes.HasFor(1));
  EXPECT_EQ(codes.Take(1, random), "idA");
}

TEST(FriendCodes, TheSeedDecidesWhoseCodeIsTaken) {
  auto takes = [](uint64_t seed) {
    FriendCodes codes;
    for (int i = 0; i < 6; ++i) codes.Publish(i, "id" + std::to_string(i));
    std::mt19937_64 random(seed);
    std::string out;
    for (int bot = 0; bot < 6; ++bot) out += codes.Take(bot, random).value_or("-") + ",";
    return out;
  };
  EXPECT_EQ(takes(5), takes(5));
  std::set<std::string> seen;
  for (uint64_t seed = 1; seed <= 8; ++seed) seen.insert(takes(seed));
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
}  // namespace khela::bot
