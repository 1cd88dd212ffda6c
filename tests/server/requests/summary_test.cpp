// admin.player.summary: the stored balance, the last ledger rows newest first and
// whether the whole ledger sums to the balance.
#include "requests_fixture.h"

namespace khela::testing {
namespace {

class SummaryTest : public RequestsTest {};

TEST_F(SummaryTest, LastRowsNewestFirstAndALedgerThatSumsToTheBalance) {
  Client& p = EmailPlayer();
  // The payments 1 to 11 add up to 66, on top of the 50 from sign-up.
  for (int i = 1; i <= 11; ++i) core().wallet().Run("test.pay", Session{}, {{"player", p.player}, {"delta", i}});
  json s = Console().Ok("admin.player.summary", {{"player", p.player}});
  EXPECT_EQ(s["player"], p.player);
  EXPECT_EQ(s["balance"], 50 + 66);
  // The sum covers all 12 rows, not just the 10 that are returned.
  EXPECT_EQ(s["ledgerSum"], 50 + 66);
  EXPECT_EQ(s["ledgerMatches"], true);
  ASSERT_EQ(s["rows"].size(), 10u);  // the sign-up row and the first payment are older
  for (std::size_t i = 0; i < 10; ++i) {
    // Newest first: index 0 holds the payment of 11 and index 9 the payment of 2.
    EXPECT_EQ(s["rows"][i]["delta"], 11 - static_cast<int>(i)) << i;
    EXPECT_EQ(s["rows"][i]["reason"], "test.pay") << i;
  }
  EXPECT_EQ(s["rows"][0]["balance"], 116);
  EXPECT_GT(s["rows"][0]["seq"].get<std::int64_t>(), s["rows"][1]["seq"].get<std::int64_t>());
}

TEST_F(SummaryTest, ABalanceTheLedgerDoesNotExplainIsFlagged) {
  struct Case {
    const char* what;
    json stored;  // written behind the wallet's back; null removes
    json balance;
    bool matches;
  };
  // A balance that is missing or cannot be read is reported as null and never matches here,
  // because the ledger still sums to 50. The text "50" is read as the number 50, so its form alone
  // raises no flag.
  const Case cases[] = {
      {"raised by hand", 5000, 5000, false},
      {"unreadable", "lots", nullptr, false},
      {"removed", nullptr, nullptr, false},
      {"as text, the same sum", "50", 50, true},
  };
  for (const Case& c : cases) {
    Client& p = EmailPlayer();
    core().database().Put(DbPath({"users", p.player, "CoinData"}), c.stored);
    json s = Console().Ok("admin.player.summary", {{"player", p.player}});
    EXPECT_EQ(s["balance"], c.balance) << c.what;
    EXPECT_EQ(s["ledgerSum"], 50) << c.what;
    EXPECT_EQ(s["ledgerMatches"], c.matches) << c.what;
  }
  json unknown = Console().Ok("admin.player.summary", {{"player", "nobody"}});
  // An unknown player is no error. Without a balance and without rows there is nothing to explain,
  // so this counts as a match, unlike the removed balance above.
  EXPECT_EQ(unknown, json({{"player", "nobody"}, {"balance", nullptr}, {"ledgerSum", 0}, {"ledgerMatches", true},
                           {"referenceSeen", false}, {"rows", json::array()}}));
  EXPECT_EQ(Console().Code("admin.player.summary", {{"player", "a/b"}}), 400);
}

}  // namespace
}  // namespace khela::testing
