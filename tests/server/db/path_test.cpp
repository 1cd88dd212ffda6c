// Path and key rules, and the balance parser shared by every reader.
#include <gtest/gtest.h>

#include "server/core/op.h"
#include "server/db/path.h"
#include "server/wallet/balance.h"

namespace khela {
namespace {

// Pins down how path text becomes a list of keys, how two paths relate, and which JSON values
// count as a balance. Parsing and balances are checked with tables of input and expected result,
// where a bad path must throw an OpError with the listed code. A new rule is covered by adding a
// row.
TEST(DbPathTest, ParsesAndRejectsByTheKeyRules) {
  struct Case {
    std::string text;
    int code;  // 0: valid
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"", 0, {}},
      {"/", 0, {}},
      {"users/abc", 0, {"users", "abc"}},
      {"/users/abc/", 0, {"users", "abc"}},
      {"users/+880 1711/Deposit Result", 0, {"users", "+880 1711", "Deposit Result"}},
      {"MatchLog/aVsb", 0, {"MatchLog", "aVsb"}},
      {"a//b", 400, {}},
      {"a/./b", 400, {}},
      {"a/../b", 400, {}},
      {"a/b\nc", 400, {}},
      {std::string("a/b\x7f"), 400, {}},
      {"a/" + std::string(257, 'k'), 413, {}},
      {std::string(769, 'a'), 413, {}},
  };
  for (const auto& k : cases) {
    if (k.code == 0) {
      EXPECT_EQ(DbPath::Parse(k.text).keys(), k.keys) << k.text;
    } else {
      try {
        DbPath::Parse(k.text);
        // Reached only when Parse did not throw; it records the failure without throwing, so the
        // remaining cases still run.
        ADD_FAILURE() << "accepted: " << k.text;
      } catch (const OpError& e) {
        EXPECT_EQ(e.code, k.code) << k.text;
      }
    }
  }
  std::string deep;
  // Builds 33 one-letter keys in 66 bytes, so the number of keys is what gets refused, not a
  // length.
  for (int i = 0; i < 33; ++i) deep += "k/";
  EXPECT_THROW(DbPath::Parse(deep), OpError);
}

TEST(DbPathTest, AncestryIsByWholeKeys) {
  DbPath a = DbPath::Parse("users/ab");
  EXPECT_TRUE(a.IsAncestorOrSelf(DbPath::Parse("users/ab/CoinData")));
  EXPECT_TRUE(a.IsAncestorOrSelf(a));
  // As plain text "users/ab" is a prefix of "users/abc", but the second keys differ, so neither
  // path contains the other.
  EXPECT_FALSE(a.IsAncestorOrSelf(DbPath::Parse("users/abc")));
  EXPECT_TRUE(DbPath().IsAncestorOrSelf(a));
  EXPECT_TRUE(DbPath::Parse("users/ab/CoinData").Overlaps(a));
  EXPECT_FALSE(DbPath::Parse("users/abc").Overlaps(a));
}

TEST(BalanceTest, NumberAndDecimalTextReadAlike) {
  using nlohmann::json;
  struct Case {
    json value;
    std::optional<std::int64_t> expected;
  };
  // The upper bound is that of a signed 32-bit integer although the result type has 64 bits:
  // 2147483647 is read and 2147483648 gives nullopt, as number and as text.
  const std::vector<Case> cases = {
      {65, 65},           {"65", 65},        {-5, -5},           {"-5", -5},
      {"+7", 7},          {"2147483647", 2147483647},            {"2147483648", std::nullopt},
      {2147483648LL, std::nullopt},          {"6 5", std::nullopt}, {"", std::nullopt},
      {"65.0", std::nullopt}, {65.5, std::nullopt}, {true, std::nullopt}, {json(), std::nullopt},
  };
  for (const auto& k : cases) EXPECT_EQ(ParseBalance(k.value), k.expected) << k.value.dump();
}

}  // namespace
}  // namespace khela
