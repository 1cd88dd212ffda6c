/*
 * Tests the referral reward at two levels: the server op called directly with hand-made sessions,
 * and the Referral component on a device that is signed in. The op tests seed players through the
 * operator's access and read back balances, referral records and ledger rows, which shows both
 * what a claim pays and that a refusal leaves no trace. A pair of players is paid once, whichever
 * of the two claims, and both get 15 coins.
 */
#include "accounts/referral.h"

#include <atomic>
#include <thread>

#include "accounts_fixture.h"
#include "server/core/op.h"
#include "server/wallet/wallet.h"

namespace khela {
namespace {

class ReferralOpTest : public AccountsTest {
 protected:
  // The balance is passed as JSON so that a test can seed it as text or as a number.
  void Player(const std::string& id, const nlohmann::json& coin) {
    server.OperatorSet("users/" + id, {{"Name", id}, {"CoinData", coin}});
  }
  // Makes a session without signing in. The op takes the claimant from player_id, while the code
  // names the other player.
  Session As(const std::string& id) {
    Session s;
    s.player_id = id;
    s.kind = AccountKind::Email;
    return s;
  }
  // The op's refusal code, or 0 when it paid.
  int Claim(const std::string& me, const nlohmann::json& code) {
    Session s = As(me);
    try {
      server.core().Call(s, {{"op", kReferralOp}, {"code", code}});
      return 0;
    } catch (const OpError& e) {
      // Only OpError is turned into a number; another exception escapes and fails the test.
      return e.code;
    }
  }
  nlohmann::json Coin(const std::string& id) { return server.OperatorGet("users/" + id + "/CoinData"); }
  nlohmann::json Referred(const std::string& id) { return server.OperatorGet("users/" + id + "/ReferredPlayer"); }
};

// A starts with text and B with a number, yet both balances come back as text: "100" becomes "115"
// and 40 becomes "55".
TEST_F(ReferralOpTest, FirstClaimPaysBothAsTextAndRecordsBothSides) {
  Player("A", "100");
  Player("B", 40);
  ASSERT_EQ(Claim("B", "A"), 0);
  EXPECT_EQ(Coin("A"), "115");
  EXPECT_EQ(Coin("B"), "55");
  // Each player's record is keyed by the other's id, so the pair can be found from either side.
  EXPECT_EQ(Referred("A"), nlohmann::json({{"B", "Got Coin From this"}}));
  EXPECT_EQ(Referred("B"), nlohmann::json({{"A", "Got Coin From this"}}));
  for (const char* id : {"A", "B"}) {
    auto rows = server.core().wallet().Ledger(id);
    ASSERT_EQ(rows.size(), 1u) << id;
    // The payment leaves exactly one ledger row per player, with the op's name as its reason.
    EXPECT_EQ(rows[0].delta, 15);
    EXPECT_EQ(rows[0].reason, kReferralOp);
  }
  EXPECT_EQ(server.core().wallet().Ledger("A")[0].balance_after, 115);
}

TEST_F(ReferralOpTest, RefusalsChangeNothing) {
  Player("A", "100");
  Player("B", "40");
  Player("C", "7");
  // This claim pays, so that the first two cases below meet a pair that is already recorded.
  ASSERT_EQ(Claim("B", "A"), 0);
  struct Case { const char* me; nlohmann::json code; int expected; };
  const Case cases[] = {
      {"B", "A", 409},          // again
      {"A", "B", 409},          // the other way round
      {"B", "B", 422},          // own code
      {"B", "nobody", 404},     // no such player
      {"B", "A/CoinData", 400}, // a path, not a player id
      {"B", "", 400},
      {"B", 5, 400},
      {"ghost", "C", 422},      // the claimant has no balance
  };
  // Claim gives 0 for a payment, so a case that wrongly paid would show up here as well as in the
  // balances below.
  for (const Case& c : cases) EXPECT_EQ(Claim(c.me, c.code), c.expected) << c.me << " " << c.code.dump();
  EXPECT_EQ(Coin("A"), "115");
  EXPECT_EQ(Coin("B"), "55");
  EXPECT_EQ(Coin("C"), "7");
  EXPECT_EQ(Referred("C"), nullptr);
  // A refused claim must not create a record for a claimant who has none.
  EXPECT_EQ(server.OperatorGet("users/ghost"), nullptr);
  // A third player is still a fresh pair for B.
  EXPECT_EQ(Claim("B", "C"), 0);
  // B now has two rewards, 40 + 15 + 15 = 70, and C goes from 7 to 22.
  EXPECT_EQ(Coin("B"), "70");
  EXPECT_EQ(Coin("C"), "22");
}

// Even threads claim as B with A's code and odd ones as A with B's. Both directions race for the
// same pair, so a guard that looked at the claimant alone would pay twice.
TEST_F(ReferralOpTest, RacingClaimsForOnePairPayOnce) {
  Player("A", "100");
  Player("B", "40");
  std::atomic<int> paid{0}, refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The index is captured by value, because the loop goes on changing its own while the
      // threads run.
      Session s = As(i % 2 ? "A" : "B");
      try {
        server.core().Call(s, {{"op", kReferralOp}, {"code", i % 2 ? "B" : "A"}});
        ++paid;
      } catch (const OpError& e) {
        // Other codes are not counted, so one paid and seven refused accounts for all eight
        // threads.
        if (e.code == 409) ++refused;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(paid.load(), 1);
  EXPECT_EQ(refused.load(), 7);
  EXPECT_EQ(Coin("A"), "115");
  EXPECT_EQ(Coin("B"), "55");
}

TEST_F(ReferralOpTest, NeedsASignedInPlayer) {
  Player("A", "100");
  // This session has no player filled in. The test accepts any OpError and then checks that A's
  // balance stayed as it was.
  Session nobody;
  EXPECT_THROW(server.core().Call(nobody, {{"op", kReferralOp}, {"code", "A"}}), OpError);
  EXPECT_EQ(Coin("A"), "100");
}

// --- the menu's component on a device ---

struct ReferralDevice : Device {
  ReferralDevice(TestServer& server, const std::string& dir) : Device(server, dir) {
    GameObject& canvas = engine->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    referral = &engine->CreateObject("Referral").AddComponent<Referral>();
    referral->ReferralCode = &AddField(*engine, canvas, "ReferralCode");
    referral->ReferralMessage = &AddLabel(*engine, canvas, "ReferralMessage");
  }
  // The old message must be cleared before GetCoin, since the wait ends as soon as the label has
  // text and would otherwise return the previous outcome. If no message comes in time, the result
  // is empty and the caller's comparison fails.
  std::string Enter(const std::string& code) {
    Type("ReferralCode", code);
    referral->ReferralMessage->text.clear();
    referral->GetCoin();
    RunUntil([this] { return !referral->ReferralMessage->text.empty(); }, 120);
    return referral->ReferralMessage->text;
  }
  Referral* referral = nullptr;
};

class ReferralTest : public AccountsTest {};

TEST_F(ReferralTest, EachOutcomeHasItsMessageAndLogLine) {
  std::string a = MakeEmailPlayer("a@b.com");
  std::string b = MakeEmailPlayer("b@b.com");
  ReferralDevice d(server, DeviceDir("B"));
  ASSERT_TRUE(d.Await(d.connection->SignInWithEmail("b@b.com", "secret123")));
  // The test signs in through the connection and not through the form, so it stores the player's
  // id itself.
  d.save().SetString("PlayerID", b);
  // Typed with spaces between its characters.
  std::string spaced;
  for (char c : a) (spaced += c) += ' ';
  LogCapture log;
  EXPECT_EQ(d.Enter(" " + spaced), "You and your friend got 15 coins");
  EXPECT_TRUE(log.Contains("GETTING COIN"));
  // The leading space and those between the characters are gone from the code that is kept.
  EXPECT_EQ(d.referral->CODE, a);
  // Both players started with 50, so one reward makes 65.
  EXPECT_EQ(server.OperatorGet("users/" + a + "/CoinData"), "65");
  EXPECT_EQ(server.OperatorGet("users/" + b + "/CoinData"), "65");
  // Drops the lines of the first claim, so that the next check can match only new ones.
  log.Clear();
  EXPECT_EQ(d.Enter(a), "You have already claimed this code");
  EXPECT_TRUE(log.Contains("ALREADY GET COIN"));
  EXPECT_EQ(d.Enter("nobody-here"), "No player has this code");
  size_t sent = d.Sent();
  EXPECT_EQ(d.Enter(b), "That is your own code");
  // Nothing was sent, so the player's own code is refused on the device without asking the server.
  EXPECT_EQ(d.Sent(), sent);
  EXPECT_EQ(server.OperatorGet("users/" + b + "/CoinData"), "65");
}

}  // namespace
}  // namespace khela
