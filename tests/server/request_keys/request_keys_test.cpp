// Request keys on every money request: a repeat with the key of an answered request
// gets the first answer and changes nothing, also when it comes while the first is
// still committing; keys are the player's own, bounded, and kept for the keep time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "server/accounts/referral_op.h"
#include "server/ads/ad_service.h"
#include "server/core/core_fixture.h"
#include "server/games/games.h"
#include "server/requests/request_ops.h"
#include "server/rooms/room_service.h"
#include "support/commit_gate.h"

namespace khela::testing {
namespace {

// Which threads have reached a keyed wallet step.
class Arrivals {
 public:
  void Install(Wallet& wallet) {
    wallet.SetBeforeKeyedRun([this](const RequestKey&) {
      std::lock_guard lock(mu_);
      seen_.push_back(std::this_thread::get_id());
      cv_.notify_all();
    });
  }
  // Waits until `who` has arrived, or was answered without arriving.
  void WaitFor(std::thread::id who) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return answered_ || std::find(seen_.begin(), seen_.end(), who) != seen_.end(); });
  }
  void Answered() {
    std::lock_guard lock(mu_);
    answered_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::thread::id> seen_;
  bool answered_ = false;
};

// One money request ready to send: who sends it (and a second connection of the
// same player), the op and its arguments, and the ledger rows it adds when it acts.
struct Prepared {
  Client* who = nullptr;
  Client* again = nullptr;
  std::string op;
  json args;
  int rows = 0;
};

class RequestKeysTest : public CoreTest {
 protected:
  RequestKeysTest() { InstallModules(); }
  void InstallModules() {
    requests::InstallRequestOps(core());
    InstallReferralOp(core());
    ads::InstallAdService(core());
    rooms_ = rooms::RoomService::Install(core());
    games::GameConfig config;
    config.duelPrizes = {10, 20, 50, 100};
    games_ = games::RegisterGames(rooms_->lobby(), config);
    core().wallet().Register("test.pay", [](WalletTxn& t, const Session&, const json& args) {
      return json{{"balance", t.Change(args["player"].get<std::string>(), args["delta"].get<std::int64_t>(),
                                       CoinForm::Number, "test")}};
    });
    admin_ = &Admin();
  }
  ~RequestKeysTest() override {
    core().database().SetCommitHook(nullptr);
    core().wallet().SetBeforeKeyedRun(nullptr);
  }

  Client& PlayerWith(std::int64_t balance) {
    Client& c = EmailPlayer();
    core().wallet().Run("test.pay", Session{}, {{"player", c.player}, {"delta", balance - 50}});
    return c;
  }
  Client& SameAs(const Client& owner) { return Resumed(owner.token, owner.player); }
  Client& Resumed(const std::string& token, const std::string& player) {
    Client& c = NewClient();
    c.Ok("auth.resume", {{"token", token}});
    c.token = token;
    c.player = player;
    return c;
  }
  Client& SecondAdmin() {
    Client& c = SameAs(*admin_);
    c.Ok("admin.unlock", {{"code", "Open Sesame 1"}});
    return c;
  }

  static json Deposit() {
    return {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "01711000001"}, {"Amount", "500"},
            {"Transaction", "TX1"}};
  }
  static json Withdrawal() {
    return {{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "01711000002"}, {"Amount", "2000"}};
  }

  // Every money request, set up so that sending it once acts.
  std::vector<std::pair<std::string, std::function<Prepared()>>> Requests() {
    return {
        {"ad.complete",
         [&] {
           Client& p = PlayerWith(100);
           std::string view = p.Ok("ad.start", {{"unit", "Rewarded_Android"}}).value("view", "");
           AdvanceMs(15000);
           return Prepared{&p, &SameAs(p), "ad.complete", {{"view", view}}, 1};
         }},
        {"wheel.spin",
         [&] {
           Client& p = PlayerWith(100);
           return Prepared{&p, &SameAs(p), "wheel.spin", json::object(), 1};
         }},
        {"wallet.referral",
         [&] {
           Client& p = PlayerWith(100);
           Client& owner = PlayerWith(100);
           return Prepared{&p, &SameAs(p), "wallet.referral", {{"code", owner.player}}, 2};
         }},
        {"deposit.request",
         [&] {
           Client& p = PlayerWith(100);
           return Prepared{&p, &SameAs(p), "deposit.request", Deposit(), 0};
         }},
        {"withdraw.request",
         [&] {
           Client& p = PlayerWith(3000);
           return Prepared{&p, &SameAs(p), "withdraw.request", Withdrawal(), 1};
         }},
        {"admin.deposit.decide",
         [&] {
           Client& p = PlayerWith(100);
           p.Ok("deposit.request", Deposit());
           return Prepared{admin_, &SecondAdmin(), "admin.deposit.decide", {{"player", p.player}, {"accept", true}}, 1};
         }},
        {"admin.withdraw.decide",
         [&] {
           Client& p = PlayerWith(3000);
           p.Ok("withdraw.request", Withdrawal());
           return Prepared{admin_, &SecondAdmin(), "admin.withdraw.decide",
                           {{"player", p.player}, {"accept", true}}, 0};
         }},
        {"room.request.Spin",
         [&] {
           Client& a = PlayerWith(1000);
           Client& b = PlayerWith(1000);
           a.Ok("room.create", {{"name", "duel-" + a.player}, {"options", {{"logic", "duel"}}}});
           b.Ok("room.join", {{"name", "duel-" + a.player}});
           return Prepared{&a, &SameAs(a), "room.request", {{"method", "Spin"}, {"args", json::array()}}, 2};
         }},
    };
  }

  // Ledger rows of every player.
  std::int64_t LedgerRows() {
    std::int64_t n = 0;
    const json users = Tree().value("users", json::object());
    for (const auto& [player, record] : users.items())
      n += static_cast<std::int64_t>(core().wallet().Ledger(player).size());
    return n;
  }
  // Request keys kept, of every player and period.
  std::int64_t KeptKeys() {
    std::int64_t n = 0;
    auto kept = core().database().Get(DbPath::Parse("Admin/RequestKeys"));
    if (kept && kept->is_object())
      for (const auto& [player, periods] : kept->items())
        for (const auto& [period, keys] : periods.items()) n += static_cast<std::int64_t>(keys.size());
    return n;
  }
  json Tree() {
    auto v = core().database().Get(DbPath::Parse(""));
    return v ? *v : json();
  }
  static json Keyed(json args, const std::string& key) {
    args["requestKey"] = key;
    return args;
  }

  std::shared_ptr<rooms::RoomService> rooms_;
  std::shared_ptr<games::GameStats> games_;
  Client* admin_ = nullptr;
};

TEST_F(RequestKeysTest, EveryMoneyRequestSentTwiceWithOneKeyActsOnceAndAnswersAlike) {
  for (auto& [name, prepare] : Requests()) {
    SCOPED_TRACE(name);
    Prepared r = prepare();
    const std::int64_t rows_before = LedgerRows();
    const json first = r.who->Send(r.op, Keyed(r.args, "key-1-" + name));
    ASSERT_EQ(first.value("ok", false), true) << first.dump();
    EXPECT_EQ(LedgerRows() - rows_before, r.rows);
    const json tree = Tree();
    // The repeat, from the same connection and from another of the same player.
    for (Client* sender : {r.who, r.again}) {
      const json repeat = sender->Send(r.op, Keyed(r.args, "key-1-" + name));
      EXPECT_EQ(repeat.value("ok", false), true) << repeat.dump();
      EXPECT_EQ(repeat["result"], first["result"]);
    }
    EXPECT_EQ(LedgerRows() - rows_before, r.rows) << "a repeat moved coins";
    EXPECT_EQ(Tree(), tree) << "a repeat wrote something";
  }
}

TEST_F(RequestKeysTest, ARepeatThatComesWhileTheFirstIsCommittingWaitsAndAnswersAlike) {
  for (auto& [name, prepare] : Requests()) {
    SCOPED_TRACE(name);
    Prepared r = prepare();
    const std::int64_t rows_before = LedgerRows();
    CommitGate gate;
    Arrivals arrivals;
    gate.Install(core().database());
    arrivals.Install(core().wallet());
    gate.Shut();
    json first, second;
    bool opened = false, second_before_open = false;
    std::mutex mu;
    std::thread a([&] {
      first = r.who->Send(r.op, Keyed(r.args, "key-c-" + name));
      gate.Answered();
    });
    gate.WaitEntered(1);  // the first's commit is held
    std::thread b([&] {
      second = r.again->Send(r.op, Keyed(r.args, "key-c-" + name));
      {
        std::lock_guard lock(mu);
        second_before_open = !opened;
      }
      arrivals.Answered();
    });
    // The core runs some ops one at a time, and a room's booking holds its room until
    // its commit is stored: the repeat of those reaches the wallet only once the first
    // has answered, and then finds its key as committed.
    const bool serialised = r.op == "ad.complete" || r.op == "wheel.spin" || r.op == "wallet.referral" ||
                            r.op == "room.request";
    if (!serialised) arrivals.WaitFor(b.get_id());
    {
      std::lock_guard lock(mu);
      opened = true;
    }
    gate.Open();
    a.join();
    b.join();
    core().database().SetCommitHook(nullptr);
    core().wallet().SetBeforeKeyedRun(nullptr);
    ASSERT_EQ(first.value("ok", false), true) << first.dump();
    EXPECT_EQ(second.value("ok", false), true) << second.dump();
    EXPECT_EQ(second["result"], first["result"]);
    EXPECT_FALSE(second_before_open) << "the repeat was answered before the first was on disk";
    EXPECT_EQ(LedgerRows() - rows_before, r.rows);
  }
}

TEST_F(RequestKeysTest, AKeyIsThePlayersOwnAndNamesOneOperation) {
  // Two players may pick the same key: each spin is its own.
  Client& a = PlayerWith(100);
  Client& b = PlayerWith(100);
  const std::int64_t rows = LedgerRows();
  a.Ok("wheel.spin", {{"requestKey", "same"}});
  b.Ok("wheel.spin", {{"requestKey", "same"}});
  EXPECT_EQ(LedgerRows() - rows, 2);

  // A key used for a spin does not also file a deposit.
  const json tree = Tree();
  EXPECT_EQ(a.Code("deposit.request", Keyed(Deposit(), "same")), 409);
  EXPECT_EQ(Tree(), tree);

  // Malformed keys are refused before anything runs.
  for (const json& bad : {json(""), json(std::string(65, 'k')), json("has space"), json("tab\t"), json("a/b"),
                          json(".."), json(7)}) {
    SCOPED_TRACE(bad.dump());
    json args = Withdrawal();
    args["requestKey"] = bad;
    EXPECT_EQ(a.Code("withdraw.request", args), 400);
  }
  EXPECT_EQ(Tree(), tree);
  EXPECT_EQ(LedgerRows() - rows, 2);
}

TEST_F(RequestKeysTest, ARefusedRequestKeepsNoKeySoItsRepeatIsCheckedAgain) {
  Client& p = PlayerWith(1500);
  EXPECT_EQ(p.Code("withdraw.request", Keyed(Withdrawal(), "w")), 422) << "not enough coins";
  core().wallet().Run("test.pay", Session{}, {{"player", p.player}, {"delta", 1000}});
  json filed = p.Ok("withdraw.request", Keyed(Withdrawal(), "w"));
  EXPECT_EQ(filed["balance"], 500);
  EXPECT_EQ(p.Ok("withdraw.request", Keyed(Withdrawal(), "w")), filed);
}

TEST_F(RequestKeysTest, KeysAreKeptForTheKeepTimeAndBoundedPerPlayer) {
  core().wallet().SetKeyRules({24LL * 3600 * 1000, 4});
  Client& p = PlayerWith(100);
  const json spun = p.Ok("wheel.spin", {{"requestKey", "day-1"}});
  // Within the day the key answers as before; the free spin of the next day is a
  // new spin once the key has gone.
  AdvanceMs(24LL * 3600 * 1000 - 1);
  EXPECT_EQ(p.Ok("wheel.spin", {{"requestKey", "day-1"}}), spun);
  AdvanceMs(2);
  const std::int64_t rows = LedgerRows();
  p.Ok("wheel.spin", {{"requestKey", "day-1"}});
  EXPECT_EQ(LedgerRows() - rows, 1);

  // Four kept keys at most (the old "day-1" among them until its period has gone):
  // the next keyed request is refused and changes nothing.
  p.Ok("deposit.request", Keyed(Deposit(), "k2"));
  admin_->Ok("admin.deposit.decide", {{"player", p.player}, {"accept", false}});
  p.Ok("deposit.request", Keyed(Deposit(), "k3"));
  admin_->Ok("admin.deposit.decide", {{"player", p.player}, {"accept", false}});
  const json tree = Tree();
  EXPECT_EQ(p.Code("deposit.request", Keyed(Deposit(), "k4")), 413);
  EXPECT_EQ(Tree(), tree);
  // Once the old keys are out of time there is room again.
  AdvanceMs(24LL * 3600 * 1000 + 1);
  p.Ok("deposit.request", Keyed(Deposit(), "k4"));
  // A server that starts after every key aged out keeps none of them.
  EXPECT_GT(KeptKeys(), 0);
  AdvanceMs(2 * 24LL * 3600 * 1000 + 1);
  Reopen();
  EXPECT_EQ(KeptKeys(), 0);
}

TEST_F(RequestKeysTest, AKeyThatBookedInAnEarlierRunBooksNothingInANewRoom) {
  Client& a = PlayerWith(1000);
  Client& b = PlayerWith(1000);
  const std::string a_token = a.token, b_token = b.token, a_id = a.player, b_id = b.player;
  a.Ok("room.create", {{"name", "first"}, {"options", {{"logic", "duel"}}}});
  b.Ok("room.join", {{"name", "first"}});
  a.Ok("room.request", {{"method", "Spin"}, {"args", json::array()}, {"requestKey", "spin-1"}});
  // The server stops (its rooms go with it) and starts again.
  Reopen();
  InstallModules();
  Client& a2 = Resumed(a_token, a_id);
  Client& b2 = Resumed(b_token, b_id);
  a2.Ok("room.create", {{"name", "second"}, {"options", {{"logic", "duel"}}}});
  b2.Ok("room.join", {{"name", "second"}});
  const json tree = Tree();
  const std::int64_t rows = LedgerRows();
  // The old key names a spin that is over: it moves nothing here, and the turn stays.
  EXPECT_EQ(a2.Code("room.request", {{"method", "Spin"}, {"args", json::array()}, {"requestKey", "spin-1"}}), 409);
  EXPECT_EQ(Tree(), tree);
  EXPECT_EQ(LedgerRows(), rows);
  a2.Ok("room.request", {{"method", "Spin"}, {"args", json::array()}, {"requestKey", "spin-2"}});
  EXPECT_EQ(LedgerRows() - rows, 2);
}

}  // namespace
}  // namespace khela::testing
