/*
 * Checks that a coin value reads the same from a JSON number or decimal text, and that anything
 * else gives nullopt.
 */
#include "wallet/coin_value.h"

#include <gtest/gtest.h>

namespace khela {
namespace {

TEST(CoinValue, NumberAndTextReadAlike) {
  EXPECT_EQ(ParseCoinValue(nlohmann::json(65)), 65);
  EXPECT_EQ(ParseCoinValue(nlohmann::json("65")), 65);
  EXPECT_EQ(ParseCoinValue(nlohmann::json("-5")), -5);
  EXPECT_EQ(ParseCoinValue(nlohmann::json(2147483647)), 2147483647);
}

TEST(CoinValue, RefusesWhatIsNotA32BitDecimal) {
  // The two range cases lie one past each end of 32 bits, 2147483648 as text and -2147483649 as a
  // number; 6.5 must not be truncated, nor true read as 1.
  for (const nlohmann::json& bad : {nlohmann::json(), nlohmann::json(""), nlohmann::json("6.5"), nlohmann::json("12a"),
                                    nlohmann::json(" 1"), nlohmann::json(6.5), nlohmann::json("2147483648"),
                                    nlohmann::json(int64_t{-2147483649LL}), nlohmann::json::object(),
                                    nlohmann::json(true)})
    EXPECT_EQ(ParseCoinValue(bad), std::nullopt) << bad.dump();
}

}  // namespace
}  // namespace khela
