// The withdrawal form's arithmetic and the console's reading of stored records and of
// the server's player summary.
#include "wallet/request_info.h"

#include <gtest/gtest.h>

#include "wallet/with_draw.h"

namespace khela {
namespace {

using nlohmann::json;

// 200 coins make one BDT and the remainder is dropped: 1999 / 200 = 9.995 gives 9, and 199 gives
// 0. A fraction of a coin goes first, so "250.7" is 250 coins and 1 BDT.
TEST(WorthOfTest, CoinsAndTheirBdtInSinglePrecision) {
  struct Case { const char* text; int coins; int bdt; };
  const Case cases[] = {
      {"2000", 2000, 10}, {"1999", 1999, 9}, {"2199", 2199, 10}, {"199", 199, 0},
      {"200", 200, 1},    {"250.7", 250, 1},  {"+4000", 4000, 20}, {"0", 0, 0},
  };
  for (const Case& c : cases) {
    // Asserted before use, because the lines below dereference it.
    std::optional<CoinWorth> w = WorthOf(c.text);
    ASSERT_TRUE(w) << c.text;
    EXPECT_EQ(w->coins, c.coins) << c.text;
    EXPECT_EQ(w->bdt, c.bdt) << c.text;
  }
  // The whole text must be a plain number: trailing letters, a leading space, an exponent and the
  // names of special floats all give no value.
  for (const char* text : {"", "abc", "12a", " 12", "1e12", "nan", "inf"}) EXPECT_FALSE(WorthOf(text)) << text;
}

// Cut, not rounded to the nearest: 999 less ten per cent is 899.1, which gives 899.
TEST(RateFigureTest, TenPerCentOffTruncated) {
  EXPECT_EQ(RateFigure(1000), 900);
  EXPECT_EQ(RateFigure(999), 899);
  EXPECT_EQ(RateFigure(0), 0);
}

TEST(RequestRecordTest, ReadsMembersAndSaysWhatIsWrong) {
  // Every member is text, the flags and the amount included.
  json good = {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "017"}, {"Amount", "500"},
               {"Transaction", "TX1"}};
  DepositInfo d = ReadDepositInfo("P1", good);
  EXPECT_EQ(d.PlayerID, "P1");
  EXPECT_TRUE(d.m_ByBkash);
  EXPECT_FALSE(d.m_ByNagad);
  EXPECT_EQ(d.m_PhoneNumber, "017");
  EXPECT_EQ(d.m_Amount, 500);
  EXPECT_EQ(d.m_Transaction, "TX1");
  EXPECT_EQ(d.problem, "");

  // A flag counts only as exactly "True".
  json lower = good;
  lower["ByBkash"] = "true";
  EXPECT_FALSE(ReadDepositInfo("P1", lower).m_ByBkash);

  // One fault per record, so each problem text can be compared whole.
  struct Case { json record; const char* problem; };
  json noPhone = good;
  noPhone.erase("PhoneNumber");
  json numberAmount = good;
  // The JSON number 500 is refused where the text "500" is read.
  numberAmount["Amount"] = 500;
  const Case cases[] = {
      {json(5), "not a request record"},
      {noPhone, "missing PhoneNumber"},
      {numberAmount, "not text: Amount"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDepositInfo("P", c.record).problem, c.problem) << c.record.dump();
  // Signs, spaces, zero and empty text are all refused, though WorthOf accepts "+4000". The
  // ten-digit amount is refused even though it would fit in a 32-bit int.
  for (const char* amount : {"12a", "-5", "+5", "0", "", "1234567890", " 5"}) {
    json bad = good;
    bad["Amount"] = amount;
    EXPECT_NE(ReadDepositInfo("P", bad).problem.find("Amount is not a whole number"), std::string::npos) << amount;
  }

  // The flags are spelled haveBkash and HaveNagad, and the case of the first letter matters in a
  // JSON key.
  WindrawInfo w = ReadWindrawInfo("P2", {{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "018"},
                                          {"Amount", "2000"}});
  EXPECT_EQ(w.problem, "");
  EXPECT_FALSE(w.m_haveBkash);
  EXPECT_TRUE(w.m_HaveNagad);
  EXPECT_EQ(w.m_Amount, 2000);
  // The withdrawal's own member names: a deposit record is not one.
  EXPECT_EQ(ReadWindrawInfo("P2", good).problem, "missing haveBkash");
}

TEST(PlayerSummaryTest, BalanceLedgerRowsAndTheMatchFlag) {
  // The rows run from newest to oldest and add up to the balance: 150 - 30 + 500 = 620.
  json answer = {{"id", "P"},
                 {"balance", 620},
                 {"ledgerSum", 620},
                 {"ledgerMatches", true},
                 {"rows",
                  {{{"seq", 3}, {"delta", 500}, {"reason", "admin.deposit.decide"}},
                   {{"seq", 2}, {"delta", -30}, {"reason", "duel.transfer"}},
                   {{"seq", 1}, {"delta", 150}, {"reason", "signup.phone"}}}}};
  PlayerSummary s = ReadPlayerSummary(answer);
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.balance, 620);
  EXPECT_TRUE(s.ledgerMatches);
  // Reasons in words; one the table does not know stays as it is.
  EXPECT_EQ(LedgerText(s, 2), "+500  Deposit accepted\n-30  duel.transfer");

  // A null balance makes the player unknown, whatever the other members say.
  PlayerSummary none = ReadPlayerSummary({{"balance", nullptr}, {"rows", json::array()}, {"ledgerMatches", true}});
  EXPECT_FALSE(none.known);
  EXPECT_EQ(LedgerText(none, 3), "No ledger rows");
  // This answer has no rows member at all, and the flag is still read.
  EXPECT_FALSE(ReadPlayerSummary({{"balance", 9}, {"ledgerMatches", false}}).ledgerMatches);
}

}  // namespace
}  // namespace khela
