// A money request (CallOnce) whose answer a dropped link took goes again with its
// request key on the next link, and the server acts once; with no new link coming,
// or after a sign-out, it fails instead of going again.
#include <nlohmann/json.hpp>

#include "client_fixture.h"
#include "server/requests/request_ops.h"
#include "server/wallet/wallet.h"

namespace khela {
namespace {

using nlohmann::json;

class MoneyRetryTest : public ClientTest {
 protected:
  MoneyRetryTest() {
    requests::InstallRequestOps(server.core());
    server.core().wallet().Register("test.pay", [](WalletTxn& t, const Session&, const json& args) {
      return json{{"balance", t.Change(args["player"].get<std::string>(), args["delta"].get<std::int64_t>(),
                                       CoinForm::Number, "test")}};
    });
  }

  // A signed-in player with 3000 coins on a client whose link the test can drop.
  ServiceConnection& Player(bool reconnect) {
    ServiceConnection& c = NewClient();
    if (reconnect) c.BindReachability(engine);
    id = SignUpPlayer(c, "rana@example.com");
    server.core().wallet().Run("test.pay", Session{}, {{"player", id}, {"delta", 2950}});
    return c;
  }

  static json Withdrawal() {
    return {{"haveBkash", "True"}, {"HaveNagad", "False"}, {"PhoneNumber", "01711000002"}, {"Amount", "2000"}};
  }

  int Withdrawals() {
    int n = 0;
    for (const auto& row : server.core().wallet().Ledger(id)) n += row.reason == "withdraw.request";
    return n;
  }

  // Runs frames until the task is done, long enough for a reconnection or two.
  template <typename T>
  void Settle(const Task<T>& t) {
    for (int i = 0; i < 600 && !t.IsCompleted(); ++i) Frames(1);
  }

  std::string id;
};

TEST_F(MoneyRetryTest, AnAnswerLostWithTheLinkIsAskedForAgainWithTheSameKeyAndTheServerActsOnce) {
  ServiceConnection& c = Player(true);
  InProcessTransport* link = server.lastLink();
  link->Hold();  // the server acts, its answer never arrives
  Task<json> asked = c.CallOnce("withdraw.request", Withdrawal());
  Frames(1);
  ASSERT_EQ(Withdrawals(), 1);
  link->Drop();
  Settle(asked);
  ASSERT_TRUE(asked.IsCompletedSuccessfully()) << asked.error().message;
  EXPECT_EQ(asked.Result()["balance"], 1000);
  EXPECT_EQ(Withdrawals(), 1) << "the repeat charged again";
  EXPECT_EQ(server.OperatorGet("users/" + id + "/CoinData"), 1000);
  EXPECT_EQ(server.linksMade(), 2u);

  // A new call is a new action: it is refused as the open request it would duplicate.
  EXPECT_EQ(FailCode(c.CallOnce("withdraw.request", Withdrawal())), 409);
}

TEST_F(MoneyRetryTest, WithNoNewLinkComingOrAfterASignOutTheLostRequestFailsAndIsNotSentAgain) {
  {
    ServiceConnection& c = Player(false);
    server.lastLink()->Hold();
    Task<json> asked = c.CallOnce("withdraw.request", Withdrawal());
    Frames(1);
    server.lastLink()->Drop();
    EXPECT_EQ(FailCode(asked), ServiceError::LinkLost);
    EXPECT_EQ(server.linksMade(), 1u);
  }
  ServiceConnection& d = NewClient();
  d.BindReachability(engine);
  ASSERT_TRUE(Ok(d.SignInWithEmail("rana@example.com", "secret123")));
  server.OperatorSet("WithDraw/List/" + id, nullptr);
  server.core().wallet().Run("test.pay", Session{}, {{"player", id}, {"delta", 2000}});
  server.lastLink()->Hold();
  const std::size_t links = server.linksMade();
  Task<json> asked = d.CallOnce("withdraw.request", Withdrawal());
  Frames(1);
  server.lastLink()->Drop();
  d.SignOut();
  Settle(asked);
  EXPECT_EQ(FailCode(asked), ServiceError::NotSignedIn);
  for (int i = 0; i < 600 && d.linkState() != LinkState::Open; ++i) Frames(1);
  ASSERT_EQ(d.linkState(), LinkState::Open);
  Frames(5);
  EXPECT_GT(server.linksMade(), links);
  EXPECT_EQ(Withdrawals(), 2) << "each request acted once, and none went again on the new link";
}

}  // namespace
}  // namespace khela
