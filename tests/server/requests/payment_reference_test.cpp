// A payment reference buys coins once: an accepted deposit's Transaction ID is never
// filed or accepted again, by its player or another, however it is typed; the console
// learns which open requests name a reference seen before.
#include "requests_fixture.h"

#include "server/db/database.h"
#include "server/requests/payment_references.h"

namespace khela::testing {
namespace {

class PaymentReferenceTest : public RequestsTest {
 protected:
  json Decide(const std::string& id, bool accept) {
    return Console().Send("admin.deposit.decide", {{"player", id}, {"accept", accept}});
  }
  bool Seen(const std::string& id) {
    return Console().Ok("admin.player.summary", {{"player", id}}).at("referenceSeen").get<bool>();
  }
};

TEST_F(PaymentReferenceTest, AnAcceptedReferenceIsNeverFiledAgainByAnyone) {
  Client& first = PlayerWith(100);
  Client& other = PlayerWith(100);
  first.Ok("deposit.request", Deposit("500", "TX-77"));
  ASSERT_EQ(Decide(first.player, true)["ok"], true);
  struct Case {
    Client* who;
    const char* transaction;
  };
  const Case cases[] = {{&first, "TX-77"}, {&other, "TX-77"}, {&other, "tx-77"}, {&other, " TX-77 "}, {&other, "TX -77"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transaction);
    json r = c.who->Send("deposit.request", Deposit("500", c.transaction));
    EXPECT_EQ(r.value("code", 0), 422) << r.dump();
    EXPECT_EQ(r.value("message", ""), requests::kUsedReferenceMessage);
    EXPECT_TRUE(Stored("CoinRequest/List/" + c.who->player).is_null());  // nothing filed
  }
  EXPECT_EQ(Balance(first.player), "600");
  EXPECT_EQ(Balance(other.player), 100);
  // Another payment is another reference.
  other.Ok("deposit.request", Deposit("500", "TX-78"));
  EXPECT_FALSE(Seen(other.player));
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(PaymentReferenceTest, OneReferenceFiledTwiceIsMarkedAndCreditsOnce) {
  Client& a = PlayerWith(100);
  Client& b = PlayerWith(100);
  Client& c = PlayerWith(100);
  a.Ok("deposit.request", Deposit("500", "TX-9"));
  b.Ok("deposit.request", Deposit("900", "tx-9"));
  c.Ok("deposit.request", Deposit("500", "TX-10"));
  EXPECT_TRUE(Seen(a.player));
  EXPECT_TRUE(Seen(b.player));
  EXPECT_FALSE(Seen(c.player));
  ASSERT_EQ(Decide(a.player, true)["ok"], true);
  // The second one can only be rejected: accepting it credits nothing and keeps it open.
  json again = Decide(b.player, true);
  EXPECT_EQ(again.value("code", 0), 409) << again.dump();
  EXPECT_EQ(again.value("message", ""), "This Transaction ID was accepted before: the request can only be rejected");
  EXPECT_EQ(Balance(b.player), 100);
  EXPECT_FALSE(Stored("CoinRequest/List/" + b.player).is_null());
  EXPECT_TRUE(Seen(b.player));
  EXPECT_EQ(Decide(b.player, false)["ok"], true);
  EXPECT_FALSE(Seen(b.player));  // no open request: nothing to mark
  EXPECT_EQ(Balance(a.player), "600");
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(PaymentReferenceTest, ReferencesAcceptedBeforeTheyWereKeptAreReadFromTheLedger) {
  Client& p = PlayerWith(100);
  // A deposit accepted by an earlier server, which kept only its ledger row.
  core().database().Transact([&](DbTxn& t) {
    t.Put(DbPath({"users", p.player, "CoinData"}), "600");
    t.AppendLedger({0, p.player, 500, 600, "admin.deposit.decide", "deposit:old-1", 1});
  });
  requests::BackfillPaymentReferences(core());
  requests::BackfillPaymentReferences(core());  // at every start: idempotent
  EXPECT_EQ(p.Send("deposit.request", Deposit("500", "OLD-1")).value("code", 0), 422);
  p.Ok("deposit.request", Deposit("500", "OLD-2"));
}

}  // namespace
}  // namespace khela::testing
