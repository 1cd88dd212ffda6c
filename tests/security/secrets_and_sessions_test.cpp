// Secrets and sessions under attack: the admin code through every whole-tree read,
// guessing it from many accounts, a stolen session after its owner signs out or
// resets the password, idle sessions, and failed passwords sent all at once.
#include <thread>

#include "hostile_fixture.h"
#include "server/rooms/room_service.h"

namespace khela::testing {
namespace {

// The tests look for this text inside dumped JSON with a plain find. It holds only letters, spaces
// and a digit, so JSON escaping leaves it as it is. A quote or backslash in it would make those
// searches miss a leak.
constexpr const char* kCode = "Open Sesame 1";

class SecretsTest : public HostileTest {};

// Both ways of watching the root, an in-process subscription and a db.listen, are opened before
// the reads, so the write near the end has to pass through them too.
TEST_F(SecretsTest, TheAdminCodeLeavesTheServerByNoRead) {
  Client& admin = Admin();
  core().database().Put(DbPath::Parse("users/x/Name"), "n");
  std::vector<std::string> streamed;
  Session as_admin = admin.conn().session();
  auto sub = core().Subscribe(as_admin, "", [&](const json& snap) { streamed.push_back(snap.dump()); });
  admin.Ok("db.listen", {{"path", ""}});
  struct Read {
    std::string what;
    std::string op;
    json args;
    int code;  // 0: answers, without the code
  };
  // Null cannot match a root that holds users/x/Name, and "no" does not match the stored "n". The
  // 403 in those rows therefore shows that the path is judged before the expected value, and a
  // mismatch answer never gets to describe what is stored.
  const std::vector<Read> reads = {
      {"get the root", "db.get", {{"path", ""}}, 0},
      {"get Admin", "db.get", {{"path", "Admin"}}, 403},
      {"get the code", "db.get", {{"path", "Admin/Code"}}, 403},
      {"listen to Admin", "db.listen", {{"path", "Admin"}}, 403},
      {"transaction on the root", "db.transaction", {{"ops", {{{"path", ""}, {"expect", nullptr}, {"value", nullptr}}}}}, 403},
      {"transaction on the root, slash", "db.transaction", {{"ops", {{{"path", "/"}, {"expect", nullptr}, {"value", nullptr}}}}}, 403},
      {"transaction on the code", "db.transaction",
       {{"ops", {{{"path", "Admin/Code"}, {"expect", kCode}, {"value", kCode}}}}}, 403},
      {"transaction beside the root", "db.transaction",
       {{"ops", {{{"path", "users/x/Name"}, {"expect", "no"}, {"value", "m"}}, {{"path", ""}, {"expect", nullptr}, {"value", nullptr}}}}},
       403},
  };
  for (const auto& k : reads) {
    json r = admin.Send(k.op, k.args);
    // Refusals are searched as well as successes, since an error message could quote the code.
    EXPECT_EQ(r.dump().find(kCode), std::string::npos) << k.what << ": " << r.dump();
    if (k.code == 0) {
      EXPECT_EQ(r["ok"], true) << k.what;
    } else {
      EXPECT_EQ(r.value("code", 0), k.code) << k.what << ": " << r.dump();
    }
  }
  // A change below the root makes its watchers build a new snapshot, which must leave the code out
  // just as the first one did.
  core().database().Put(DbPath::Parse("users/x/Name"), "changed");
  for (const auto& e : admin.TakeEvents()) EXPECT_EQ(e.dump().find(kCode), std::string::npos) << e.dump();
  // One snapshot comes from subscribing and one from the write. Without this check the loop below
  // would pass on an empty list.
  ASSERT_GE(streamed.size(), 2u);
  for (const auto& s : streamed) EXPECT_EQ(s.find(kCode), std::string::npos) << s;
  core().Unsubscribe(sub);
  HttpResponse got = Http("GET", "/db", admin.token);
  EXPECT_EQ(got.status, 403);  // HTTP never carries the admin role
  EXPECT_EQ(got.body.find(kCode), std::string::npos);
  EXPECT_EQ(*core().database().Get(DbPath::Parse("users/x/Name")), "changed");
}

TEST_F(SecretsTest, GuessingTheCodeFromManyAccountsBacksOffServerWide) {
  core().database().Put(DbPath({"Admin", "Code"}), kCode);
  // Fresh accounts each stay under the per-player limit of 5.
  auto guess = [&](const std::string& code) { return EmailPlayer("", false).Send("admin.unlock", {{"code", code}}); };
  struct Step {
    std::int64_t advance_ms;
    std::string code;
    int expect;  // 0: unlocked
  };
  // On the test clock, guess 11 is wrong at 1000 and blocks until 3000, so guess 12 at 2000 is
  // refused. Guess 13 is wrong at 3000 and blocks until 7000: the right code fails at 6999 and
  // unlocks at 7000. A refused try does not lengthen the wait, or guess 13 would still be blocked.
  std::vector<Step> steps;
  for (int i = 0; i < 10; ++i) steps.push_back({0, "guess " + std::to_string(i), 403});  // free
  steps.push_back({0, "guess 10", 13});     // 1 s back-off after the 10th
  steps.push_back({0, kCode, 13});          // even the right code waits
  steps.push_back({1000, "guess 11", 403});
  steps.push_back({1000, "guess 12", 13});  // now 2 s
  steps.push_back({1000, "guess 13", 403});
  steps.push_back({3999, kCode, 13});       // 4 s not over yet
  steps.push_back({1, kCode, 0});
  int n = 0;
  for (const auto& s : steps) {
    AdvanceMs(s.advance_ms);
    json r = guess(s.code);
    ++n;
    if (s.expect == 0) {
      EXPECT_EQ(r["ok"], true) << "step " << n << ": " << r.dump();
    } else {
      EXPECT_EQ(r.value("code", 0), s.expect) << "step " << n << ": " << r.dump();
    }
  }
  std::string m = Http("GET", "/metrics").body;
  // Wrong are the ten free guesses plus guesses 11 and 13. The four refused are guess 10, guess 12
  // and the right code sent twice too early. A try made during the back-off is not counted as
  // wrong.
  EXPECT_NE(m.find("khela_admin_code_wrong_total 12"), std::string::npos) << m;
  EXPECT_NE(m.find("khela_admin_code_refused_total 4"), std::string::npos) << m;
  EXPECT_EQ(m.find(kCode), std::string::npos);
}

class SessionsTest : public HostileTest {
 protected:
  void SetUp() override { rooms::RoomService::Install(core()); }

  // The reset link's token from the newest mail.
  std::string LastResetToken() {
    auto mail = OutboxFiles("mail");
    if (mail.empty()) return "";
    auto pos = mail.back().find("token=");
    // Skips the six characters of "token=" and takes the 64 that follow. The result is empty when
    // there is no mail or no link in it.
    return pos == std::string::npos ? "" : mail.back().substr(pos + 6, 64);
  }
};

// Two connections share one token, and the second also holds a listener, a room seat and an
// in-process stream. One sign-out on the first must end them all.
TEST_F(SessionsTest, SigningOutEndsEveryLiveUseOfTheToken) {
  Client& owner = EmailPlayer();
  Client& thief = NewClient();  // resumed the owner's token elsewhere
  thief.Ok("auth.resume", {{"token", owner.token}});
  const std::string node = "users/" + owner.player;
  thief.Ok("db.listen", {{"path", node}});
  Client& other = EmailPlayer();
  thief.Ok("room.create", {{"name", "den"}});
  other.Ok("room.join", {{"name", "den"}});
  other.TakeEvents();
  int stream_ended = 0, stream_values = 0;
  // Looked up while the token is still live, because the result is dereferenced unchecked.
  Session stolen = *core().SessionForToken(owner.token);
  // A null snapshot marks the end of the stream, so it is counted apart from real values.
  core().Subscribe(stolen, node, [&](const json& snap) { snap.is_null() ? ++stream_ended : ++stream_values; });
  // Drops what the setup produced, so that the events read after the sign-out come from it alone.
  thief.TakeEvents();

  owner.Ok("auth.signOut");

  auto events = thief.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "auth.signedOut");
  EXPECT_EQ(stream_ended, 1);
  bool left = false;
  for (const auto& e : other.TakeEvents()) left |= e["event"] == "room.playerLeft";
  EXPECT_TRUE(left);
  struct Use {
    std::string what;
    std::function<int()> attempt;
    int code;
  };
  // The lambdas run only in the loop below, after the sign-out. Resuming on a new client shows
  // that the token itself is dead, not just the connection that used it.
  const std::vector<Use> uses = {
      {"read on the resumed connection", [&] { return thief.Code("db.get", {{"path", node}}); }, 401},
      {"call in the room", [&] { return thief.Code("room.call", {{"view", 1}, {"method", "M"}, {"args", json::array()}}); }, 401},
      {"resume the token again", [&] { return NewClient().Code("auth.resume", {{"token", owner.token}}); }, 401},
      {"HTTP with the token", [&] { return Http("GET", "/db/" + node, owner.token).status; }, 401},
  };
  for (const auto& u : uses) EXPECT_EQ(u.attempt(), u.code) << u.what;
  // A write to the watched node would reach any listener or stream that had outlived the session.
  core().database().Put(DbPath::Parse(node + "/Name"), "after");
  EXPECT_TRUE(thief.TakeEvents().empty());
  EXPECT_EQ(stream_ended, 1);
  EXPECT_EQ(stream_values, 1);  // the first value only
  ExpectEveryBalanceMatchesItsLedger();
}

TEST_F(SessionsTest, APasswordResetEndsAllTheAccountsSessions) {
  Client& first = EmailPlayer("reset@example.com");
  Client& second = NewClient();
  json acc = second.Ok("auth.signIn", {{"email", "reset@example.com"}, {"password", "secret-pass"}});
  second.token = acc["token"];
  Client& bystander = EmailPlayer();
  NewClient().Ok("auth.sendPasswordReset", {{"email", "reset@example.com"}});
  NewClient().Ok("auth.resetPassword", {{"token", LastResetToken()}, {"password", "new-secret"}});
  // Each session is tried twice: on its open connection, and by resuming its token on a new one.
  for (Client* c : {&first, &second}) {
    EXPECT_EQ(c->Code("db.get", {{"path", "users/" + first.player}}), 401);
    EXPECT_EQ(NewClient().Code("auth.resume", {{"token", c->token}}), 401);
  }
  // The reset must not reach sessions of other accounts.
  bystander.Ok("db.get", {{"path", "users/" + bystander.player}});
  NewClient().Ok("auth.signIn", {{"email", "reset@example.com"}, {"password", "new-secret"}});
}

TEST_F(SessionsTest, SessionsUnusedForThirtyDaysEnd) {
  Client& p = EmailPlayer();
  constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;
  struct Step {
    std::int64_t advance_ms;
    int expect;  // 0: resumed
  };
  // The second resume comes 58 days after sign-up, so it works only if the first restarted the
  // thirty days. One millisecond short of thirty days still passes and exactly thirty does not.
  // The last step shows that a refused resume does not revive the session.
  const std::vector<Step> steps = {{29 * kDay, 0}, {29 * kDay, 0}, {30 * kDay - 1, 0}, {30 * kDay, 401}, {0, 401}};
  int n = 0;
  for (const auto& s : steps) {
    AdvanceMs(s.advance_ms);
    json r = NewClient().Send("auth.resume", {{"token", p.token}});
    ++n;
    if (s.expect == 0) {
      EXPECT_EQ(r["ok"], true) << "step " << n << ": " << r.dump();
    } else {
      EXPECT_EQ(r.value("code", 0), s.expect) << "step " << n;
    }
  }
}

TEST_F(SessionsTest, ResumingTheHeldSessionChangesNothing) {
  Client& admin = Admin();
  const std::string node = "users/" + admin.player;
  admin.Ok("db.listen", {{"path", node}});
  admin.TakeEvents();
  admin.Ok("auth.resume", {{"token", admin.token}});
  EXPECT_TRUE(admin.conn().session().admin);
  admin.Ok("db.get", {{"path", "CoinRequest/List"}});
  core().database().Put(DbPath::Parse(node + "/Name"), "changed");
  // Exactly one event: none would mean the resume dropped the listener, two that it was registered
  // twice.
  EXPECT_EQ(admin.TakeEvents().size(), 1u);
}

// If a failure were counted only after its password check, many parallel tries could pass the
// limit before the first was recorded.
TEST_F(SessionsTest, FailedPasswordsSentAtOnceGetFiveChecks) {
  NewClient().Ok("auth.signUp", {{"email", "race@example.com"}, {"password", "right-one"}});
  constexpr int kAttempts = 30;
  std::vector<Client*> clients;
  // Clients and result slots are made before any thread starts. Each thread then uses its own
  // client and its own element of codes, so the test needs no lock.
  for (int i = 0; i < kAttempts; ++i) clients.push_back(&NewClient());
  std::vector<int> codes(kAttempts);
  std::vector<std::thread> threads;
  for (int i = 0; i < kAttempts; ++i)
    threads.emplace_back([&, i] {
      codes[i] = clients[i]->Send("auth.signIn", {{"email", "race@example.com"}, {"password", "wrong-one"}}).value("code", 0);
    });
  for (auto& t : threads) t.join();
  // Code 12 is a checked wrong password and 13 a refusal without a check. Five and twenty-five add
  // up to all thirty tries, so no other answer occurred.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 12), 5);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 13), kAttempts - 5);
}

}  // namespace
}  // namespace khela::testing
