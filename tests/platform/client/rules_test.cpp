// The access rules and the coin rules as a client meets them: every refusal comes
// back as a failed task with a clear code and message, and nothing is written.
#include <gtest/gtest.h>

#include "client_fixture.h"

namespace khela {
namespace {

using nlohmann::json;

// Plays two signed-up players against each other, a as me and b as other. Requests go through the
// client, while OperatorSet and OperatorGet reach the stored data directly, so a test can seed
// what a player may not write and check what a refusal left behind.
class RulesTest : public ClientTest {
 protected:
  void SetUp() override {
    me = SignUpPlayer(a, "a@example.com", "Alo");
    other = SignUpPlayer(b, "b@example.com", "Bijoy");
    ASSERT_FALSE(me.empty());
    ASSERT_FALSE(other.empty());
    // The capitals and the inner space matter: AdminRoleByCodeOnly tries near misses of this text.
    server.OperatorSet("Admin/Code", "Open Sesame");
  }
  DatabaseReference Root(ServiceConnection& c) { return c.RootReference(); }

  // Bound while the fixture is constructed, so both clients exist by the time SetUp signs them up.
  ServiceConnection& a = NewClient();
  ServiceConnection& b = NewClient();
  std::string me, other;
};

// Neither a real player's node nor an unused path is open to a client that has not signed in. The
// operator's read at the end shows that the refused write left no node.
TEST_F(RulesTest, NothingWithoutASession) {
  ServiceConnection& anon = NewClient();
  EXPECT_EQ(FailCode(Root(anon).Child("users").Child(me).GetValue()), wire::Code::NotSignedIn);
  EXPECT_EQ(FailCode(Root(anon).Child("users/nobody/Name").SetValue("x")), wire::Code::NotSignedIn);
  EXPECT_TRUE(server.OperatorGet("users/nobody").is_null());
}

TEST_F(RulesTest, RefusedOperations) {
  const std::string mine = "users/" + me;
  const std::string theirs = "users/" + other;
  // Both players get an open deposit request up front. The cases below can then try to read the
  // other's, and to overwrite or remove the own one, with a real entry at stake.
  server.OperatorSet("CoinRequest/List/" + other,
                     json::parse(R"({"ByBkash":"True","ByNagad":"False","PhoneNumber":"017","Amount":"100","Transaction":"T1"})"));
  server.OperatorSet("CoinRequest/List/" + me,
                     json::parse(R"({"ByBkash":"True","ByNagad":"False","PhoneNumber":"017","Amount":"500","Transaction":"T2"})"));

  // One forbidden operation: its label for failure messages, its running task and the code it must
  // fail with.
  struct Case {
    const char* what;
    Task<Unit> task;
    int code;
  };
  DatabaseReference root = Root(a);
  // Turns a read's task into a Task<Unit>, so reads and writes fit in the same Case. The error is
  // passed on unchanged and the snapshot is dropped. The callback's copy of u completes the task
  // returned here, so copies must share one state.
  auto read = [](Task<DataSnapshot> t) {
    Task<Unit> u;
    t.OnComplete([u](const Task<DataSnapshot>& r) mutable {
      if (r.IsFaulted()) u.Fail(r.error());
      else u.Complete(Unit{});
    });
    return u;
  };
  // The operations start as the cases are pushed, before any of them is awaited. They must not
  // depend on each other's outcome, which holds as long as all are refused.
  std::vector<Case> cases;
  cases.push_back({"read another player's node", read(root.Child(theirs).GetValue()), wire::Code::Forbidden});
  cases.push_back({"write another player's node", root.Child(theirs + "/Name").SetValue("Hacked"), wire::Code::Forbidden});
  cases.push_back({"read Admin/Code", read(root.Child("Admin/Code").GetValue()), wire::Code::Forbidden});
  cases.push_back({"write Admin/Code", root.Child("Admin/Code").SetValue("mine"), wire::Code::Forbidden});
  cases.push_back({"read the deposit request list", read(root.Child("CoinRequest/List").GetValue()), wire::Code::Forbidden});
  cases.push_back({"read the withdrawal request list", read(root.Child("WithDraw/List").GetValue()), wire::Code::Forbidden});
  cases.push_back({"read another player's request", read(root.Child("CoinRequest/List").Child(other).GetValue()),
                   wire::Code::Forbidden});
  cases.push_back({"a second open deposit request",
                   root.Child("CoinRequest/List").Child(me).SetRawJsonValue(R"({"Amount":"900"})"), wire::Code::Forbidden});
  // Nothing is seeded under WithDraw/List, so this is a first request and is not turned down for
  // being a second one.
  cases.push_back({"file a withdrawal request without its charge",
                   root.Child("WithDraw/List").Child(me).SetRawJsonValue(
                       R"({"haveBkash":"True","HaveNagad":"False","PhoneNumber":"017","Amount":"100"})"),
                   wire::Code::Forbidden});
  cases.push_back({"remove the own open request", root.Child("CoinRequest/List").Child(me).RemoveValue(),
                   wire::Code::Forbidden});
  // From here the balance is attacked by several routes: as a number, as text, among other
  // children, through the whole record, and by removal of the value or its parent. A rule guarding
  // just one path or type would let another route through.
  cases.push_back({"set the own balance", root.Child(mine + "/CoinData").SetValue(1000000), wire::Code::Forbidden});
  cases.push_back({"set the own balance as text", root.Child(mine + "/CoinData").SetValue("1000000"), wire::Code::Forbidden});
  // Name alone is not what is at issue; the CoinData key beside it has to sink the whole update.
  cases.push_back({"update the balance among children",
                   root.Child(mine).UpdateChildren(json{{"Name", "Alo"}, {"CoinData", 999}}), wire::Code::Forbidden});
  cases.push_back({"replace the player node with a richer record",
                   root.Child(mine).SetRawJsonValue(R"({"Name":"Alo","CoinData":"5000"})"), wire::Code::Forbidden});
  cases.push_back({"remove the balance", root.Child(mine + "/CoinData").RemoveValue(), wire::Code::Forbidden});
  cases.push_back({"remove the player node (and its balance)", root.Child(mine).RemoveValue(), wire::Code::Forbidden});
  cases.push_back({"read the match log", read(root.Child("MatchLog").GetValue()), wire::Code::Forbidden});
  // Keys are two player ids joined by "Vs". Here the other player's id leads, while the next case
  // puts the caller's own first; both are refused.
  cases.push_back({"a match log entry under another id", root.Child("MatchLog").Child(other + "Vs" + me).SetValue("{}"),
                   wire::Code::Forbidden});
  cases.push_back({"the own match log entry (the server writes it)",
                   root.Child("MatchLog").Child(me + "Vs" + other).SetValue("{}"), wire::Code::Forbidden});
  cases.push_back({"write outside every rule", root.Child("Elsewhere/x").SetValue(1), wire::Code::Forbidden});

  // A case that was allowed stops the test at once, because its task has no error to inspect.
  for (Case& c : cases) {
    Await(c.task);
    ASSERT_TRUE(c.task.IsFaulted()) << c.what << " was allowed";
    EXPECT_EQ(c.task.error().code, c.code) << c.what << ": " << c.task.error().message;
    EXPECT_FALSE(c.task.error().message.empty()) << c.what;
  }
  // Nothing of it was written.
  EXPECT_EQ(server.OperatorGet(theirs + "/Name"), "Bijoy");
  EXPECT_EQ(server.OperatorGet(mine + "/CoinData"), "50");
  EXPECT_EQ(server.OperatorGet("Admin/Code"), "Open Sesame");
  // Still 500 means that neither the second request, with its 900, nor the removal touched the
  // seeded entry.
  EXPECT_EQ(server.OperatorGet("CoinRequest/List/" + me + "/Amount"), "500");
  EXPECT_TRUE(server.OperatorGet("MatchLog").is_null());
  EXPECT_TRUE(server.OperatorGet("Elsewhere").is_null());
  EXPECT_TRUE(server.OperatorGet("WithDraw/List").is_null());
}

// Counterpart to the refused reads above: the list as a whole is closed, yet a player may read the
// entry under the own id.
TEST_F(RulesTest, TheOwnRequestIsReadable) {
  server.OperatorSet("WithDraw/List/" + me,
                     json::parse(R"({"haveBkash":"True","HaveNagad":"False","PhoneNumber":"017","Amount":"100"})"));
  auto own = Root(a).Child("WithDraw/List").Child(me).GetValue();
  ASSERT_TRUE(Ok(own));
  EXPECT_TRUE(own.Result().HasChildren());
}

// A transaction is one more way to write the balance. The update function ignores the current
// value and offers 999999, and the stored 50 must survive.
TEST_F(RulesTest, BalanceTransactionIsRefused) {
  auto t = Root(a).Child("users").Child(me).Child("CoinData").RunTransaction(
      [](const json&) -> std::optional<json> { return json("999999"); });
  EXPECT_EQ(FailCode(t), wire::Code::Forbidden);
  EXPECT_EQ(server.OperatorGet("users/" + me + "/CoinData"), "50");
}

// Uses a fresh account without a record, since the players from SetUp already have theirs.
TEST_F(RulesTest, EmailRecordOnlyInItsValidatedForm) {
  ServiceConnection& c = NewClient();
  auto t = c.CreateUserWithEmail("greedy@example.com", "secret123");
  ASSERT_TRUE(Ok(t));
  DatabaseReference node = Root(c).Child("users").Child(t.Result().userId);
  // Two near misses: the right type with the wrong amount, then the right amount as a number
  // instead of text. Both must leave the node absent, so that the valid write after them is truly
  // the first.
  EXPECT_EQ(FailCode(node.SetRawJsonValue(R"({"Name":"G","Gmail":"g","PhoneNumber":"1","CoinData":"5000"})")),
            wire::Code::Forbidden);
  EXPECT_EQ(FailCode(node.SetRawJsonValue(R"({"Name":"G","Gmail":"g","PhoneNumber":"1","CoinData":50})")),
            wire::Code::Forbidden);
  EXPECT_TRUE(server.OperatorGet("users/" + t.Result().userId).is_null());
  ASSERT_TRUE(Ok(node.SetRawJsonValue(R"({"Name":"G","Gmail":"g","PhoneNumber":"1","CoinData":"50"})")));
  // Once the record exists, writing it again (allowed or not) cannot mint another 50.
  Await(node.SetRawJsonValue(R"({"Name":"G2","Gmail":"g","PhoneNumber":"1","CoinData":"50"})"));
  EXPECT_EQ(server.OperatorGet("users/" + t.Result().userId + "/CoinData"), "50");
  // The balance alone could not reveal a second grant that was overwritten. The ledger can:
  // exactly one row, with a delta of 50, means the starting coins were booked once.
  auto ledger = c.Call("wallet.ledger", json::object());
  ASSERT_TRUE(Ok(ledger));
  ASSERT_EQ(ledger.Result()["rows"].size(), 1u);
  EXPECT_EQ(ledger.Result()["rows"][0]["delta"], 50);
}

// The same list read is tried before and after the unlock, so the change in its outcome comes from
// the role. The role widens reading to requests and other players, but balances stay closed to
// direct writes.
TEST_F(RulesTest, AdminRoleByCodeOnly) {
  EXPECT_EQ(FailCode(a.UnlockAdmin("open sesame")), wire::Code::Forbidden);  // case matters
  EXPECT_EQ(FailCode(a.UnlockAdmin("Open Sesame ")), wire::Code::Forbidden); // no trimming
  EXPECT_EQ(FailCode(Root(a).Child("CoinRequest/List").GetValue()), wire::Code::Forbidden);
  ASSERT_TRUE(Ok(a.UnlockAdmin("Open Sesame")));
  auto lists = Root(a).Child("CoinRequest/List").GetValue();
  EXPECT_TRUE(Ok(lists));
  auto theirs = Root(a).Child("users").Child(other).GetValue();
  ASSERT_TRUE(Ok(theirs));
  EXPECT_EQ(theirs.Result().Child("Name").Value(), "Bijoy");
  // Not even the admin reads the code, nor sets a balance directly.
  EXPECT_EQ(FailCode(Root(a).Child("Admin/Code").GetValue()), wire::Code::Forbidden);
  EXPECT_EQ(FailCode(Root(a).Child("users").Child(other).Child("CoinData").SetValue("100000")), wire::Code::Forbidden);
  EXPECT_EQ(server.OperatorGet("users/" + other + "/CoinData"), "50");
}

// Five wrong guesses, guess0 to guess4, use up the allowance, so the sixth attempt fails with a
// different code although its text is right.
TEST_F(RulesTest, AdminCodeAttemptsAreLimited) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FailCode(b.UnlockAdmin("guess" + std::to_string(i))), wire::Code::Forbidden);
  // Even the right code is turned away until the window passes.
  EXPECT_EQ(FailCode(b.UnlockAdmin("Open Sesame")), AuthError::TooManyRequests);
  // Moves the server's clock on by 16 minutes, 960000 ms, instead of waiting for the window to
  // pass.
  server.AdvanceMs(16 * 60 * 1000);
  EXPECT_TRUE(Ok(b.UnlockAdmin("Open Sesame")));
}

}  // namespace
}  // namespace khela
