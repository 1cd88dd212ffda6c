// The admin role decides open requests: one transaction each, decided once, the
// result under the player's node at the server's time, a credit only for an
// accepted deposit (with its ledger row), malformed requests never credited.
#include "requests_fixture.h"

namespace khela::testing {
namespace {

class DecisionTest : public RequestsTest {
 protected:
  // Returns the whole reply, so a refusal comes back as a value with "code" and "message" instead
  // of ending the test. A caller that drops the return value notices a failed decision only
  // through its later checks.
  json Decide(const char* op, const std::string& id, bool accept) {
    return Console().Send(op, {{"player", id}, {"accept", accept}});
  }
};

// Holds only until a test moves the clock by a minute or more. After AdvanceMs(60'000) the same
// key reads "00:01 01 January, 2026".
constexpr const char* kNewYear = "00:00 01 January, 2026";  // the fixture's clock

TEST_F(DecisionTest, OnlyTheAdminRoleDecidesOrReadsASummary) {
  Client& p = PlayerWith(5000);
  p.Ok("deposit.request", Deposit("500"));
  p.Ok("withdraw.request", Withdrawal("2000"));
  Client& anon = NewClient();
  // The snapshot is taken after both requests are filed, so the comparison at the end shows that
  // no refused call changed the open requests, the balance or anything else stored.
  json before = Stored("");
  for (const char* op : {"admin.deposit.decide", "admin.withdraw.decide", "admin.player.summary"}) {
    for (bool accept : {true, false}) {
      // The player names itself, so owning the request does not help. The summary call gets the
      // same arguments, though "accept" means nothing to it.
      json args = {{"player", p.player}, {"accept", accept}};
      json r = p.Send(op, args);
      EXPECT_EQ(r.value("code", 0), 403) << op << ": " << r.dump();
      // Checking the text as well as the code ties the 403 to the role check and not to some other
      // rule that also answers 403.
      EXPECT_NE(r.value("message", "").find("admin role"), std::string::npos) << r.dump();
      EXPECT_EQ(anon.Code(op, args), 401) << op;
    }
  }
  EXPECT_EQ(Stored(""), before);
}

TEST_F(DecisionTest, AcceptingADepositCreditsItAsDecimalTextOnce) {
  Client& p = PlayerWith(120);
  ASSERT_EQ(Balance(p.player), 120);  // stored as a number before
  p.Ok("deposit.request", Deposit("500"));
  p.Ok("db.listen", {{"path", "users/" + p.player + "/CoinData"}});
  // Drops whatever the subscription has queued so far, so the non-empty check further down can
  // only be met by an event that came after this point.
  p.TakeEvents();
  json r = Decide("admin.deposit.decide", p.player, true);
  ASSERT_EQ(r["ok"], true) << r.dump();
  // 120 + 500 = 620. The reply carries the new balance as a number, while the record stores it as
  // the text "620". JSON numbers and strings never compare equal, so each check fixes the form as
  // well as the value.
  EXPECT_EQ(r["result"], json({{"decision", "Accepted"}, {"amount", "500"}, {"time", kNewYear}, {"balance", 620}}));
  EXPECT_EQ(Balance(p.player), "620");
  // The result is nested by amount and then by time. Comparing the whole node also shows that no
  // second entry was written.
  EXPECT_EQ(Stored("users/" + p.player + "/Deposit Result"), json({{"500", {{kNewYear, "Accepted"}}}}));
  EXPECT_TRUE(Stored("CoinRequest/List/" + p.player).is_null());
  // The credit is the newest booking, so its row is the last one. The reference joins "deposit:"
  // to the request's Transaction, here the fixture's default "TX1".
  const LedgerRow row = core().wallet().Ledger(p.player).back();
  EXPECT_EQ(row.delta, 500);
  EXPECT_EQ(row.reason, "admin.deposit.decide");
  EXPECT_EQ(row.reference, "deposit:TX1");
  // The player's open menu hears the new balance.
  core().database().Flush();
  auto events = p.TakeEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["value"], "620");
  // A double tap, or a second console, finds it decided.
  json again = Decide("admin.deposit.decide", p.player, true);
  // Accepting removed the open request, so the repeat finds nothing to decide and cannot credit
  // 500 again.
  EXPECT_EQ(again.value("code", 0), 404) << again.dump();
  EXPECT_EQ(Balance(p.player), "620");
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(DecisionTest, RejectionsAndWithdrawalDecisionsMoveNoCoins) {
  Client& p = PlayerWith(5000);
  p.Ok("deposit.request", Deposit("700"));
  p.Ok("withdraw.request", Withdrawal("2000"));
  // The withdrawal was charged when it was filed: 5000 - 2000 = 3000. Every later balance check in
  // this test starts from this amount.
  ASSERT_EQ(Balance(p.player), 3000);
  json r = Decide("admin.deposit.decide", p.player, false);
  // A rejection has no "balance" member, unlike an accepted deposit, because no coins moved.
  EXPECT_EQ(r["result"], json({{"decision", "Rejected"}, {"amount", "700"}, {"time", kNewYear}}));
  // Both requests were filed at 00:00. Moving the clock before the second decision shows that the
  // key takes the time of the decision, not of the filing.
  AdvanceMs(60'000);
  json w = Decide("admin.withdraw.decide", p.player, false);
  EXPECT_EQ(w["result"], json({{"decision", "Rejected"}, {"amount", "2000"}, {"time", "00:01 01 January, 2026"}}));
  EXPECT_EQ(Balance(p.player), 3000);  // a refused withdrawal keeps its coins charged
  EXPECT_EQ(Stored("users/" + p.player + "/Deposit Result/700/" + kNewYear), "Rejected");
  EXPECT_EQ(Stored("users/" + p.player + "/WithDraw Result/2000/00:01 01 January, 2026"), "Rejected");
  EXPECT_TRUE(Stored("CoinRequest/List/" + p.player).is_null());
  EXPECT_TRUE(Stored("WithDraw/List/" + p.player).is_null());
  // The next withdrawal can be filed and is confirmed as paid.
  p.Ok("withdraw.request", Withdrawal("2500"));
  // Accepting takes no further coins: filing already took 2500 from 3000, which leaves the 500
  // checked below.
  EXPECT_EQ(Decide("admin.withdraw.decide", p.player, true)["result"]["decision"], "Accepted");
  EXPECT_EQ(Stored("users/" + p.player + "/WithDraw Result/2500/00:01 01 January, 2026"), "Accepted");
  EXPECT_EQ(Balance(p.player), 500);
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(DecisionTest, AVanishedOrDecidedRequestIsRefusedAndChangesNothing) {
  Client& p = PlayerWith(5000);
  p.Ok("deposit.request", Deposit("500"));
  p.Ok("withdraw.request", Withdrawal("2000"));
  // Neither reply is checked here, but if one of these decisions failed, its request would still
  // be open and the loop below would not get its 404.
  Decide("admin.deposit.decide", p.player, false);
  Decide("admin.withdraw.decide", p.player, true);
  Client& never = EmailPlayer();
  json before = Stored("");
  // The three ids stand for a player whose requests were decided, one who never filed and one with
  // no account. All get the same answer for either operation and either choice.
  for (const char* op : {"admin.deposit.decide", "admin.withdraw.decide"})
    for (const std::string& id : {p.player, never.player, std::string("nobody")})
      for (bool accept : {true, false}) {
        json r = Decide(op, id, accept);
        EXPECT_EQ(r.value("code", 0), 404) << op << " " << id << ": " << r.dump();
        EXPECT_EQ(r.value("message", ""), "This request is no longer open");
      }
  EXPECT_EQ(Stored(""), before);
  // Arguments are checked too.
  EXPECT_EQ(Console().Code("admin.deposit.decide", {{"player", p.player}, {"accept", "yes"}}), 400);
  // The player has no open request left, so a 400 instead of a 404 shows that arguments are
  // checked before the request is looked up.
  EXPECT_EQ(Console().Code("admin.deposit.decide", {{"player", "a/b"}, {"accept", true}}), 400);
  EXPECT_EQ(Console().Code("admin.withdraw.decide", {{"accept", true}}), 400);
}

TEST_F(DecisionTest, TwoDecisionsInOneMinuteWriteOneKeyTheLaterWins) {
  Client& p = EmailPlayer();
  AdvanceMs(10 * 3600'000 + 22 * 60'000 + 5'000);  // 10:22:05
  p.Ok("deposit.request", Deposit("500"));
  Decide("admin.deposit.decide", p.player, true);
  // 10:22:05 plus 40 seconds is still 10:22, and the amount is again "500", so both decisions lead
  // to the same result path. A different amount or minute would give two entries.
  AdvanceMs(40'000);  // 10:22:45
  // Needs its own Transaction, because a reference that was accepted once is refused when it is
  // filed again.
  p.Ok("deposit.request", Deposit("500", "TX2"));
  Decide("admin.deposit.decide", p.player, false);
  EXPECT_EQ(Stored("users/" + p.player + "/Deposit Result"), json({{"500", {{"10:22 01 January, 2026", "Rejected"}}}}));
  // 50 + 500 = 550. The overwritten result says "Rejected", so the results are no full record of
  // credits; the ledger still holds the row.
  EXPECT_EQ(Balance(p.player), "550");  // the accepted one was credited once
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(DecisionTest, MalformedRequestsCanBeRejectedButNeverAccepted) {
  struct Case {
    const char* what;
    const char* op;
    json stored;
    // The key under which the result is filed: the request's own amount where that can be read,
    // otherwise "invalid".
    const char* amount_key;
  };
  auto without = [](json record, const char* member) {
    record.erase(member);
    return record;
  };
  const Case cases[] = {
      {"not a record", "admin.deposit.decide", "500", "invalid"},
      {"no transaction", "admin.deposit.decide", without(Deposit("300"), "Transaction"), "300"},
      {"amount with a letter", "admin.deposit.decide", json::object({{"ByBkash", "True"}, {"ByNagad", "False"},
                                {"PhoneNumber", "1"}, {"Amount", "3OO"}, {"Transaction", "T"}}), "invalid"},
      {"amount as a number", "admin.withdraw.decide", json::object({{"haveBkash", "True"}, {"HaveNagad", "False"},
                                {"PhoneNumber", "1"}, {"Amount", 2000}}), "invalid"},
      {"no phone", "admin.withdraw.decide", without(Withdrawal("2000"), "PhoneNumber"), "2000"},
  };
  for (const Case& c : cases) {
    Client& p = EmailPlayer();
    const bool is_deposit = std::string(c.op) == "admin.deposit.decide";
    const std::string node = std::string(is_deposit ? "CoinRequest/List/" : "WithDraw/List/") + p.player;
    // Written straight to the database because the filing operations refuse such records.
    core().database().Put(DbPath::Parse(node), c.stored);
    json before = Stored("");
    // Accepting is tried first on purpose. The refusal must leave the request in place, or the
    // rejection that follows would find nothing to decide.
    json accepted = Decide(c.op, p.player, true);
    EXPECT_EQ(accepted.value("code", 0), 422) << c.what << ": " << accepted.dump();
    EXPECT_NE(accepted.value("message", "").find("cannot be accepted"), std::string::npos) << accepted.dump();
    EXPECT_EQ(Stored(""), before) << c.what;
    json rejected = Decide(c.op, p.player, false);
    ASSERT_EQ(rejected["ok"], true) << c.what << ": " << rejected.dump();
    EXPECT_EQ(rejected["result"]["amount"], c.amount_key) << c.what;
    const std::string result = is_deposit ? "/Deposit Result/" : "/WithDraw Result/";
    EXPECT_EQ(Stored("users/" + p.player + result + c.amount_key + "/" + kNewYear), "Rejected") << c.what;
    EXPECT_TRUE(Stored(node).is_null()) << c.what;
    EXPECT_EQ(Balance(p.player), "50") << c.what;
  }
}

TEST_F(DecisionTest, ACreditThatCannotBeMadeLeavesTheRequestOpen) {
  Client& gone = EmailPlayer();
  gone.Ok("deposit.request", Deposit("500"));
  // Removed only after filing, since the case needs an open request whose player has no balance
  // left to credit.
  core().database().Put(DbPath({"users", gone.player, "CoinData"}), nullptr);  // the record lost its balance
  // 2147483000 + 999999 = 2148482999, which is beyond the largest signed 32-bit value, 2147483647.
  Client& rich = PlayerWith(2147483000);
  rich.Ok("deposit.request", Deposit("999999"));
  json before = Stored("");
  json r = Decide("admin.deposit.decide", gone.player, true);
  EXPECT_EQ(r.value("code", 0), 422) << r.dump();
  EXPECT_EQ(r.value("message", ""), "The player has no balance yet: the request stays open");
  EXPECT_EQ(Decide("admin.deposit.decide", rich.player, true).value("code", 0), 422);
  EXPECT_EQ(Stored(""), before);
  // A rejection credits nothing, so it still works without a balance and the request does not stay
  // stuck.
  EXPECT_EQ(Decide("admin.deposit.decide", gone.player, false)["ok"], true);
  EXPECT_EQ(Stored("users/" + gone.player + "/Deposit Result/500/" + kNewYear), "Rejected");
}

TEST_F(DecisionTest, EveryCoinOfAWorkingDayIsInTheLedger) {
  Client& a = PlayerWith(4000);
  Client& b = PlayerWith(120);
  Client& c = EmailPlayer();
  a.Ok("withdraw.request", Withdrawal("1999"));
  b.Ok("deposit.request", Deposit("500", "TX-B"));
  c.Ok("deposit.request", Deposit("75", "TX-C"));
  // This player still has a withdrawal open. The limit of one open request applies to each kind
  // separately.
  a.Ok("deposit.request", Deposit("1000", "TX-A"));
  Decide("admin.deposit.decide", b.player, true);
  Decide("admin.deposit.decide", c.player, false);
  Decide("admin.deposit.decide", a.player, true);
  Decide("admin.withdraw.decide", a.player, false);
  EXPECT_EQ(b.Code("withdraw.request", Withdrawal("2000")), 422);  // 620 coins are not enough
  // 4000 - 1999 + 1000 = 3001. The charge leaves a number and the later credit turns it into text,
  // hence the quotes.
  EXPECT_EQ(Balance(a.player), "3001");
  EXPECT_EQ(Balance(b.player), "620");
  EXPECT_EQ(Balance(c.player), "50");
  ExpectEveryBalanceMatchesItsLedger();
  for (Client* p : {&a, &b, &c})
    EXPECT_EQ(Console().Ok("admin.player.summary", {{"player", p->player}})["ledgerMatches"], true) << p->player;
}

}  // namespace
}  // namespace khela::testing
