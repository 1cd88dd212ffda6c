// A player files its own deposit or withdrawal request: checked arguments, one open
// request at a time (racing requests file one), a withdrawal charged with its ledger
// row in the same transaction, and no plain db write that files or changes one.
#include <thread>

#include "requests_fixture.h"

namespace khela::testing {
namespace {

class FilingTest : public RequestsTest {};

TEST_F(FilingTest, DepositArgumentsAreCheckedBeforeAnythingIsWritten) {
  Client& p = EmailPlayer();
  // One player serves all cases, so this node must be empty again before the next case starts.
  const std::string node = "CoinRequest/List/" + p.player;
  struct Case {
    const char* what;
    const char* member;
    json value;  // null: the member is left out
    bool ok;
  };
  // Exactly at the limit of 32 bytes. The refused case adds one more digit to reach 33.
  const std::string phone32(32, '7');
  // Each case changes one member of an otherwise valid deposit, so a refusal can only come from
  // that member. The boolean false and the number 500 show that values of another type are not
  // converted to text.
  const Case cases[] = {
      {"flag in lower case", "ByBkash", "true", false},
      {"flag missing", "ByNagad", nullptr, false},
      {"flag as a boolean", "ByNagad", false, false},
      {"empty phone", "PhoneNumber", "", false},
      {"phone over 32 bytes", "PhoneNumber", phone32 + "7", false},
      {"phone with a line break", "PhoneNumber", "0171\n1", false},
      {"amount with a letter", "Amount", "12a", false},
      {"amount with a sign", "Amount", "-5", false},
      {"amount with a blank", "Amount", " 5", false},
      {"amount zero", "Amount", "0", false},
      {"amount of ten digits", "Amount", "1234567890", false},
      {"amount as a number", "Amount", 500, false},
      {"transaction missing", "Transaction", nullptr, false},
      {"transaction over 64 bytes", "Transaction", std::string(65, 'T'), false},
      {"phone of 32 bytes", "PhoneNumber", phone32, true},
  };
  for (const Case& c : cases) {
    json args = Deposit("500");
    if (c.value.is_null()) args.erase(c.member);
    else args[c.member] = c.value;
    json r = p.Send("deposit.request", args);
    if (c.ok) {
      EXPECT_EQ(r["ok"], true) << c.what << ": " << r.dump();
      EXPECT_EQ(Stored(node)["PhoneNumber"], c.value) << c.what;
      // Putting null removes the request. Left in place, it would make any accepted case added
      // after this one fail with 409.
      core().database().Put(DbPath::Parse(node), nullptr);
      continue;
    }
    EXPECT_EQ(r.value("code", 0), 400) << c.what << ": " << r.dump();
    // The message has to name the member at fault; a 400 raised for another reason would fail
    // here.
    EXPECT_NE(r.value("message", "").find(c.member), std::string::npos) << c.what << ": " << r.dump();
    EXPECT_TRUE(Stored(node).is_null()) << c.what;
  }
}

TEST_F(FilingTest, ADepositRequestIsFiledWhileNothingIsStoredThere) {
  Client& p = EmailPlayer();
  const std::string node = "CoinRequest/List/" + p.player;
  EXPECT_EQ(NewClient().Code("deposit.request", Deposit("500")), 401);
  // The leading zero is dropped on filing, so the stored amount is "500". Both service flags may
  // be "True" at once.
  json args = Deposit("0500");
  args["ByNagad"] = "True";
  EXPECT_EQ(p.Ok("deposit.request", args), json::object());
  const json filed = {{"ByBkash", "True"}, {"ByNagad", "True"}, {"PhoneNumber", "01711000001"},
                      {"Amount", "500"}, {"Transaction", "TX1"}};
  // The whole record is compared, so a missing, changed or additional member fails the test.
  EXPECT_EQ(Stored(node), filed);
  EXPECT_EQ(p.Get(node)["value"], filed);  // the player reads its own request

  // Amount and Transaction both differ from the first request, so the refusal comes from the open
  // request and not from a repeated reference.
  json second = p.Send("deposit.request", Deposit("900", "TX2"));
  EXPECT_EQ(second.value("code", 0), 409);
  EXPECT_EQ(second.value("message", ""), "Can't send another request before finish one");
  EXPECT_EQ(Stored(node), filed);

  // Any value blocks, even one that is not a record.
  Client& q = EmailPlayer();
  core().database().Put(DbPath::Parse("CoinRequest/List/" + q.player), 7);
  EXPECT_EQ(q.Code("deposit.request", Deposit("100")), 409);
  // The odd value is left as it was; filing does not replace what it cannot read.
  EXPECT_EQ(Stored("CoinRequest/List/" + q.player), 7);

  // A player without a record yet has nothing to credit.
  Client& fresh = EmailPlayer("", false);
  // The false argument makes a player without a record. The request is refused at filing, before
  // an admin could try to accept it.
  EXPECT_EQ(fresh.Code("deposit.request", Deposit("100")), 422);
  EXPECT_TRUE(Stored("CoinRequest/List/" + fresh.player).is_null());
  EXPECT_EQ(Balance(p.player), "50");  // filing moves no coins
}

// Two connections of one player send at the same moment.
template <typename Send>
std::pair<json, json> Race(Send send) {
  // Each thread writes only its own variable, and both are joined before either is read, so no
  // lock is needed. The threads may still run one after the other, so callers must accept either
  // one as the winner.
  json first, second;
  std::thread a([&] { first = send(0); });
  std::thread b([&] { second = send(1); });
  a.join();
  b.join();
  return {first, second};
}

TEST_F(FilingTest, RacingDepositRequestsFileOne) {
  Client& p = EmailPlayer("racer@example.com");
  // A second connection signed in to the same account, so that each thread sends on a Client of
  // its own.
  Client& again = NewClient();
  again.Ok("auth.signIn", {{"email", "racer@example.com"}, {"password", "secret-pass"}});
  Client* conns[] = {&p, &again};
  // The index goes into the Transaction, TX0 or TX1, so the stored request shows which connection
  // filed it.
  auto [r0, r1] = Race([&](int i) { return conns[i]->Send("deposit.request", Deposit("500", "TX" + std::to_string(i))); });
  // Exactly one may succeed. This has to stop the test on failure, because the choice of the
  // losing reply below relies on it.
  ASSERT_NE(r0["ok"], r1["ok"]) << r0.dump() << " " << r1.dump();
  const json& lost = r0["ok"] == true ? r1 : r0;
  EXPECT_EQ(lost.value("code", 0), 409);
  // The stored request must be the winner's. This catches a loser that is told 409 but has
  // overwritten the node.
  EXPECT_EQ(Stored("CoinRequest/List/" + p.player)["Transaction"], r0["ok"] == true ? "TX0" : "TX1");
}

TEST_F(FilingTest, AWithdrawalIsCheckedAgainstTheSmallestAmountAndTheStoredBalance) {
  struct Case {
    std::int64_t balance;
    const char* amount;
    int code;  // 0: filed
    std::int64_t after;
  };
  // The edges on both sides: 1998 is one below the smallest amount and 1999 is just enough, even
  // when it empties the balance to 0. 2501 is one more than the 2500 held. "002000" counts as 2000
  // and leaves 500.
  const Case cases[] = {
      {5000, "1998", 422, 5000}, {5000, "1999", 0, 3001}, {1999, "1999", 0, 0},
      {2500, "2501", 422, 2500}, {2500, "002000", 0, 500},
  };
  for (const Case& c : cases) {
    // A new player for each case, since a request filed by an earlier case would block the next
    // with 409.
    Client& p = PlayerWith(c.balance);
    const std::string node = "WithDraw/List/" + p.player;
    // PlayerWith books a row of its own, so the test compares against this count instead of a
    // fixed number.
    const std::size_t rows_before = core().wallet().Ledger(p.player).size();
    json r = p.Send("withdraw.request", Withdrawal(c.amount));
    const std::string what = std::to_string(c.balance) + " - " + c.amount;
    if (c.code == 0) {
      ASSERT_EQ(r["ok"], true) << what << ": " << r.dump();
      EXPECT_EQ(r["result"], json({{"balance", c.after}})) << what;
      EXPECT_EQ(Balance(p.player), json(c.after)) << what;  // stored as a number
      json filed = Withdrawal(c.amount);
      // Going through a number drops leading zeros, as the server does: "002000" is stored as
      // "2000".
      filed["Amount"] = std::to_string(std::stoll(c.amount));
      EXPECT_EQ(Stored(node), filed) << what;
      ASSERT_EQ(core().wallet().Ledger(p.player).size(), rows_before + 1) << what;
      const LedgerRow row = core().wallet().Ledger(p.player).back();
      // A charge is a negative delta: 3001 - 5000 = -1999.
      EXPECT_EQ(row.delta, c.after - c.balance) << what;
      EXPECT_EQ(row.reason, "withdraw.request") << what;
      // The request node and a tag of this booking alone: no two withdrawals share it.
      EXPECT_EQ(row.reference.rfind(node + "#" + std::to_string(core().wallet().start()) + ".", 0), 0u) << row.reference;
    } else {
      EXPECT_EQ(r.value("code", 0), c.code) << what << ": " << r.dump();
      EXPECT_EQ(Balance(p.player), json(c.balance)) << what;
      EXPECT_TRUE(Stored(node).is_null()) << what;
      // A refusal must not leave a ledger row either, or the sum would no longer match the
      // untouched balance.
      EXPECT_EQ(core().wallet().Ledger(p.player).size(), rows_before) << what;
    }
  }
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(FilingTest, OtherWithdrawalRefusalsChargeNothing) {
  Client& p = PlayerWith(3000);
  json no_service = Withdrawal("2000");
  // The fixture's withdrawal has only HaveNagad set, so this leaves no service to pay through.
  no_service["HaveNagad"] = "False";
  EXPECT_EQ(p.Code("withdraw.request", no_service), 400);
  json no_phone = Withdrawal("2000");
  no_phone.erase("PhoneNumber");
  EXPECT_EQ(p.Code("withdraw.request", no_phone), 400);
  EXPECT_EQ(NewClient().Code("withdraw.request", Withdrawal("2000")), 401);
  Client& fresh = EmailPlayer("", false);
  EXPECT_EQ(fresh.Code("withdraw.request", Withdrawal("2000")), 422);
  // An unreadable balance is neither taken as zero nor overwritten. Because this write bypasses
  // the wallet, the check of balances against the ledger cannot be used in this test.
  core().database().Put(DbPath({"users", p.player, "CoinData"}), "lots");
  EXPECT_EQ(p.Code("withdraw.request", Withdrawal("2000")), 422);
  EXPECT_EQ(Balance(p.player), "lots");
  EXPECT_TRUE(Stored("WithDraw/List/" + p.player).is_null());
  EXPECT_TRUE(Stored("WithDraw/List/" + fresh.player).is_null());
}

TEST_F(FilingTest, AnOpenWithdrawalBlocksTheNextAndRacingOnesChargeOnce) {
  Client& p = PlayerWith(9000, "twice@example.com");
  Client& again = NewClient();
  again.Ok("auth.signIn", {{"email", "twice@example.com"}, {"password", "secret-pass"}});
  Client* conns[] = {&p, &again};
  // 9000 covers both charges of 3000, so the loser cannot fail for lack of coins and its 409 must
  // come from the open request. One charge leaves 6000; two would leave 3000.
  auto [r0, r1] = Race([&](int i) { return conns[i]->Send("withdraw.request", Withdrawal("3000")); });
  ASSERT_NE(r0["ok"], r1["ok"]) << r0.dump() << " " << r1.dump();
  const json& lost = r0["ok"] == true ? r1 : r0;
  EXPECT_EQ(lost.value("code", 0), 409);
  EXPECT_EQ(lost.value("message", ""), "Can't send another withdraw request before finish one");
  EXPECT_EQ(Balance(p.player), 6000);
  // Later attempts, whatever their amount, find the open request first.
  EXPECT_EQ(p.Code("withdraw.request", Withdrawal("1000")), 409);
  EXPECT_EQ(Balance(p.player), 6000);
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(FilingTest, NoPlainWriteFilesChangesOrRemovesARequest) {
  Client& p = PlayerWith(5000);
  Client& other = EmailPlayer();
  p.Ok("deposit.request", Deposit("500"));
  p.Ok("withdraw.request", Withdrawal("2000"));
  Client& admin = Console();
  const std::string deposit = "CoinRequest/List/" + p.player;
  const std::string withdrawal = "WithDraw/List/" + p.player;
  // The other player has no withdrawal open, so writes to this slot are not refused because
  // something is already there.
  const std::string free_slot = "WithDraw/List/" + other.player;
  struct Attempt {
    const char* what;
    Client* who;
    const char* op;
    json args;
  };
  // The requests written here are well formed, and the transaction's expected null matches the
  // empty slot. That leaves the path itself as the reason for each refusal, for the admin role
  // too.
  const Attempt attempts[] = {
      {"file a withdrawal without a charge", &other, "db.setRaw", {{"path", free_slot}, {"json", Withdrawal("5000").dump()}}},
      {"file a deposit by set", &other, "db.set", {{"path", "CoinRequest/List/" + other.player}, {"value", Deposit("9")}}},
      {"raise an open request", &p, "db.set", {{"path", deposit + "/Amount"}, {"value", "99999"}}},
      {"withdraw the own request", &p, "db.remove", {{"path", withdrawal}}},
      {"the admin files for a player", &admin, "db.set", {{"path", free_slot}, {"value", Withdrawal("5000")}}},
      {"the admin removes a request", &admin, "db.remove", {{"path", deposit}}},
      {"a transaction files one", &other, "db.transaction",
       {{"ops", {{{"path", free_slot}, {"expect", nullptr}, {"value", Withdrawal("5000")}}}}}},
  };
  json before = Stored("");
  for (const Attempt& a : attempts) {
    json r = a.who->Send(a.op, a.args);
    EXPECT_EQ(r.value("code", 0), 403) << a.what << ": " << r.dump();
    // The text separates this rule from an ordinary 403 for touching another player's data.
    EXPECT_NE(r.value("message", "").find("server record"), std::string::npos) << a.what << ": " << r.dump();
  }
  // The HTTP route must keep the same rule as the socket operations, even with a valid token.
  EXPECT_EQ(Http("PUT", "/db/" + free_slot, other.token, Withdrawal("5000").dump()).status, 403);
  // One comparison after all attempts is enough, as any write that got through would still show.
  EXPECT_EQ(Stored(""), before);
  // Reads: the own request by its player, every list by the admin role, nothing else.
  EXPECT_EQ(p.Get(withdrawal)["exists"], true);
  EXPECT_EQ(other.Code("db.get", {{"path", withdrawal}}), 403);
  // Reading the list would show every player's request, so a player is refused the parent node as
  // well.
  EXPECT_EQ(other.Code("db.get", {{"path", "CoinRequest/List"}}), 403);
  EXPECT_EQ(admin.Get("CoinRequest")["value"]["List"][p.player]["Amount"], "500");
  EXPECT_EQ(admin.Get("WithDraw/List")["value"][p.player]["Amount"], "2000");
}

}  // namespace
}  // namespace khela::testing
